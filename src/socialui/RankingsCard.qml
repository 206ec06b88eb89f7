pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The rankings card: board tabs, the board, the rider's statistics or a message.
Ui.SelectableCard {
    id: card
    property Multiplayer online
    property var world
    readonly property OnlineRankings rankings: model

    OnlineRankings {
        id: model
        online: card.online
        world: card.world
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 13
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Repeater {
                model: card.rankings.tabs
                delegate: Ui.SelectableCard {
                    required property string modelData
                    objectName: "board " + modelData
                    selected: card.rankings.board === modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 34
                    Ui.PlainText { anchors.centerIn: parent; text: parent.modelData; font.pixelSize: 13; font.bold: true }
                    MouseArea { anchors.fill: parent; onClicked: card.rankings.board = parent.modelData }
                }
            }
            Ui.IconButton {
                icon: "arrow.clockwise"
                label: SocialUiText.refreshRankings
                size: 34
                enabled: !card.online.account.refreshing
                onClicked: card.rankings.refresh()
            }
        }
        ColumnLayout {
            visible: card.rankings.content === OnlineRankings.Content.board
            spacing: 8
            Layout.fillWidth: true
            Layout.fillHeight: true
            RowLayout {
                spacing: 6
                Ui.Symbol {
                    name: card.rankings.sprintTitle ? "tshirt.fill" : "globe"
                    size: 14
                    color: card.rankings.sprintTitle ? Ui.Palette.mint : Ui.Palette.light
                }
                Ui.PlainText {
                    objectName: "boardTitle"
                    text: card.rankings.title
                    font.bold: true
                    color: card.rankings.sprintTitle ? Ui.Palette.mint : Ui.Palette.light
                }
            }
            ListView {
                // Rows only as they come into view (ARCHITECTURE.md, item views).
                cacheBuffer: 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: card.rankings.rows
                delegate: Item {
                    id: entry
                    required property int index
                    required property string rank
                    required property string name
                    required property string value
                    objectName: "entry " + index
                    width: ListView.view.width
                    height: 32
                    RowLayout {
                        anchors.fill: parent
                        Ui.PlainText {
                            text: entry.rank
                            font.pixelSize: 13
                            font.bold: true
                            font.family: Ui.Fonts.rounded
                            color: entry.index === 0 ? Ui.Palette.mint : Ui.Palette.muted
                            Layout.preferredWidth: 22
                        }
                        Ui.PlainText { text: entry.name; font.weight: Font.DemiBold; elide: Text.ElideRight; Layout.fillWidth: true }
                        Ui.PlainText { text: entry.value; font.bold: true; font.family: Ui.Fonts.rounded }
                    }
                    Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Ui.Palette.line }
                }
            }
        }
        GridLayout {
            visible: card.rankings.content === OnlineRankings.Content.stats
            columns: 2
            rowSpacing: 10
            columnSpacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true
            Repeater {
                model: card.rankings.cells
                delegate: Ui.SelectableCard {
                    id: cell
                    required property string caption
                    required property string value
                    Layout.fillWidth: true
                    implicitHeight: 59
                    Column {
                        anchors.centerIn: parent
                        spacing: 4
                        SheetCaption { text: cell.caption; anchors.horizontalCenter: parent.horizontalCenter }
                        Ui.PlainText {
                            text: cell.value
                            font.pixelSize: 18
                            font.bold: true
                            font.family: Ui.Fonts.rounded
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                    }
                }
            }
        }
        Item {
            visible: card.rankings.content === OnlineRankings.Content.progress
            Layout.fillWidth: true
            Layout.fillHeight: true
            BusyIndicator { anchors.centerIn: parent; running: parent.visible }
        }
        ColumnLayout {
            visible: card.rankings.content === OnlineRankings.Content.message
            spacing: 10
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 15
            Layout.rightMargin: 15
            Item { Layout.fillHeight: true }
            Ui.Symbol { name: card.rankings.messageSymbol; size: 25; color: Ui.Palette.mint; Layout.alignment: Qt.AlignHCenter }
            Ui.PlainText {
                objectName: "rankingsMessage"
                text: card.rankings.message
                font.weight: Font.Medium
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
        }
        Ui.PlainText {
            text: SocialUiText.rankingsFooter
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
}
