import QtQuick
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// The divider between sections of `Ui.Menu`.
T.MenuSeparator {
    implicitWidth: 20
    implicitHeight: visible ? 9 : 0
    topPadding: 4
    bottomPadding: 4
    contentItem: Rectangle {
        implicitHeight: 1
        color: Ui.Palette.line
    }
}
