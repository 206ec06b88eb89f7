import QtQuick
import QtQuick.Controls as C
import Pedalmoor.Ui as Ui

// A small switch of the online screens: mint when on, its label in white beside it.
C.Switch {
    id: control
    palette.dark: Ui.Palette.mint
    palette.midlight: Ui.Palette.tint(Ui.Palette.muted, 0.3)
    font.family: Ui.Fonts.system
    font.pixelSize: 14
    font.bold: true
    opacity: enabled ? 1 : 0.45
    contentItem: Ui.PlainText {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font: control.font
        verticalAlignment: Text.AlignVCenter
    }
}
