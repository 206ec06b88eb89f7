import QtQuick
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// An entry of `Ui.Menu`: white text, highlighted in the accent tint; `symbol` shows before the
// text (a checkmark, a lock). A `heading` is a section title: caption style, never chosen.
T.MenuItem {
    id: entry
    property string symbol: ""
    property bool heading: false

    enabled: !heading
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: visible ? Math.max(heading ? 24 : 30, implicitContentHeight + topPadding + bottomPadding) : 0
    leftPadding: 10
    rightPadding: 14
    topPadding: heading ? 8 : 4
    bottomPadding: heading ? 2 : 4
    font.family: Ui.Fonts.system
    font.pixelSize: heading ? 11 : 13
    font.weight: heading ? Font.Black : Font.Normal
    font.letterSpacing: heading ? 1 : 0

    contentItem: Row {
        spacing: 8
        Ui.Symbol {
            visible: entry.symbol !== ""
            name: entry.symbol
            size: 13
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: entry.text
            textFormat: Text.PlainText
            font: entry.font
            color: entry.heading ? Ui.Palette.muted : Ui.Palette.light
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    background: Rectangle {
        radius: 5
        color: entry.highlighted && !entry.heading ? Ui.Palette.tint(Ui.Palette.accent, 0.6) : "transparent"
    }
}
