import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// One friend row: avatar with the live dot, name and second line, and the actions its status
// allows.
Ui.SelectableCard {
    id: row
    required property FriendsPane pane
    required property string username
    required property string title
    required property string subtitle
    required property color subtitleColor
    required property color tint
    required property string avatar
    required property bool live
    required property bool incoming
    required property bool outgoing
    required property string help
    required property bool isFriend
    required property bool joinable

    objectName: "friend " + username
    height: 52
    ToolTip.visible: hover.hovered
    ToolTip.text: help
    ToolTip.delay: 700
    HoverHandler { id: hover }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 9

        Item {
            implicitWidth: 33
            implicitHeight: 33
            Rectangle {
                anchors.fill: parent
                radius: 16.5
                color: Ui.Palette.tint(row.tint, 0.13)
            }
            Ui.PlainText {
                anchors.centerIn: parent
                text: row.avatar
                color: row.tint
                font.pixelSize: 16
                font.weight: Font.Black
            }
            Rectangle {
                visible: row.live
                width: 10
                height: 10
                radius: 5
                x: parent.width - 9
                y: parent.height - 9
                color: Ui.Palette.mint
                border.width: 1
                border.color: Ui.Palette.surface
            }
        }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Ui.PlainText {
                text: row.title
                font.pixelSize: 13
                font.bold: true
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Ui.PlainText {
                objectName: "subtitle"
                text: row.subtitle
                color: row.subtitleColor
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Ui.Press {
            objectName: "accept " + row.username
            visible: row.incoming
            accent: true
            small: true
            text: SocialUiText.accept
            onClicked: row.pane.accept(row.username)
        }
        Ui.IconButton {
            visible: row.incoming
            icon: "xmark"
            label: SocialUiText.declineRequest
            size: 28
            onClicked: row.pane.decline(row.username)
        }
        Ui.PlainText {
            visible: row.outgoing
            text: SocialUiText.sent
            font.pixelSize: 12
            color: Ui.Palette.muted
        }
        Ui.IconButton {
            objectName: "cancel " + row.username
            visible: row.outgoing
            icon: "xmark"
            label: SocialUiText.cancelRequest
            size: 28
            onClicked: row.pane.cancelRequest(row.username)
        }
        Ui.Press {
            objectName: "join " + row.username
            visible: row.joinable
            accent: true
            small: true
            text: SocialUiText.join
            onClicked: row.pane.openFriend(row.username)
        }
        Item {
            objectName: "options " + row.username
            visible: row.isFriend
            implicitWidth: 25
            implicitHeight: 30
            Accessible.name: SocialUiText.friendOptions + row.username
            Ui.Symbol { anchors.centerIn: parent; name: "ellipsis"; size: 16 }
            MouseArea {
                anchors.fill: parent
                onClicked: options.popup()
            }
            Menu {
                id: options
                MenuItem {
                    objectName: "plan " + row.username
                    text: SocialUiText.planWith + row.username
                    onTriggered: row.pane.openPlan(row.username)
                }
                MenuItem {
                    objectName: "remove " + row.username
                    text: SocialUiText.removeFriend
                    onTriggered: row.pane.askRemove(row.username)
                }
            }
        }
    }
}
