import QtQuick
import Pedalmoor.Ui as Ui

// Text that never interprets markup: device names, rider names and server messages are shown
// exactly as received.
Text {
    textFormat: Text.PlainText
    color: Ui.Palette.light
    font.family: Ui.Fonts.system
    font.pixelSize: 14
}
