pragma ComponentBehavior: Bound
import QtQuick
import Pedalmoor.Ui as Ui

// The HUD's number tiles, four to a row, 97.5 wide per column, on the HUD card. The tiles of a
// shorter last row share the card's width; a line runs above each later row and before each
// later tile of a row.
HudCard {
    id: grid
    property alias tiles: repeater.model
    readonly property int count: repeater.count
    readonly property int rows: Math.ceil(count / 4)
    width: 97.5 * Math.min(count, 4)
    height: 66 * rows + (rows - 1)

    Repeater {
        model: Math.max(0, grid.rows - 1)
        Rectangle {
            required property int index
            x: 12
            y: 67 * (index + 1) - 1
            width: grid.width - 24
            height: 1
            color: Ui.Palette.line
        }
    }
    Repeater {
        id: repeater
        Item {
            id: tile
            required property int index
            required property string item
            required property string name
            required property string icon
            required property string value
            required property string unit
            required property color tint
            readonly property int row: Math.floor(index / 4)
            readonly property int column: index % 4
            readonly property real span: grid.width / Math.min(4, grid.count - 4 * row)
            objectName: "tile:" + item
            x: column * span
            y: 67 * row
            width: span
            height: 66
            Rectangle {
                visible: tile.column > 0
                width: 1
                height: 32
                anchors.verticalCenter: parent.verticalCenter
                color: Ui.Palette.line
            }
            Column {
                x: tile.column > 0 ? 1 : 0
                width: tile.span - x
                anchors.verticalCenter: parent.verticalCenter
                spacing: 3
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 4
                    Ui.Symbol { name: tile.icon; size: 11; font.bold: true; color: tile.tint; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText {
                        text: tile.name
                        font.pixelSize: 10
                        font.weight: Font.Black
                        font.letterSpacing: 0.65
                        color: tile.tint
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: 29
                    spacing: 3
                    Ui.PlainText {
                        objectName: "value"
                        text: tile.value
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 25
                        font.bold: true
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 16
                        width: Math.min(implicitWidth, tile.span - 10)
                        anchors.baseline: unitText.baseline
                    }
                    Ui.PlainText {
                        id: unitText
                        visible: text !== ""
                        text: tile.unit
                        font.pixelSize: 11
                        font.weight: Font.DemiBold
                        color: Ui.Palette.muted
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 4
                    }
                }
            }
        }
    }
}
