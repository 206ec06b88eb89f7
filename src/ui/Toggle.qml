import QtQuick
import QtQuick.Controls as C
import Pedalmoor.Ui as Ui

// The switch of every screen, drawn in the app's own colours whatever the platform style: a
// mint track when on, translucent white when off, a white knob and a white label. `small` is
// the compact size. The track and the label are named after the switch ("…Track", "…Label").
C.Switch {
    id: control
    property bool small: false

    font.family: Ui.Fonts.system
    font.pixelSize: small ? 12 : 14
    font.weight: Font.DemiBold
    opacity: enabled ? 1 : 0.45

    indicator: Rectangle {
        objectName: control.objectName + "Track"
        implicitWidth: control.small ? 32 : 40
        implicitHeight: control.small ? 18 : 22
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        radius: height / 2
        color: control.checked ? Ui.Palette.mint : Ui.Palette.tint(Ui.Palette.light, 0.16)
        border.width: 1
        border.color: control.checked ? Ui.Palette.mint : Ui.Palette.line
        Rectangle {
            x: control.checked ? parent.width - width - 2 : 2
            y: 2
            width: parent.height - 4
            height: width
            radius: width / 2
            color: Ui.Palette.light
            Behavior on x { NumberAnimation { duration: 120 } }
        }
    }
    contentItem: Ui.PlainText {
        objectName: control.objectName + "Label"
        text: control.text
        font: control.font
        // The track always counts in the width, so an unlabelled switch is as wide as its track.
        leftPadding: control.indicator.width + (control.text === "" ? 0 : control.spacing)
        verticalAlignment: Text.AlignVCenter
    }
}
