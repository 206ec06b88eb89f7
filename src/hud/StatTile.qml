import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// One tile of the ride-stats card: symbol and label over a value with its unit.
ColumnLayout {
    id: tile
    property string symbol
    property string label
    property string value
    property string unit
    spacing: 4
    Layout.fillWidth: true
    Layout.preferredWidth: 1

    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        spacing: 5
        Ui.Symbol { name: tile.symbol; size: 12; color: Ui.Palette.mint; font.weight: Font.DemiBold }
        Caption { text: tile.label }
    }
    RowLayout {
        Layout.alignment: Qt.AlignHCenter
        Layout.maximumWidth: tile.width
        spacing: 3
        Ui.PlainText {
            text: tile.value
            font.family: Ui.Fonts.rounded; font.pixelSize: 26; font.bold: true
            fontSizeMode: Text.HorizontalFit; minimumPixelSize: 18
            Layout.alignment: Qt.AlignBaseline
            Layout.maximumWidth: tile.width - (unitText.visible ? unitText.implicitWidth + 3 : 0)
        }
        Ui.PlainText {
            id: unitText
            visible: tile.unit !== ""
            text: tile.unit
            font.pixelSize: 13; font.weight: Font.DemiBold; color: Ui.Palette.muted
            Layout.alignment: Qt.AlignBaseline
        }
    }
}
