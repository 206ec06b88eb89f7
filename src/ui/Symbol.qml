pragma ComponentBehavior: Bound
import QtQuick
import Pedalmoor.Ui as Ui

// A symbol by its name in the shared icon map; an unknown name shows the fallback glyph. A
// symbol with a warning badge carries it at its top-trailing corner, in the accent colour on a
// background-coloured disc so that it stands apart from the glyph.
Text {
    id: symbol
    property string name
    property real size: 16
    readonly property string badge: Ui.Icons.badge(name)
    text: Ui.Icons.glyph(name)
    textFormat: Text.PlainText
    font.family: Ui.Fonts.icons
    font.pixelSize: size
    color: Ui.Palette.light
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter

    Ui.BoundLoader {
        objectName: "symbolBadge"
        active: symbol.badge !== ""
        x: symbol.width / 2 + symbol.size * 0.12
        y: (symbol.height - symbol.size) / 2 - symbol.size * 0.08
        sourceComponent: Rectangle {
            width: symbol.size * 0.56
            height: width
            radius: width / 2
            color: Ui.Palette.background
            Text {
                anchors.centerIn: parent
                text: symbol.badge
                textFormat: Text.PlainText
                font.family: Ui.Fonts.icons
                font.pixelSize: symbol.size * 0.56
                color: Ui.Palette.accent
            }
        }
    }
}
