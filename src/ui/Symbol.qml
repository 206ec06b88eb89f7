import QtQuick
import Pedalmoor.Ui as Ui

// A symbol by its name in the shared icon map; an unknown name shows the fallback glyph.
Text {
    property string name
    property real size: 16
    text: Ui.Icons.glyph(name)
    textFormat: Text.PlainText
    font.family: Ui.Fonts.icons
    font.pixelSize: size
    color: "white"
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
