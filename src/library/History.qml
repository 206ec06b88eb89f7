pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Library

// The active rider's saved rides, newest first, with the ways to hand each one on.
Item {
    id: screen
    required property HistoryScreen history

    ColumnLayout {
        anchors.fill: parent
        spacing: 15

        RowLayout {
            Layout.fillWidth: true
            Ui.PlainText { text: LibraryText.historyTitle; font.pixelSize: 23; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.PlainText {
                objectName: "historySummary"
                text: screen.history.summary
                font.family: Ui.Fonts.rounded
                font.pixelSize: 17
                font.bold: true
                color: Ui.Palette.mint
            }
        }

        SavingOffLine { objectName: "historySavingOff"; text: screen.history.savingOff; symbolSize: 15; Layout.fillWidth: true }

        Item {
            objectName: "historyEmpty"
            visible: screen.history.count === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Column {
                anchors.centerIn: parent
                spacing: 10
                Ui.Symbol { name: "flag.checkered"; size: 34; color: Ui.Palette.mint; anchors.horizontalCenter: parent.horizontalCenter }
                Ui.PlainText { text: LibraryText.historyEmpty; font.pixelSize: 17; font.bold: true; anchors.horizontalCenter: parent.horizontalCenter }
                Ui.PlainText {
                    objectName: "historyEmptyHint"
                    text: screen.history.emptyHint
                    color: Ui.Palette.muted
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignHCenter
                    width: Math.min(implicitWidth, screen.width)
                    anchors.horizontalCenter: parent.horizontalCenter
                }
            }
        }

        ListView {
            id: list
            // Rows only as they come into view (ARCHITECTURE.md, item views).
            cacheBuffer: 0
            objectName: "historyList"
            visible: screen.history.count > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 8
            model: screen.history
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
            delegate: Ui.SelectableCard {
                id: rowCard
                required property int index
                required property string title
                required property string detail
                required property string duration
                required property string distance
                required property string power
                required property bool realLife
                width: list.width - 14
                height: rowLayout.implicitHeight + 28
                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.margins: 14
                    spacing: 8
                    Column {
                        Layout.fillWidth: true
                        spacing: 4
                        Ui.PlainText { text: rowCard.title; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; width: parent.width }
                        Ui.PlainText { text: rowCard.detail; color: Ui.Palette.muted; elide: Text.ElideRight; width: parent.width }
                    }
                    Ui.PlainText { text: rowCard.duration; font.family: Ui.Fonts.rounded; font.pixelSize: 15; font.bold: true }
                    Ui.PlainText {
                        text: rowCard.distance; font.family: Ui.Fonts.rounded; font.pixelSize: 15; font.bold: true
                        horizontalAlignment: Text.AlignHCenter; Layout.preferredWidth: 100
                    }
                    Ui.PlainText {
                        text: rowCard.power; font.family: Ui.Fonts.rounded; font.pixelSize: 15; font.bold: true
                        horizontalAlignment: Text.AlignHCenter; Layout.preferredWidth: 69
                    }
                    Ui.Press {
                        objectName: "strava" + rowCard.index
                        text: LibraryText.strava; accent: true; small: true
                        onClicked: screen.history.strava(rowCard.index)
                    }
                    GarminExport {
                        objectName: "garmin" + rowCard.index
                        small: true
                        realLife: rowCard.realLife
                        onExported: kind => screen.history.garmin(rowCard.index, kind)
                    }
                    Ui.Press {
                        objectName: "csv" + rowCard.index
                        text: LibraryText.csv; small: true
                        onClicked: screen.history.csv(rowCard.index)
                    }
                }
            }
        }
    }
}
