pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The friends list: handle and refresh, the add row, the friend rows in rank order (or the
// empty state), the join switch and the removal question.
ColumnLayout {
    id: list
    required property FriendsPane pane
    readonly property Multiplayer online: pane.online
    spacing: 10

    RowLayout {
        spacing: 9
        Layout.fillWidth: true
        Ui.HeavyText {
            text: list.pane.title
            font.pixelSize: 22
        }
        Ui.PlainText {
            objectName: "friendsHandle"
            text: list.pane.username
            color: Ui.Palette.mint
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
        Ui.IconButton {
            objectName: "refreshFriends"
            icon: "arrow.clockwise"
            label: SocialUiText.refreshFriends
            size: 31
            enabled: !list.online.socialBusy
            onClicked: list.pane.refresh()
        }
    }

    RowLayout {
        Layout.fillWidth: true
        Ui.PanelField {
            objectName: "addFriendField"
            Layout.fillWidth: true
            placeholderText: SocialUiText.handlePlaceholder
            text: list.pane.handle
            onTextEdited: list.pane.handle = text
            onAccepted: list.pane.sendRequest()
        }
        Ui.Press {
            objectName: "addFriendButton"
            small: true
            symbol: "person.badge.plus"
            text: SocialUiText.add
            enabled: list.pane.canAdd
            onClicked: list.pane.sendRequest()
        }
    }

    ListView {
        // Rows only as they come into view (ARCHITECTURE.md, item views).
        cacheBuffer: 0
        objectName: "friendRows"
        visible: !list.pane.noFriends
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 4
        model: list.pane.friends
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
        delegate: FriendRow {
            width: ListView.view.width
            pane: list.pane
        }
    }

    ColumnLayout {
        visible: list.pane.noFriends
        spacing: 8
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.margins: 18
        Item { Layout.fillHeight: true }
        Ui.Symbol { name: "person.2.fill"; size: 26; color: Ui.Palette.mint; Layout.alignment: Qt.AlignHCenter }
        Ui.PlainText {
            text: SocialUiText.firstRequest
            font.pixelSize: 17
            font.bold: true
            Layout.alignment: Qt.AlignHCenter
        }
        Ui.PlainText {
            text: SocialUiText.firstRequestNote
            font.pixelSize: 13
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Item { Layout.fillHeight: true }
    }

    ColumnLayout {
        spacing: 4
        Layout.fillWidth: true
        SheetSwitch {
            objectName: "letFriendsJoin"
            text: SocialUiText.letFriendsJoin
            font.pixelSize: 14
            font.bold: true
            enabled: list.pane.joinSwitchEnabled
            checked: list.online.lobby.allowFriendsToJoin
            onToggled: list.online.lobby.allowFriendsToJoin = checked
        }
        Ui.PlainText {
            objectName: "joinCaption"
            text: list.pane.joinCaption
            font.pixelSize: 12
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }

    Ui.Confirmation {
        objectName: "removeAlert"
        shown: list.pane.removing !== ""
        title: SocialUiText.removeQuestion + list.pane.removing + SocialUiText.questionMark
        message: SocialUiText.removeMessage
        cancelText: SocialUiText.keepFriend
        cancelName: "keepFriend"
        confirmText: SocialUiText.remove
        confirmName: "confirmRemove"
        onConfirmed: list.pane.confirmRemove()
        onCanceled: list.pane.keepFriend()
    }
}
