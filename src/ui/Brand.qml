import QtQuick
import Pedalmoor.Ui as Ui

// The wordmark: the 30 × 30 logo beside the display name. The name takes the surrounding
// foreground colour through `color`.
Row {
    property color color: Ui.Palette.light
    spacing: 7
    Ui.BrandLogo {
        width: 30
        height: 30
        anchors.verticalCenter: parent.verticalCenter
    }
    Text {
        text: "pedalmoor"
        textFormat: Text.PlainText
        font.family: Ui.Fonts.rounded
        font.pixelSize: 19
        font.weight: Font.Black
        font.italic: true
        font.letterSpacing: -0.4
        color: parent.color
        anchors.verticalCenter: parent.verticalCenter
    }
}
