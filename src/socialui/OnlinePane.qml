pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The "Ride online" pane: signed out, the server and the sign-in sheet; signed in, the account,
// "Ride online", the room and the rankings of the shown world.
Item {
    id: pane
    required property Multiplayer online
    // The shown world: a built-in world's id, or the session's course as it hands it on.
    property var world: "vuraz"
    property bool preview: true
    property bool test: false
    implicitWidth: 780
    implicitHeight: 365

    OnlinePaneModel {
        id: rules
        online: pane.online
        world: pane.world
        preview: pane.preview
        test: pane.test
    }

    RowLayout {
        anchors.fill: parent
        spacing: 18

        ColumnLayout {
            Layout.preferredWidth: 354
            Layout.maximumWidth: 354
            Layout.fillHeight: true
            spacing: 13
            OnlineRoute { title: rules.worldTitle; tint: rules.worldTint; Layout.fillWidth: true }

            ColumnLayout {
                visible: !pane.online.account.signedIn
                spacing: 13
                Layout.fillWidth: true
                Layout.fillHeight: true
                Repeater {
                    model: rules.features
                    delegate: RowLayout {
                        id: feature
                        required property string symbol
                        required property string title
                        required property string text
                        spacing: 11
                        Layout.fillWidth: true
                        Rectangle {
                            Layout.alignment: Qt.AlignTop
                            implicitWidth: 31
                            implicitHeight: 31
                            radius: 9
                            color: Ui.Palette.tint(Ui.Palette.mint, 0.1)
                            Ui.Symbol { anchors.centerIn: parent; name: feature.symbol; size: 15; color: Ui.Palette.mint }
                        }
                        ColumnLayout {
                            spacing: 3
                            Layout.fillWidth: true
                            Ui.PlainText { text: feature.title; font.bold: true }
                            Ui.PlainText {
                                text: feature.text
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: Ui.Palette.muted
                                wrapMode: Text.WordWrap
                                Layout.fillWidth: true
                            }
                        }
                    }
                }
                Item { Layout.fillHeight: true }
                RowLayout {
                    Layout.fillWidth: true
                    SheetCaption { text: SocialUiText.serverCaption }
                    Item { Layout.fillWidth: true }
                    Ui.PlainText {
                        objectName: "useDefault"
                        text: SocialUiText.useDefault
                        color: Ui.Palette.mint
                        enabled: rules.canUseDefault
                        opacity: enabled ? 1 : 0.4
                        MouseArea { anchors.fill: parent; onClicked: rules.useDefault() }
                    }
                }
                Ui.PanelField {
                    objectName: "serverField"
                    Layout.fillWidth: true
                    placeholderText: SocialUiText.serverPlaceholder
                    Accessible.name: SocialUiText.serverName
                    text: pane.online.account.address
                    enabled: !pane.online.account.connecting
                    onTextEdited: pane.online.account.address = text
                }
                Ui.PlainText {
                    text: SocialUiText.serverNote
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }

            ColumnLayout {
                visible: pane.online.account.signedIn
                spacing: 12
                Layout.fillWidth: true
                Layout.fillHeight: true
                RowLayout {
                    spacing: 9
                    Layout.fillWidth: true
                    Ui.Symbol { name: "person.crop.circle.fill"; size: 29; color: Ui.Palette.mint }
                    ColumnLayout {
                        spacing: 2
                        Layout.fillWidth: true
                        Ui.PlainText { objectName: "accountName"; text: pane.online.account.accountName; font.pixelSize: 16; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                        Ui.PlainText { objectName: "accountLine"; text: rules.accountLine; font.pixelSize: 12; color: Ui.Palette.muted }
                    }
                    Ui.Press {
                        objectName: "leaveButton"
                        small: true
                        text: rules.leaveLabel
                        onClicked: pane.online.signOut()
                    }
                }
                SheetSwitch {
                    objectName: "rideOnline"
                    text: SocialUiText.rideOnline
                    font.weight: Font.DemiBold
                    checked: pane.online.lobby.participate
                    enabled: !pane.online.stream.riding
                    onToggled: pane.online.lobby.participate = checked
                }
                ColumnLayout {
                    spacing: 6
                    enabled: rules.roomEditable
                    opacity: enabled ? 1 : 0.45
                    Layout.fillWidth: true
                    RowLayout {
                        objectName: "inviteOnly"
                        visible: rules.inviteOnly
                        spacing: 6
                        Ui.Symbol { name: "lock.fill"; size: 13; color: Ui.Palette.mint }
                        Ui.PlainText { objectName: "inviteOnlyText"; text: SocialUiText.inviteOnly; font.weight: Font.DemiBold; color: Ui.Palette.mint }
                    }
                    SheetCaption { objectName: "roomCaption"; visible: !rules.inviteOnly; text: SocialUiText.roomCaption }
                    Ui.PanelField {
                        objectName: "roomField"
                        visible: !rules.inviteOnly
                        Layout.fillWidth: true
                        placeholderText: SocialUiText.roomPlaceholder
                        Accessible.name: SocialUiText.roomName
                        text: pane.online.lobby.room
                        onTextEdited: rules.editRoom(text)
                    }
                    Ui.PlainText {
                        visible: pane.test
                        text: SocialUiText.testsNoBand
                        color: Ui.Palette.muted
                        Layout.topMargin: 6
                    }
                    SheetSwitch {
                        visible: !pane.test
                        text: SocialUiText.stayTogether
                        font.weight: Font.DemiBold
                        checked: pane.online.lobby.banded
                        onToggled: pane.online.lobby.banded = checked
                        Layout.topMargin: 6
                    }
                }
                Ui.PlainText {
                    objectName: "paneFooter"
                    text: rules.footer
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: rules.footerAccent ? Ui.Palette.accent : Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Item { Layout.fillHeight: true }
            }
        }

        Ui.BoundLoader {
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: rules.signedIn ? rankingsCard : signIn
        }
    }
    Component {
        id: signIn
        SignInSheet { objectName: "paneSignIn"; online: pane.online }
    }
    Component {
        id: rankingsCard
        RankingsCard { objectName: "rankingsCard"; online: pane.online; world: pane.world }
    }
}
