pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.App

// The devices pane: scan, one card per role with live values, the scan and control status,
// the devices found with a connect button each, and what pairing does.
Item {
    id: pane
    required property Game game
    readonly property DevicesPane model: game.devicesPane

    Column {
        anchors.fill: parent
        spacing: 12

        Item {
            width: parent.width
            height: scanButton.height
            Ui.PlainText { objectName: "devicesTitle"; text: AppText.devicesTitle; font.pixelSize: 20; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            Row {
                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                spacing: 10
                BusyIndicator { running: pane.model.scanning; visible: running; width: 24; height: 24; anchors.verticalCenter: parent.verticalCenter }
                Ui.Press { id: scanButton; objectName: "scanButton"; text: pane.model.scanLabel; accent: true; small: true; onClicked: pane.model.toggleScan() }
            }
        }

        Row {
            id: cards
            width: parent.width
            spacing: 9
            Repeater {
                model: pane.model.cards
                delegate: Ui.SelectableCard {
                    id: card
                    required property string symbol
                    required property string title
                    required property string name
                    required property string detail
                    required property bool active
                    width: (cards.width - 18) / 3
                    height: cardColumn.implicitHeight + 28
                    Column {
                        id: cardColumn
                        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
                        spacing: 7
                        Row {
                            spacing: 5
                            Ui.Symbol { name: card.symbol; size: 12; color: card.active ? Ui.Palette.mint : Ui.Palette.muted }
                            Ui.PlainText { text: card.title; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1; color: card.active ? Ui.Palette.mint : Ui.Palette.muted }
                        }
                        Ui.PlainText { text: card.name; font.pixelSize: 16; font.bold: true; elide: Text.ElideRight; width: parent.width }
                        Ui.PlainText { text: card.detail; color: Ui.Palette.muted; elide: Text.ElideRight; width: parent.width }
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: statusText.implicitHeight
            Ui.PlainText { id: statusText; text: pane.model.status; font.pixelSize: 13; font.weight: Font.Medium; elide: Text.ElideRight; width: parent.width * 0.65 }
            Ui.PlainText { anchors.right: parent.right; text: pane.model.controlText; color: Ui.Palette.mint; font.pixelSize: 13 }
        }

        Item {
            width: parent.width
            height: parent.height - y - footer.height - parent.spacing
            ListView {
                id: list
                // Rows only as they come into view (ARCHITECTURE.md, item views).
                cacheBuffer: 0
                anchors.fill: parent
                visible: count > 0
                clip: true
                spacing: 6
                model: pane.model.rows
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                delegate: Ui.SelectableCard {
                    id: device
                    required property string deviceId
                    required property string role
                    required property string name
                    required property string rssi
                    required property string button
                    required property bool accent
                    width: list.width - 14
                    height: 46
                    Row {
                        anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                        spacing: 0
                        Ui.PlainText { width: 92; text: device.role; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1; color: Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
                        Ui.PlainText { text: device.name; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                    Row {
                        anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                        spacing: 12
                        Ui.PlainText { text: device.rssi; color: Ui.Palette.muted; visible: text !== ""; anchors.verticalCenter: parent.verticalCenter }
                        Ui.Press { text: device.button; small: true; accent: device.accent; onClicked: pane.model.pressRow(device.deviceId) }
                    }
                }
            }
            Ui.SelectableCard {
                anchors.fill: parent
                visible: list.count === 0
                Column {
                    anchors.centerIn: parent
                    spacing: 8
                    Ui.Symbol { name: "antenna.radiowaves.left.and.right"; size: 32; color: Ui.Palette.mint; anchors.horizontalCenter: parent.horizontalCenter }
                    Ui.PlainText { objectName: "devicesHintTitle"; text: AppText.devicesHintTitle; font.weight: Font.DemiBold; anchors.horizontalCenter: parent.horizontalCenter }
                    Ui.PlainText { objectName: "devicesHintDetail"; text: AppText.devicesHintDetail; color: Ui.Palette.muted; anchors.horizontalCenter: parent.horizontalCenter }
                }
            }
        }

        Ui.PlainText {
            id: footer
            objectName: "devicesFooter"
            width: parent.width
            wrapMode: Text.WordWrap
            text: AppText.devicesFooter
            font.pixelSize: 13
            color: Ui.Palette.muted
        }
    }
}
