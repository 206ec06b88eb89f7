import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.App

// Stand-in for the ride setup sheet until the setup screens land: the input and the mode of
// the next ride, and the start and finish buttons.
Column {
    id: sheet
    required property Game game
    spacing: 14

    Ui.PlainText { text: "INPUT"; color: Ui.Palette.muted; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1 }
    Row {
        spacing: 9
        Repeater {
            model: ["Demo", "Bluetooth"]
            delegate: Ui.SelectableCard {
                required property string modelData
                width: 180; height: 56
                selected: sheet.game.source === modelData
                Ui.PlainText { anchors.centerIn: parent; text: parent.modelData; font.bold: true }
                MouseArea { anchors.fill: parent; onClicked: sheet.game.source = parent.modelData }
            }
        }
    }
    Ui.PlainText { text: "MODE"; color: Ui.Palette.muted; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1 }
    Row {
        spacing: 9
        Repeater {
            model: sheet.game.modes
            delegate: Ui.SelectableCard {
                required property string modelData
                width: 150; height: 56
                selected: sheet.game.mode === modelData
                Ui.PlainText { anchors.centerIn: parent; text: parent.modelData; font.bold: true }
                MouseArea { anchors.fill: parent; onClicked: sheet.game.mode = parent.modelData }
            }
        }
    }
    Row {
        spacing: 10
        Ui.Press {
            text: "Start ride"
            accent: true
            symbol: "play.fill"
            enabled: sheet.game.preview && sheet.game.canStart
            onClicked: sheet.game.startRide()
        }
        Ui.Press {
            text: "Finish ride"
            symbol: "flag.checkered"
            visible: !sheet.game.preview && !sheet.game.hasResultShown
            onClicked: sheet.game.finishRide()
        }
    }
}
