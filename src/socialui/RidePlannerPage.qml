pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The ride planner page: title, start, course and the friends to invite; disabled while the
// invitation is being sent.
ColumnLayout {
    id: page
    required property FriendsPane pane
    required property RidePlanner planner
    // How "Import GPX" asks for a file (see ImportRouteButton.chooser); none: the file dialog.
    property Ui.FileChooser gpxChooser: null
    spacing: 12
    enabled: !planner.sending

    RowLayout {
        Layout.fillWidth: true
        Ui.Press {
            objectName: "plannerBack"
            small: true
            symbol: "chevron.left"
            text: page.pane.title
            onClicked: page.pane.openOverview()
        }
        Ui.HeavyText {
            text: SocialUiText.scheduleRide
            font.pixelSize: 21
        }
        Item { Layout.fillWidth: true }
        SheetCaption { text: SocialUiText.inviteOnlyCaption; color: Ui.Palette.mint }
        Ui.Press {
            objectName: "plannerSend"
            small: true
            accent: true
            text: page.planner.sendLabel
            enabled: page.planner.canSend
            onClicked: page.planner.schedule()
        }
    }

    RowLayout {
        spacing: 18
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            spacing: 9
            Layout.preferredWidth: 370
            Layout.maximumWidth: 370
            Layout.alignment: Qt.AlignTop

            Ui.PanelField {
                objectName: "rideTitleField"
                Layout.fillWidth: true
                placeholderText: SocialUiText.titlePlaceholder
                text: page.planner.title
                onTextEdited: page.planner.title = text
                Ui.PanelCard {
                    visible: page.planner.titleTooLong
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    width: maxLabel.implicitWidth + 12
                    height: maxLabel.implicitHeight + 12
                    radius: 6
                    Ui.PlainText {
                        id: maxLabel
                        objectName: "sixtyMax"
                        anchors.centerIn: parent
                        text: SocialUiText.sixtyMax
                        color: FriendsTints.amber
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Ui.PanelField {
                    id: startDate
                    objectName: "startDate"
                    implicitWidth: 120
                    text: page.planner.startDate
                    Accessible.name: SocialUiText.startName
                    onEditingFinished: page.planner.setStart(text, startTime.text)
                }
                Ui.PanelField {
                    id: startTime
                    objectName: "startTime"
                    implicitWidth: 72
                    text: page.planner.startTime
                    onEditingFinished: page.planner.setStart(startDate.text, text)
                }
                Ui.PlainText {
                    objectName: "zone"
                    text: page.planner.zone
                    font.pixelSize: 12
                    font.bold: true
                    color: Ui.Palette.muted
                }
                Item { Layout.fillWidth: true }
                Ui.Press {
                    objectName: "inFiveMinutes"
                    small: true
                    text: SocialUiText.inFiveMinutes
                    onClicked: page.planner.startInFiveMinutes()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                Ui.ChoiceBox {
                    id: coursePicker
                    objectName: "coursePicker"
                    Accessible.name: SocialUiText.routeName
                    Layout.fillWidth: true
                    model: page.planner.courses
                    currentIndex: page.planner.courseIndex
                    onActivated: index => page.planner.courseIndex = index
                    // The built-in worlds, then the rider's routes, each under its heading; the
                    // entries as the choice box draws its own.
                    delegate: T.ItemDelegate {
                        id: courseEntry
                        required property int index
                        required property string modelData
                        readonly property string section: page.planner.sectionAt(index)
                        objectName: "course_" + index
                        width: ListView.view ? ListView.view.width : implicitWidth
                        implicitHeight: topPadding + 30
                        highlighted: coursePicker.highlightedIndex === index
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: section === "" ? 0 : sectionHeading.implicitHeight + 12
                        bottomPadding: 0
                        font: coursePicker.font
                        text: modelData
                        // Route names come from the riders' GPX files: never read as markup.
                        contentItem: Ui.PlainText {
                            text: courseEntry.text
                            font: courseEntry.font
                            elide: Text.ElideRight
                            verticalAlignment: Text.AlignVCenter
                        }
                        background: Rectangle {
                            y: courseEntry.topPadding
                            height: courseEntry.height - courseEntry.topPadding
                            radius: 5
                            color: courseEntry.highlighted ? Ui.Palette.tint(Ui.Palette.accent, 0.6) : "transparent"
                        }
                        Ui.PlainText {
                            id: sectionHeading
                            objectName: courseEntry.section === "" ? "" : "courseSection_" + courseEntry.index
                            visible: courseEntry.section !== ""
                            x: courseEntry.leftPadding
                            y: 6
                            text: courseEntry.section
                            font.pixelSize: 11
                            font.bold: true
                            color: Ui.Palette.muted
                        }
                    }
                }
                ImportRouteButton {
                    objectName: "plannerImport"
                    importer: page.planner.importer
                    chooser: page.gpxChooser
                }
            }
            SocialRoutePreview {
                objectName: "plannerPreview"
                Layout.fillWidth: true
                world: page.planner.courseWorld
                thumbnailHeight: 68
            }
            SheetSwitch {
                objectName: "shareName"
                visible: page.planner.isRoute
                text: SocialUiText.includeRouteName
                font.pixelSize: 13
                checked: page.planner.shareName
                onToggled: page.planner.shareName = checked
            }
        }

        Ui.SelectableCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 14
                spacing: 9
                RowLayout {
                    Layout.fillWidth: true
                    SheetCaption { text: SocialUiText.inviteFriends }
                    Item { Layout.fillWidth: true }
                    Ui.PlainText {
                        objectName: "inviteCount"
                        text: page.planner.inviteCount
                        color: Ui.Palette.mint
                        font.pixelSize: 13
                        font.bold: true
                        font.family: Ui.Fonts.rounded
                    }
                }
                Ui.PlainText {
                    visible: !page.planner.hasFriends
                    text: SocialUiText.noFriendsToInvite
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    horizontalAlignment: Text.AlignHCenter
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    verticalAlignment: Text.AlignVCenter
                }
                Ui.PanelField {
                    objectName: "friendSearch"
                    visible: page.planner.showsSearch
                    Layout.fillWidth: true
                    placeholderText: SocialUiText.findFriend
                    text: page.planner.search
                    onTextEdited: page.planner.search = text
                }
                ListView {
                    // Rows only as they come into view (ARCHITECTURE.md, item views).
                    cacheBuffer: 0
                    visible: page.planner.hasFriends
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 4
                    model: page.planner.friends
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                    delegate: Ui.SelectableCard {
                        id: invitee
                        required property string username
                        required property string name
                        required selected // the card's own flag, filled from the row
                        required property bool rowEnabled
                        objectName: "invite " + username
                        width: ListView.view.width - 12
                        height: 36
                        enabled: rowEnabled
                        opacity: enabled ? 1 : 0.4
                        MouseArea {
                            anchors.fill: parent
                            onClicked: page.planner.toggleInvitee(invitee.username)
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: 9
                            anchors.rightMargin: 9
                            Ui.Symbol {
                                name: invitee.selected ? "checkmark.circle.fill" : "circle"
                                size: 17
                                color: invitee.selected ? Ui.Palette.mint : Ui.Palette.muted
                            }
                            Ui.PlainText { text: invitee.name; font.weight: Font.DemiBold; Layout.fillWidth: true; elide: Text.ElideRight }
                            Ui.PlainText { text: "@" + invitee.username; font.pixelSize: 12; color: Ui.Palette.muted }
                        }
                    }
                }
                SheetSwitch {
                    objectName: "together"
                    text: SocialUiText.stayTogether
                    font.bold: true
                    checked: page.planner.together
                    onToggled: page.planner.together = checked
                }
                Ui.PlainText {
                    text: page.planner.note
                    font.pixelSize: 12
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
