pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The statistics page: rides, active days and laps of the chosen period with the period picker;
// five metric cards that choose the chart; the trend chart and the personal bests. `period`
// and `metric` are the page's only state; the chart starts afresh for each period.
Item {
    id: page
    required property TrainingStats stats
    property int period: 30
    property string metric: "Distance"
    readonly property statsPage p: pageModel.page

    StatsPageModel {
        id: pageModel
        stats: page.stats
        period: page.period
        metric: page.metric
    }

    implicitWidth: 780
    implicitHeight: 392

    Column {
        anchors.fill: parent
        spacing: 12

        // Header.
        Item {
            width: parent.width
            height: 32
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 12
                Text {
                    objectName: "ridesText"
                    anchors.baseline: daysText.baseline
                    text: page.p.ridesText
                    color: Ui.Palette.light
                    font.family: Ui.Fonts.rounded
                    font.pixelSize: 24
                    font.bold: true
                }
                Text {
                    id: daysText
                    objectName: "activeDaysText"
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.p.activeDaysText
                    color: Ui.Palette.muted
                    font.family: Ui.Fonts.system
                    font.pixelSize: 14
                }
                Row {
                    objectName: "lapsLabel"
                    visible: page.p.hasLaps
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Ui.Symbol { name: "flag.checkered"; size: 14; color: Ui.Palette.accent; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        objectName: "lapsText"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.p.lapsText
                        color: Ui.Palette.light
                        font.family: Ui.Fonts.system
                        font.pixelSize: 14
                    }
                    HoverHandler { id: lapsHover }
                    ToolTip.visible: lapsHover.hovered
                    ToolTip.text: page.p.lapsTooltip
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                Repeater {
                    model: pageModel.periods
                    delegate: Ui.SelectableCard {
                        id: periodButton
                        required property int raw
                        required property string label
                        required selected
                        objectName: "period_" + raw
                        width: 78
                        height: 31
                        Text {
                            anchors.centerIn: parent
                            text: periodButton.label
                            color: periodButton.selected ? Ui.Palette.light : Ui.Palette.muted
                            font.family: Ui.Fonts.system
                            font.pixelSize: 13
                            font.bold: true
                        }
                        MouseArea { anchors.fill: parent; onClicked: page.period = periodButton.raw }
                        Accessible.role: Accessible.RadioButton
                        Accessible.name: label
                        Accessible.checked: selected
                    }
                }
            }
        }

        // Metric cards.
        Row {
            id: cardRow
            spacing: 9
            readonly property real cell: (parent.width - 4 * spacing) / 5
            Repeater {
                model: pageModel.cards
                delegate: Ui.SelectableCard {
                    id: card
                    required property string metric
                    required property string heading
                    required property string symbol
                    required property string value
                    required property string tooltip
                    required selected
                    objectName: "metric_" + metric
                    width: cardRow.cell
                    height: 72
                    Column {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 6
                        Row {
                            spacing: 5
                            Ui.Symbol {
                                anchors.verticalCenter: parent.verticalCenter
                                name: card.symbol
                                size: 13
                                color: card.selected ? Ui.Palette.accent : Ui.Palette.mint
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.heading
                                color: Ui.Palette.muted
                                font.family: Ui.Fonts.system
                                font.pixelSize: 10
                                font.weight: Font.Black
                                font.letterSpacing: 1
                            }
                        }
                        Text {
                            objectName: "metricValue_" + card.metric
                            width: parent.width
                            text: card.value
                            color: Ui.Palette.light
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 22
                            font.bold: true
                            // A figure too long for the card shrinks, and past its smallest
                            // size ends in an ellipsis.
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                            elide: Text.ElideRight
                        }
                    }
                    HoverHandler { id: cardHover }
                    ToolTip.visible: cardHover.hovered
                    ToolTip.text: tooltip
                    MouseArea { anchors.fill: parent; onClicked: page.metric = card.metric }
                    Accessible.role: Accessible.RadioButton
                    Accessible.name: tooltip
                    Accessible.checked: selected
                }
            }
        }

        // Trend chart and personal bests.
        Row {
            width: parent.width
            height: parent.height - 32 - 72 - 2 * parent.spacing
            spacing: 12
            Ui.BoundLoader {
                id: trendLoader
                width: parent.width - 282 - parent.spacing
                height: parent.height
                // A new chart for each period, so the hover starts empty.
                property int shownPeriod: page.period
                onShownPeriodChanged: { active = false; active = true }
                sourceComponent: TrainingTrend {
                    stats: page.stats
                    period: trendLoader.shownPeriod
                    metric: page.metric
                    card: page.p.trend
                    labelWidth: 56
                }
            }
            PersonalBests {
                width: 282
                height: parent.height
                rows: pageModel.bests
                heading: page.p.bestsHeading
                allTime: page.p.allTime
                yellow: page.stats.yellow
            }
        }
    }
}
