import QtQuick
import Pedalmoor.Ui as Ui

// The small heavy capitals of the setup sections.
Ui.PlainText {
    font.pixelSize: 11
    font.weight: Font.Black
    font.letterSpacing: 1
    color: Ui.Palette.muted
}
