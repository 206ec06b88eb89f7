pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The Friends screen: the introduction with the sign-in form or the guest card, or the social
// pages of a signed-in account with the error line under them. Whether the pane is active is its
// host's to say (FriendsPane.active), not the screen's: a screen let go of is deleted a turn of
// the event loop later, after the screen that replaces it is made.
Item {
    id: screen
    required property FriendsPane pane
    readonly property Multiplayer online: pane.online
    // "Multiplayer" beside the server caption: the host shows its online screen.
    signal openMultiplayer()
    // How the pages' "Import GPX" asks for a file (see ImportRouteButton.chooser); none: the
    // file dialog.
    property Ui.FileChooser gpxChooser: null

    implicitWidth: 780
    implicitHeight: 365

    RowLayout {
        anchors.fill: parent
        spacing: 18
        visible: screen.pane.showsSignIn

        ColumnLayout {
            Layout.preferredWidth: 354
            Layout.maximumWidth: 354
            Layout.fillHeight: true
            spacing: 15
            Ui.Symbol { name: "person.2.wave.2.fill"; size: 37; color: Ui.Palette.mint }
            Ui.HeavyText {
                text: SocialUiText.rideWithFriends
                font.pixelSize: 25
            }
            Ui.PlainText {
                objectName: "friendsIntro"
                text: SocialUiText.introFriends
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                lineHeight: 1.15
                Layout.fillWidth: true
            }
            Ui.PlainText {
                objectName: "friendsIntroServer"
                text: SocialUiText.introServer
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                lineHeight: 1.15
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.fillWidth: true
                SheetCaption { text: SocialUiText.serverCaption }
                Item { Layout.fillWidth: true }
                Ui.Press {
                    objectName: "friendsMultiplayer"
                    small: true
                    text: SocialUiText.multiplayer
                    onClicked: screen.openMultiplayer()
                }
            }
            Ui.PanelField {
                objectName: "friendsServerField"
                Layout.fillWidth: true
                placeholderText: SocialUiText.serverPlaceholder
                text: screen.online.account.address
                enabled: screen.pane.serverEditable
                onTextEdited: screen.online.account.address = text
            }
        }

        Ui.BoundLoader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: screen.pane.content === FriendsPane.Content.guest ? guestCard : signInCard
        }
    }

    Component {
        id: signInCard
        SignInSheet {
            objectName: "friendsSignIn"
            online: screen.online
            membersOnly: true
        }
    }
    Component {
        id: guestCard
        Ui.SelectableCard {
            ColumnLayout {
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 14
                Ui.PlainText {
                    text: SocialUiText.ridingAsGuest
                    font.pixelSize: 22
                    font.bold: true
                    Layout.alignment: Qt.AlignHCenter
                }
                Ui.PlainText {
                    text: SocialUiText.leaveGuestNote
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                }
                Ui.Press {
                    accent: true
                    text: SocialUiText.leaveGuest
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: screen.online.signOut()
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        visible: !screen.pane.showsSignIn

        Ui.BoundLoader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: {
                switch (screen.pane.content) {
                case FriendsPane.Content.loading: return loading
                case FriendsPane.Content.unavailable: return unavailable
                case FriendsPane.Content.pages: break
                default: return null
                }
                switch (screen.pane.page) {
                case FriendsPane.Page.overview: return overview
                case FriendsPane.Page.plan: return plan
                case FriendsPane.Page.friendDetail: return detail
                case FriendsPane.Page.event: return detail
                default: return missing
                }
            }
        }
        // The error line keeps its room, two lines, whether or not it shows: the page above keeps
        // its size when a message comes or goes, and a list its rows.
        Item {
            Layout.fillWidth: true
            implicitHeight: Math.ceil(errorMetrics.lineSpacing * 2)
            FontMetrics { id: errorMetrics; font: errorText.font }
            RowLayout {
                objectName: "socialErrorLine"
                visible: screen.online.socialError !== ""
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                spacing: 6
                Ui.Symbol { name: "exclamationmark.triangle.fill"; size: 13; color: FriendsTints.amber }
                Ui.PlainText {
                    id: errorText
                    objectName: "socialError"
                    text: screen.online.socialError
                    color: FriendsTints.amber
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    maximumLineCount: 2
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    Layout.fillWidth: true
                }
            }
        }
    }

    Component {
        id: loading
        Item { BusyIndicator { anchors.centerIn: parent; running: true } }
    }
    Component {
        id: unavailable
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 14
                Ui.PlainText { text: SocialUiText.friendsUnavailable; font.pixelSize: 17; font.bold: true }
                Ui.Press {
                    small: true
                    text: SocialUiText.tryAgain
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: screen.pane.refresh()
                }
            }
        }
    }
    Component {
        id: missing
        Item {
            ColumnLayout {
                anchors.centerIn: parent
                spacing: 15
                Ui.PlainText { text: SocialUiText.noLongerAvailable; font.pixelSize: 17; font.bold: true }
                Ui.Press {
                    text: SocialUiText.backToFriends
                    Layout.alignment: Qt.AlignHCenter
                    onClicked: screen.pane.openOverview()
                }
            }
        }
    }
    Component {
        id: overview
        RowLayout {
            spacing: 18
            FriendsList {
                pane: screen.pane
                Layout.preferredWidth: 354
                Layout.maximumWidth: 354
                Layout.fillHeight: true
            }
            RideCalendar {
                pane: screen.pane
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }
    Component {
        id: detail
        RideDetailPage {
            pane: screen.pane
            detail: screen.pane.detail
            gpxChooser: screen.gpxChooser
        }
    }
    Component {
        id: plan
        RidePlannerPage {
            pane: screen.pane
            planner: screen.pane.planner
            gpxChooser: screen.gpxChooser
        }
    }
}
