import QtQuick
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// The stepper of the panels: the value's text on an unselected card, as the pop-up choices
// (`Ui.ChoiceBox`) show theirs, with an up and a down arrow stacked at the trailing edge. The
// arrows, the arrow keys and the mouse wheel step the value; its text is not typed.
T.SpinBox {
    id: box
    implicitWidth: 93
    implicitHeight: 37
    leftPadding: 10
    rightPadding: 6 + 22
    editable: false
    wheelEnabled: true
    font.family: Ui.Fonts.system
    font.pixelSize: 13
    font.weight: Font.DemiBold
    opacity: enabled ? 1 : 0.38

    contentItem: Text {
        text: box.displayText
        textFormat: Text.PlainText
        font: box.font
        color: Ui.Palette.light
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    component Arrow: Rectangle {
        id: arrow
        required property T.SpinBox control
        required property bool up
        readonly property bool active: up ? control.up.pressed : control.down.pressed
        readonly property bool hovered: up ? control.up.hovered : control.down.hovered
        readonly property bool possible: up ? control.value < control.to : control.value > control.from
        x: control.width - width - 4
        y: up ? 4 : control.height / 2
        width: 22
        height: control.height / 2 - 4
        radius: 5
        color: active ? Ui.Palette.tint(Ui.Palette.accent, 0.6) : Ui.Palette.tint(Ui.Palette.light, hovered && possible ? 0.12 : 0)
        Ui.Symbol {
            anchors.centerIn: parent
            name: arrow.up ? "chevron.up" : "chevron.down"
            size: 14
            color: arrow.possible ? Ui.Palette.light : Ui.Palette.muted
            opacity: arrow.possible ? 1 : 0.5
        }
    }
    up.indicator: Arrow { control: box; up: true }
    down.indicator: Arrow { control: box; up: false }

    background: Rectangle {
        radius: 8
        color: Ui.Palette.tint(Ui.Palette.light, box.hovered ? 0.1 : 0.055)
        border.width: 1
        border.color: box.visualFocus ? Ui.Palette.tint(Ui.Palette.accent, 0.9) : Ui.Palette.line
    }
}
