import QtQuick
import Pedalmoor.App
import Pedalmoor.Career as Career

// The career chip's level emblem.
Career.RankShield {
    required property Game game
    objectName: "rankShield"
    level: game.setup.careerLevel
    size: 31
    // The slot takes the emblem's ideal size.
    implicitWidth: width
    implicitHeight: height
}
