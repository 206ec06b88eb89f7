import QtQuick
import Pedalmoor.Ui as Ui

// The "heavy rounded" titles. The rounded face (Comfortaa) goes no heavier than Bold, which the
// numbers in "bold rounded" draw at; a heavy title is its Bold thickened by an outline of its
// own colour, so that it stands as much above them as a heavy weight does. Give it a size.
Ui.PlainText {
    font.family: Ui.Fonts.rounded
    font.bold: true
    style: Text.Outline
    styleColor: color
}
