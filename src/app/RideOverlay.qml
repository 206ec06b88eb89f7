import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.App

// Stand-in for the in-ride overlay until it lands: a top bar with the ride's numbers, the
// sheet chosen by `panel`, the finished ride's result, the lasting problem, the short feedback
// and the spin-up state.
Item {
    id: overlay
    required property Game game

    // Top bar.
    Ui.PanelCard {
        id: topBar
        visible: !overlay.game.minimal
        radius: 22
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 16 }
        height: 74
        Row {
            anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
            spacing: 26
            Ui.Brand { anchors.verticalCenter: parent.verticalCenter }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                Ui.PlainText { text: overlay.game.rideTitle; font.bold: true; font.pixelSize: 16 }
                Ui.PlainText { text: overlay.game.worldName + " · " + overlay.game.source; color: Ui.Palette.muted; font.pixelSize: 12 }
            }
            Repeater {
                model: [
                    { label: "TIME", value: overlay.game.elapsedText, unit: "" },
                    { label: "DISTANCE", value: overlay.game.distanceText, unit: "km" },
                    { label: "SPEED", value: overlay.game.speedText, unit: "km/h" },
                    { label: "POWER", value: overlay.game.wattsText, unit: "W" },
                    { label: "CADENCE", value: overlay.game.cadenceText, unit: "rpm" },
                    { label: "HEART", value: overlay.game.heartText, unit: "bpm" },
                    { label: "GEAR", value: overlay.game.gearText, unit: "" }
                ]
                delegate: Column {
                    required property var modelData
                    anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                    spacing: 2
                    Ui.PlainText { text: modelData.label; color: Ui.Palette.muted; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1 }
                    Row {
                        spacing: 4
                        Ui.PlainText { text: modelData.value; font.pixelSize: 22; font.bold: true }
                        Ui.PlainText { text: modelData.unit; color: Ui.Palette.muted; font.pixelSize: 12; anchors.baseline: parent.children[0].baseline }
                    }
                }
            }
        }
        Row {
            anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
            spacing: 8
            Ui.IconButton {
                icon: overlay.game.paused ? "play.fill" : "pause.fill"
                label: overlay.game.paused ? "Resume" : "Pause"
                visible: !overlay.game.preview && !overlay.game.hasResultShown
                onClicked: overlay.game.togglePause()
            }
            Ui.IconButton {
                icon: "flag.checkered"
                label: "Finish ride"
                visible: !overlay.game.preview && !overlay.game.hasResultShown
                onClicked: overlay.game.finishRide()
            }
            Ui.IconButton {
                icon: "slider.horizontal.3"
                label: "Ride setup"
                onClicked: overlay.game.openPanel("Ride setup")
            }
            Ui.IconButton {
                icon: "antenna.radiowaves.left.and.right"
                label: "Devices"
                onClicked: overlay.game.openPanel("Devices")
            }
        }
    }

    // Start gate and pause state.
    Ui.PanelCard {
        radius: 14
        visible: overlay.game.spinningUp && !overlay.game.preview && !overlay.game.hasResultShown
        anchors { horizontalCenter: parent.horizontalCenter; top: topBar.bottom; topMargin: 14 }
        width: spinText.implicitWidth + 36
        height: 44
        Ui.PlainText { id: spinText; anchors.centerIn: parent; text: "Spin up gently · hold a steady cadence"; color: Ui.Palette.mint; font.bold: true }
    }
    Ui.PanelCard {
        radius: 14
        visible: overlay.game.paused && !overlay.game.hasResultShown && overlay.game.panel === ""
        anchors.centerIn: parent
        width: 260
        height: 120
        Column {
            anchors.centerIn: parent
            spacing: 10
            Ui.PlainText { text: "Paused"; font.pixelSize: 26; font.bold: true; anchors.horizontalCenter: parent.horizontalCenter }
            Ui.Press { text: "Resume"; accent: true; small: true; symbol: "play.fill"; anchors.horizontalCenter: parent.horizontalCenter; onClicked: overlay.game.togglePause() }
        }
    }

    // The sheet.
    Rectangle {
        anchors.fill: parent
        visible: overlay.game.panel !== ""
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent }
        Ui.PanelCard {
            radius: 25
            anchors.centerIn: parent
            width: Math.min(parent.width - 80, 860)
            height: Math.min(parent.height - 80, 640)
            Item {
                anchors { fill: parent; margins: 22 }
                Row {
                    id: sheetHeader
                    spacing: 10
                    Ui.Symbol { name: overlay.game.panelSymbol; size: 22; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { text: overlay.game.panel; font.pixelSize: 20; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                }
                Ui.IconButton {
                    anchors { right: parent.right; top: parent.top }
                    icon: "xmark"
                    label: "Close"
                    size: 36
                    onClicked: overlay.game.closePanel()
                }
                Loader {
                    anchors { top: sheetHeader.bottom; topMargin: 16; left: parent.left; right: parent.right; bottom: parent.bottom }
                    sourceComponent: overlay.game.panel === "Ride setup" ? setupSheet
                                   : overlay.game.panel === "Devices" ? devicesSheet : otherSheet
                }
            }
        }
    }

    Component {
        id: setupSheet
        SetupSheet { game: overlay.game }
    }
    Component {
        id: devicesSheet
        DevicesSheet { game: overlay.game }
    }
    Component {
        id: otherSheet
        Item {
            Ui.PlainText {
                anchors.centerIn: parent
                text: "This screen is not available yet."
                color: Ui.Palette.muted
            }
        }
    }

    // The finished ride.
    Ui.PanelCard {
        radius: 22
        visible: overlay.game.hasResultShown && overlay.game.panel === ""
        anchors.centerIn: parent
        width: 420
        height: resultColumn.implicitHeight + 44
        Column {
            id: resultColumn
            anchors { fill: parent; margins: 22 }
            spacing: 12
            Ui.Brand {}
            Ui.PlainText { text: overlay.game.resultTitle; font.pixelSize: 20; font.bold: true }
            Ui.PlainText { text: overlay.game.resultDetail; color: Ui.Palette.muted; wrapMode: Text.WordWrap; width: parent.width }
            Ui.Press { text: "New ride"; accent: true; onClicked: overlay.game.newRide() }
        }
    }

    // Problem and feedback.
    Ui.PanelCard {
        radius: 15
        visible: overlay.game.problem !== ""
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 84 }
        width: Math.min(problemRow.implicitWidth + 36, parent.width - 40)
        height: 48
        Row {
            id: problemRow
            anchors.centerIn: parent
            spacing: 8
            Ui.Symbol { name: "exclamationmark.triangle.fill"; color: Ui.Palette.rose; size: 18; anchors.verticalCenter: parent.verticalCenter }
            Ui.PlainText { text: overlay.game.problem; anchors.verticalCenter: parent.verticalCenter; elide: Text.ElideRight }
        }
    }
    Ui.PanelCard {
        radius: 14
        visible: overlay.game.feedback !== ""
        anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 28 }
        width: feedbackText.implicitWidth + 36
        height: 44
        Ui.PlainText { id: feedbackText; anchors.centerIn: parent; text: overlay.game.feedback; font.bold: true }
    }
}
