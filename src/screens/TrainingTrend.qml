pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The trend card: title and comparison, then either the empty state or the bars of the chosen
// metric with the value axis, date labels and the footer of the selected bucket. Hovering picks
// a bar; leaving the chart returns to the last bucket with rides.
Ui.SelectableCard {
    id: trend
    required property TrainingStats stats
    required property int period
    required property string metric
    required property trendCard card
    property real labelWidth: 56
    property int hovered: -1
    readonly property trendChart g: chartModel.chart

    TrendChartModel {
        id: chartModel
        stats: trend.stats
        period: trend.period
        metric: trend.metric
        width: canvas.width
        height: canvas.height
        labelWidth: trend.labelWidth
        hovered: trend.hovered
        shown: !trend.card.empty
    }

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 9

        Item {
            width: parent.width
            height: 20
            // The comparison takes what the title leaves it, and a comparison too long for
            // that shrinks, and past its smallest size ends in an ellipsis.
            Text {
                id: titleText
                objectName: "trendTitle"
                anchors.verticalCenter: parent.verticalCenter
                text: trend.card.title
                color: Ui.Palette.light
                font.family: Ui.Fonts.system
                font.pixelSize: 14
                font.bold: true
            }
            Text {
                id: comparisonText
                objectName: "trendComparison"
                visible: trend.card.hasComparison
                width: Math.max(0, Math.min(Math.ceil(comparisonSize.advanceWidth) + 1,
                                            parent.width - titleText.implicitWidth - 12))
                anchors.right: parent.right
                horizontalAlignment: Text.AlignRight
                anchors.verticalCenter: parent.verticalCenter
                text: trend.card.comparisonText
                color: trend.card.comparisonUp ? Ui.Palette.mint : Ui.Palette.muted
                font.family: Ui.Fonts.system
                font.pixelSize: 13
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 9
                elide: Text.ElideRight
                // What the comparison takes at its own size, which a shrunk text no longer
                // gives as its implicit width.
                TextMetrics {
                    id: comparisonSize
                    font: comparisonText.font
                    text: trend.card.comparisonText
                }
                HoverHandler { id: comparisonHover }
                ToolTip.visible: comparisonHover.hovered
                ToolTip.text: trend.card.comparisonTooltip
            }
        }

        // The empty state.
        Item {
            visible: trend.card.empty
            width: parent.width
            height: parent.height - 20 - parent.spacing
            Column {
                anchors.centerIn: parent
                spacing: 9
                Ui.Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: "figure.indoor.cycle"; size: 34; color: Ui.Palette.mint }
                Text {
                    objectName: "emptyTitle"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: trend.card.emptyTitle
                    color: Ui.Palette.light
                    font.family: Ui.Fonts.system
                    font.pixelSize: 15
                    font.bold: true
                }
                Text {
                    objectName: "emptyLine"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: trend.card.emptyLine
                    color: Ui.Palette.muted
                    font.family: Ui.Fonts.system
                    font.pixelSize: 13
                }
            }
        }

        // The chart.
        Item {
            id: canvas
            objectName: "trendCanvas"
            visible: !trend.card.empty
            width: parent.width
            height: trend.card.empty ? 0 : parent.height - 20 - 18 - 2 * parent.spacing
            Accessible.role: Accessible.Chart
            Accessible.name: trend.card.accessibleName
            Accessible.description: trend.g.accessibleValue

            Repeater {
                model: chartModel.levels
                delegate: Item {
                    id: level
                    required property var model // y, label
                    // Right against the plot; a figure too long for the space before it
                    // shrinks, and past its smallest size ends in an ellipsis.
                    Text {
                        width: trend.labelWidth - 10
                        y: level.model.y - height / 2
                        horizontalAlignment: Text.AlignRight
                        text: level.model.label
                        color: Ui.Palette.muted
                        font.family: Ui.Fonts.system
                        font.pixelSize: 10
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 8
                        elide: Text.ElideRight
                    }
                    Rectangle {
                        x: trend.labelWidth
                        y: level.model.y
                        width: trend.g.plotWidth
                        height: 1
                        color: Ui.Palette.line
                    }
                }
            }
            Repeater {
                model: chartModel.bars
                delegate: Rectangle {
                    id: bar
                    required property var model // x (centre), width, height, radius, selected
                    required property int index
                    objectName: "bar_" + index
                    visible: model.height > 0
                    x: model.x - model.width / 2
                    y: trend.g.baseline - model.height
                    width: model.width
                    height: model.height
                    radius: model.radius
                    readonly property color tint: model.selected ? Ui.Palette.accent : Ui.Palette.mint
                    gradient: Gradient {
                        GradientStop { position: 0; color: bar.tint }
                        GradientStop { position: 1; color: Ui.Palette.tint(bar.tint, 0.42) }
                    }
                }
            }
            Rectangle {
                objectName: "selectedDot"
                visible: trend.g.dot
                x: trend.g.dotX - 3.5
                y: trend.g.baseline - 3.5
                width: 7
                height: 7
                radius: 3.5
                color: Ui.Palette.accent
            }
            Repeater {
                model: chartModel.dates
                delegate: Text {
                    required property var model // index, x, y (centre), text
                    x: model.x - width / 2
                    y: model.y - height / 2
                    text: model.text
                    color: Ui.Palette.muted
                    font.family: Ui.Fonts.system
                    font.pixelSize: 10
                }
            }
            MouseArea {
                objectName: "trendHover"
                anchors.fill: parent
                hoverEnabled: true
                acceptedButtons: Qt.NoButton
                function track() {
                    trend.hovered = containsMouse ? trend.stats.hoverIndex(mouseX, width, trend.labelWidth, trend.card.buckets)
                                                  : -1
                }
                onMouseXChanged: track()
                onContainsMouseChanged: track()
            }
        }

        // The footer.
        Item {
            visible: !trend.card.empty
            width: parent.width
            height: 18
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                Rectangle { width: 8; height: 8; radius: 4; color: Ui.Palette.accent; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    objectName: "footerLabel"
                    anchors.verticalCenter: parent.verticalCenter
                    text: trend.g.bucketLabel
                    color: Ui.Palette.light
                    font.family: Ui.Fonts.system
                    font.pixelSize: 13
                }
                Text {
                    objectName: "footerRides"
                    anchors.verticalCenter: parent.verticalCenter
                    text: trend.g.ridesText
                    color: Ui.Palette.muted
                    font.family: Ui.Fonts.system
                    font.pixelSize: 13
                }
            }
            Text {
                objectName: "footerValue"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: trend.g.valueText
                color: Ui.Palette.light
                font.family: Ui.Fonts.rounded
                font.pixelSize: 14
                font.bold: true
            }
        }
    }
}
