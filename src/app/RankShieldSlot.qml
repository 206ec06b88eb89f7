import QtQuick
import Pedalmoor.App
import Pedalmoor.Career as Career

// The career chip's level emblem; the slot takes the emblem's ideal size, the emblem keeps it.
Item {
    id: slot
    required property Game game
    objectName: "rankShield"
    implicitWidth: shield.width
    implicitHeight: shield.height

    Career.RankShield {
        id: shield
        anchors.centerIn: parent
        level: slot.game.setup.careerLevel
        size: 31
    }
}
