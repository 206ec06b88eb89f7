import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The dot on the Friends section button: amber for requests or invitations that need an
// answer, mint for a ride to join now; nothing otherwise. Resting the pointer on the dot (or
// its padding) shows what it stands for.
Item {
    id: badge
    property alias online: model.online
    implicitWidth: 17
    implicitHeight: 17

    FriendsBadgeModel { id: model }

    Rectangle {
        objectName: "friendsDot"
        visible: model.dot !== FriendsBadgeModel.None
        anchors.centerIn: parent
        width: 7
        height: 7
        radius: 3.5
        color: model.dot === FriendsBadgeModel.Amber ? Ui.Palette.gold : Ui.Palette.mint
        Accessible.name: model.tooltip
        HoverHandler {
            id: dotHover
            margin: 5
        }
        ToolTip.visible: dotHover.hovered
        ToolTip.text: model.tooltip
        ToolTip.delay: 500
    }
}
