import QtQuick
import Pedalmoor.Ui as Ui

// The caption over a field of the online screens: 11 heavy, tracked by 1, muted.
Ui.PlainText {
    font.pixelSize: 11
    font.weight: Font.Black
    font.letterSpacing: 1
    color: Ui.Palette.muted
}
