import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// A preset's three main colours as tilted stripes in a small rounded frame.
Item {
    id: chip
    required property var colors // three colours
    width: 27
    height: 21
    Rectangle {
        id: mask
        anchors.fill: parent
        radius: 5
        clip: true
        color: "transparent"
        Row {
            anchors.centerIn: parent
            rotation: 25
            Repeater {
                model: chip.colors
                delegate: Rectangle { required property var modelData; width: 10; height: 32; color: modelData }
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 5
        color: "transparent"
        border.width: 1
        border.color: Ui.Palette.line
    }
}
