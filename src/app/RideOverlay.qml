import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.App
import Pedalmoor.Coach

// Stand-in for the in-ride overlay until it lands: a top bar with the ride's numbers, the
// sheet chosen by `panel`, the finished ride's result, the lasting problem, the short feedback
// and the spin-up state. It is the focus scope of the ride view: the single-key shortcuts act
// while the keyboard focus lies in it, and it keeps the focus when a focused control inside goes.
FocusScope {
    id: overlay
    required property Game game

    // The overlay is laid out on a 1170 × 715 canvas and scaled to the window, as the HUD is: at
    // most 1.3, and below 1 in a window smaller than the canvas.
    readonly property real hudScale: Math.min(width / 1170, height / 715, 1.3)

    // Top bar: the ride's title, its numbers and the ride buttons. Its parts have fixed widths
    // on the canvas, so nothing moves or overlaps as the numbers change.
    Item {
        id: topBarSlot
        visible: !overlay.game.minimal
        anchors { top: parent.top; left: parent.left; right: parent.right; margins: 16 * overlay.hudScale }
        height: topBar.height * overlay.hudScale

        Ui.PanelCard {
            id: topBar
            objectName: "topBar"
            radius: 22
            width: topBarSlot.width / overlay.hudScale
            height: 74
            scale: overlay.hudScale
            transformOrigin: Item.TopLeft

            Column {
                id: titleBox
                objectName: "topBar.title"
                anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                width: 200
                spacing: 2
                Ui.PlainText { width: parent.width; elide: Text.ElideRight; text: overlay.game.rideTitle; font.bold: true; font.pixelSize: 16 }
                Ui.PlainText { width: parent.width; elide: Text.ElideRight; text: overlay.game.worldName + " · " + overlay.game.source; color: Ui.Palette.muted; font.pixelSize: 12 }
            }
            // The numbers, centred in the room between the title and the buttons.
            Item {
                id: statsRoom
                anchors { left: titleBox.right; leftMargin: 16; right: buttons.left; rightMargin: 16; top: parent.top; bottom: parent.bottom }
                Row {
                    anchors.centerIn: parent
                    spacing: 18
                    Repeater {
                        model: [
                            { label: "TIME", value: overlay.game.elapsedText, unit: "", widest: "8:88:88" },
                            { label: "DISTANCE", value: overlay.game.distanceText, unit: "km", widest: "188.88" },
                            { label: "SPEED", value: overlay.game.speedText, unit: "km/h", widest: "88.8" },
                            { label: "POWER", value: overlay.game.wattsText, unit: "W", widest: "1888" },
                            { label: "CADENCE", value: overlay.game.cadenceText, unit: "rpm", widest: "188" },
                            { label: "HEART", value: overlay.game.heartText, unit: "bpm", widest: "188" },
                            { label: "GEAR", value: overlay.game.gearText, unit: "", widest: "1888 W" }
                        ]
                        delegate: Column {
                            id: stat
                            required property var modelData
                            objectName: "topBar.stat." + modelData.label
                            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                            width: Math.max(labelText.implicitWidth, widest.advanceWidth + (unitText.text !== "" ? 4 + unitText.implicitWidth : 0))
                            spacing: 2
                            TextMetrics { id: widest; font: valueText.font; text: stat.modelData.widest }
                            Ui.PlainText { id: labelText; text: stat.modelData.label; color: Ui.Palette.muted; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1 }
                            Row {
                                spacing: 4
                                // A number wider than the widest expected one shrinks to fit.
                                Ui.PlainText {
                                    id: valueText
                                    width: Math.min(implicitWidth, stat.width - (unitText.text !== "" ? 4 + unitText.implicitWidth : 0))
                                    text: stat.modelData.value
                                    font.pixelSize: 20
                                    font.bold: true
                                    fontSizeMode: Text.HorizontalFit
                                    minimumPixelSize: 10
                                }
                                Ui.PlainText { id: unitText; text: stat.modelData.unit; color: Ui.Palette.muted; font.pixelSize: 12; anchors.baseline: valueText.baseline }
                            }
                        }
                    }
                }
            }
            Row {
                id: buttons
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 8
                Ui.IconButton {
                    icon: overlay.game.paused ? "play.fill" : "pause.fill"
                    label: overlay.game.paused ? "Resume" : "Pause"
                    objectName: "topBar.button." + label
                    visible: !overlay.game.preview && !overlay.game.hasResultShown
                    onClicked: overlay.game.togglePause()
                }
                Ui.IconButton {
                    icon: "flag.checkered"
                    label: "Finish ride"
                    objectName: "topBar.button." + label
                    visible: !overlay.game.preview && !overlay.game.hasResultShown
                    onClicked: overlay.game.finishRide()
                }
                Ui.IconButton {
                    icon: "slider.horizontal.3"
                    label: "Ride setup"
                    objectName: "topBar.button." + label
                    onClicked: overlay.game.openPanel("Ride setup")
                }
                Ui.IconButton {
                    icon: "antenna.radiowaves.left.and.right"
                    label: "Devices"
                    objectName: "topBar.button." + label
                    onClicked: overlay.game.openPanel("Devices")
                }
            }
        }
    }

    // The coach's cue card, under the top bar on the right.
    TrainerHUD {
        coach: overlay.game.coach
        width: implicitWidth
        height: implicitHeight
        anchors { top: topBarSlot.visible ? topBarSlot.bottom : parent.top; topMargin: 14; right: parent.right; rightMargin: 24 }
    }

    // Start gate and pause state.
    Ui.PanelCard {
        radius: 14
        visible: overlay.game.spinningUp && !overlay.game.preview && !overlay.game.hasResultShown
        anchors { horizontalCenter: parent.horizontalCenter; top: topBarSlot.bottom; topMargin: 14 }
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
                                   : overlay.game.panel === "Devices" ? devicesSheet
                                   : overlay.game.panel === "AI Trainer" ? coachSheet : otherSheet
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
        id: coachSheet
        TrainerPane { coach: overlay.game.coach }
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
