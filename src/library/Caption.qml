import QtQuick
import Pedalmoor.Ui as Ui

// The label style of the library screens: 11-point heavy capitals, letter spacing 1.
Ui.PlainText {
    font.pixelSize: 11
    font.weight: Font.Black
    font.letterSpacing: 1
    color: Ui.Palette.muted
}
