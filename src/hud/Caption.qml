import QtQuick
import Pedalmoor.Ui as Ui

// A card caption: 11 heavy with a tracking of 1, muted unless a colour is given.
Ui.PlainText {
    color: Ui.Palette.muted
    font.pixelSize: 11
    font.weight: Font.Black
    font.letterSpacing: 1
}
