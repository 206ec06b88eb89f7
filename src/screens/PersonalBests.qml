pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui

// The personal-bests card: a heading and one row per record (title, date, value), the lap row
// after a divider; each row names its ride in a tooltip.
Ui.SelectableCard {
    id: card
    // The rows (title, date, value, hasRecord, tooltip, dividerBefore), a StatsPageModel's bests.
    property QtObject rows
    property string heading
    property string allTime
    property color yellow

    Column {
        anchors.fill: parent
        anchors.margins: 16
        Item {
            width: parent.width
            height: 22
            Row {
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Ui.Symbol { name: "trophy.fill"; size: 14; color: card.yellow; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: card.heading
                    color: card.yellow
                    font.family: Ui.Fonts.system
                    font.pixelSize: 14
                    font.bold: true
                }
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: card.allTime
                color: Ui.Palette.muted
                font.family: Ui.Fonts.system
                font.pixelSize: 10
                font.weight: Font.Black
                font.letterSpacing: 1
            }
        }
        Item { width: 1; height: 8 }
        Repeater {
            model: card.rows
            delegate: Column {
                id: row
                required property string title
                required property string date
                required property string value
                required property bool hasRecord
                required property string tooltip
                required property bool dividerBefore
                required property int index
                width: parent.width
                // The rows share the height left below the heading and the divider.
                readonly property real share: (card.height - 32 - 30 - 9) / 9
                Item {
                    visible: row.dividerBefore
                    width: parent.width
                    height: visible ? 9 : 0
                    Rectangle { anchors.centerIn: parent; width: parent.width; height: 1; color: Ui.Palette.line }
                }
                Item {
                    objectName: "best_" + row.index
                    width: parent.width
                    height: row.share
                    // The value takes the room the title and the date leave it, at least 84
                    // wide; a value too long for that shrinks, and past its smallest size ends in
                    // an ellipsis. A title too long for what the value leaves gives way.
                    Text {
                        id: titleText
                        width: Math.min(implicitWidth, parent.width - figures.width - 8)
                        anchors.verticalCenter: parent.verticalCenter
                        elide: Text.ElideRight
                        text: row.title
                        color: Ui.Palette.light
                        font.family: Ui.Fonts.system
                        font.pixelSize: 13
                    }
                    Row {
                        id: figures
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 5
                        Text {
                            id: dateText
                            anchors.verticalCenter: parent.verticalCenter
                            text: row.date
                            color: Ui.Palette.muted
                            font.family: Ui.Fonts.system
                            font.pixelSize: 11
                        }
                        Text {
                            id: valueText
                            objectName: "bestValue_" + row.index
                            width: Math.max(84, Math.min(Math.ceil(valueSize.advanceWidth) + 1,
                                                         figures.parent.width - titleText.implicitWidth - 8
                                                         - dateText.implicitWidth - figures.spacing))
                            anchors.verticalCenter: parent.verticalCenter
                            horizontalAlignment: Text.AlignRight
                            text: row.value
                            color: row.hasRecord ? Ui.Palette.light : Ui.Palette.muted
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 14
                            font.bold: true
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 10
                            elide: Text.ElideRight
                            // What the value takes at its own size, which a shrunk text no longer
                            // gives as its implicit width.
                            TextMetrics {
                                id: valueSize
                                font: valueText.font
                                text: row.value
                            }
                        }
                    }
                    HoverHandler { id: rowHover }
                    ToolTip.visible: rowHover.hovered
                    ToolTip.text: row.tooltip
                }
            }
        }
    }
}
