import QtQuick
import Pedalmoor.Ui as Ui

// The HUD's number tiles, four to a row, 97.5 wide per column, on the HUD card.
HudCard {
    id: grid
    property var tiles: []
    readonly property int count: tiles.length
    readonly property int rows: Math.ceil(count / 4)
    width: 97.5 * Math.min(count, 4)
    height: 66 * rows + (rows - 1)

    Column {
        anchors.fill: parent
        Repeater {
            model: grid.rows
            Column {
                id: row
                required property int index
                readonly property var items: grid.tiles.slice(4 * index, Math.min(4 * index + 4, grid.count))
                width: grid.width
                Rectangle {
                    visible: row.index > 0
                    x: 12
                    width: grid.width - 24
                    height: 1
                    color: Ui.Palette.line
                }
                Row {
                    height: 66
                    Repeater {
                        model: row.items
                        Row {
                            id: tile
                            required property var modelData
                            required property int index
                            objectName: "tile:" + modelData.item
                            height: 66
                            Rectangle {
                                visible: tile.index > 0
                                width: 1
                                height: 32
                                anchors.verticalCenter: parent.verticalCenter
                                color: Ui.Palette.line
                            }
                            Column {
                                width: grid.width / row.items.length - (tile.index > 0 ? 1 : 0)
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 3
                                Row {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    spacing: 4
                                    Ui.Symbol { name: tile.modelData.icon; size: 11; font.bold: true; color: tile.modelData.tint; anchors.verticalCenter: parent.verticalCenter }
                                    Ui.PlainText {
                                        text: tile.modelData.name
                                        font.pixelSize: 10
                                        font.weight: Font.Black
                                        font.letterSpacing: 0.65
                                        color: tile.modelData.tint
                                        anchors.verticalCenter: parent.verticalCenter
                                    }
                                }
                                Row {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    height: 29
                                    spacing: 3
                                    Ui.PlainText {
                                        objectName: "value"
                                        text: tile.modelData.value
                                        font.family: Ui.Fonts.rounded
                                        font.pixelSize: 25
                                        font.bold: true
                                        fontSizeMode: Text.HorizontalFit
                                        minimumPixelSize: 16
                                        width: Math.min(implicitWidth, grid.width / row.items.length - 10)
                                        anchors.baseline: unitText.baseline
                                    }
                                    Ui.PlainText {
                                        id: unitText
                                        visible: text !== ""
                                        text: tile.modelData.unit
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
            }
        }
    }
}
