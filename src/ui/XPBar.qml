import QtQuick
import Pedalmoor.Ui as Ui

// The thin progress bar of the career screens and the traffic prompt: a faint track and a fill from the leading edge
// whose gradient (72 % tint to full tint) spans the fill's own width.
Item {
    id: bar
    property real fraction: 0
    property color tint: Ui.Palette.light
    readonly property real shown: isNaN(fraction) ? 0 : Math.max(0, Math.min(1, fraction))

    implicitHeight: 7
    height: 7

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Ui.Palette.tint(Ui.Palette.light, 0.13)
    }
    Rectangle {
        objectName: "fill"
        width: bar.width * bar.shown
        height: parent.height
        visible: width > 0
        radius: height / 2
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: Ui.Palette.tint(bar.tint, 0.72) }
            GradientStop { position: 1; color: bar.tint }
        }
    }
}
