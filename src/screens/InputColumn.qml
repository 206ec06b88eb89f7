pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The ride setup screen's right column: the input header, the Demo and Bluetooth cards, the
// route note, and the trainer block or the demo note.
ColumnLayout {
    id: column
    required property SetupModel setup
    spacing: 10

    RowLayout {
        Layout.fillWidth: true
        spacing: 5
        Caption { objectName: "inputCaption"; text: SetupText.inputCaption }
        Item { Layout.fillWidth: true }
        ScreenSlot {
            key: "BikeSoundButton"
            session: column.setup.game
            Layout.preferredWidth: implicitWidth
            Layout.preferredHeight: implicitHeight
        }
        Chip {
            objectName: "speedModelChip"
            padding: 7
            help: SetupText.speedModelHelp
            onClicked: column.setup.showScreen(SetupModel.Speed)
            Row {
                spacing: 5
                Ui.Symbol { name: "speedometer"; size: 14; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                Ui.PlainText { text: column.setup.sheetTitle(SetupModel.Speed); font.pixelSize: 13; font.bold: true; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    Repeater {
        model: column.setup.sourceCards
        delegate: Ui.SelectableCard {
            id: card
            required property string source
            required property string title
            required property string symbol
            required property string subtitle
            required property bool chosen
            objectName: "source " + card.source
            selected: card.chosen
            Layout.fillWidth: true
            Layout.preferredHeight: 62
            Accessible.role: Accessible.Button
            Accessible.name: card.title
            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                spacing: 11
                Ui.Symbol {
                    name: card.symbol
                    size: 18
                    font.bold: true
                    color: card.chosen ? Ui.Palette.accent : Ui.Palette.muted
                    Layout.preferredWidth: 24
                }
                Column {
                    spacing: 3
                    Layout.fillWidth: true
                    Ui.PlainText { text: card.title; font.pixelSize: 15; font.bold: true }
                    Ui.PlainText {
                        objectName: "subtitle"
                        text: card.subtitle
                        width: parent.width
                        elide: Text.ElideRight
                        font.pixelSize: 12
                        color: Ui.Palette.muted
                    }
                }
                Ui.Symbol {
                    visible: card.chosen
                    name: "checkmark.circle.fill"
                    size: 18
                    color: Ui.Palette.accent
                }
            }
            MouseArea { anchors.fill: parent; onClicked: column.setup.source = card.source }
        }
    }

    Ui.PlainText {
        objectName: "routeNote"
        visible: column.setup.showRouteNote
        text: SetupText.routeNote
        font.pixelSize: 12
        font.weight: Font.Medium
        color: Ui.Palette.mint
    }

    // Bluetooth: how the trainer is controlled, the gear range and the devices.
    ColumnLayout {
        objectName: "bluetoothBlock"
        visible: column.setup.bluetooth
        Layout.fillWidth: true
        spacing: 10
        Caption {
            objectName: "controlHeading"
            text: column.setup.controlHeading
            color: Ui.Palette.mint
            topPadding: 5
        }
        Ui.PlainText {
            text: SetupText.bluetoothNote
            font.pixelSize: 13
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            objectName: "gearRange"
            visible: column.setup.showGearRange
            Layout.preferredWidth: 230
            Layout.maximumWidth: 230
            Ui.PlainText { text: SetupText.gearRange }
            Ui.ChoiceBox {
                objectName: "gearPicker"
                model: column.setup.gearLabels
                currentIndex: column.setup.gearIndex
                Accessible.name: SetupText.gearRange
                onActivated: (i) => column.setup.gearIndex = i
                Layout.fillWidth: true
            }
        }
        Ui.Press {
            objectName: "manageDevices"
            text: SetupText.manageDevices
            small: true
            onClicked: column.setup.openScreen(SetupModel.Devices)
        }
    }

    Ui.PlainText {
        objectName: "demoNote"
        visible: !column.setup.bluetooth
        text: SetupText.demoNote
        color: Ui.Palette.muted
        wrapMode: Text.WordWrap
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize + 7
        topPadding: 6
        Layout.fillWidth: true
    }

    Item { Layout.fillHeight: true }
}
