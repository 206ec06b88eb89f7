import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The dot on the Friends section button: amber for requests or invitations that need an
// answer, mint for a ride to join now; nothing otherwise.
Item {
    id: badge
    property alias online: model.online
    implicitWidth: 17
    implicitHeight: 17

    FriendsBadgeModel { id: model }

    Rectangle {
        objectName: "friendsDot"
        visible: model.dot !== ""
        anchors.centerIn: parent
        width: 7
        height: 7
        radius: 3.5
        color: model.dot === "amber" ? Ui.Palette.gold : Ui.Palette.mint
        Accessible.name: model.tooltip
    }
}
