import QtQuick
import Pedalmoor.Ui as Ui

// A switch of the online screens: the app's switch with a bold label.
Ui.Toggle {
    font.bold: true
}
