import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud as Hud
import Pedalmoor.App
import Pedalmoor.Coach
import Pedalmoor.Library as Lib
import Pedalmoor.Career as Career
import Pedalmoor.Screens as Screens

// The in-ride overlay: the heads-up display, the coach's cue card, the sheet chosen by `panel`,
// the finished ride's result, the start gate, the lasting problem and the short feedback. It is
// the focus scope of the ride view: the single-key shortcuts act while the keyboard focus lies
// in it, and it keeps the focus when a focused control inside goes.
FocusScope {
    id: overlay
    required property Game game
    property GameScreens screens: null

    // The HUD's scale: the 1170 × 715 design canvas magnified to the window, at most 1.3, and
    // below 1 in a window smaller than the canvas.
    readonly property real hudScale: overlay.game.hud.canvasScale(width, height)

    // Main layer: the heads-up display while no sheet and no result covers the scene. It acts
    // only through its signals, which go to the ride session.
    Hud.HUD {
        id: hud
        objectName: "hud"
        anchors.fill: parent
        visible: !overlay.game.desktopActive && overlay.game.panel === "" && !overlay.game.hasResultShown
        model: overlay.game.hud
        onShift: (steps) => overlay.game.shift(steps)
        onSkipInterval: overlay.game.skipBlock()
        onOpenPanel: (panel) => overlay.game.openPanel(panel)
        onTogglePause: overlay.game.togglePause()
        onCycleCamera: overlay.game.cycleCamera()
        onFinishRide: overlay.game.finishRide()
        onShowHud: overlay.game.minimal = false
    // The coach's row: the cue card at the left edge at mid-height, while the ride is live and
    // the cards show.
    // The card decides itself whether it has a cue to show; the row only hides it with the cards.
    Item {
        visible: hud.visible && !overlay.game.minimal && !overlay.game.paused
        width: coachCard.implicitWidth
        height: coachCard.implicitHeight
        anchors { left: parent.left; leftMargin: 24 * overlay.hudScale; verticalCenter: parent.verticalCenter }
        TrainerHUD {
            id: coachCard
            objectName: "coachCard"
            coach: overlay.game.coach
            width: implicitWidth
            height: implicitHeight
        }
    }

    }

    // The career sheet is its own card; on the Garage tab the garage takes its place.
    readonly property bool careerShown: overlay.game.panel === "Career" && overlay.game.careerTab !== "Garage"
    Rectangle {
        anchors.fill: parent
        visible: overlay.careerShown
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent }
        Loader {
            anchors.centerIn: parent
            active: overlay.careerShown
            scale: Math.min(1, (parent.width - 32) / 828, (parent.height - 28) / 610)
            sourceComponent: Career.CareerPanel { objectName: "careerPanel"; session: overlay.game.career }
        }
    }

    // The sheet.
    Rectangle {
        anchors.fill: parent
        visible: overlay.game.panel !== "" && !overlay.careerShown
        color: Qt.rgba(0, 0, 0, 0.35)
        MouseArea { anchors.fill: parent }
        Screens.SetupPanel {
            objectName: "setupPanel"
            anchors.centerIn: parent
            width: implicitWidth
            height: implicitHeight
            setup: overlay.game.setup
        }
    }

    // The finished ride.
    Loader {
        objectName: "finishView"
        active: overlay.screens !== null && overlay.game.hasResultShown && overlay.game.panel === ""
        anchors.centerIn: parent
        sourceComponent: Lib.FinishView { width: 580; finish: overlay.screens.finish }
    }

    // Start gate: while the trainer is held, the spin-up hint and the button that ends the ride
    // and releases the trainer, lower in minimal mode.
    Column {
        objectName: "startGate"
        visible: !overlay.game.desktopActive && overlay.game.usesControl && overlay.game.panel === ""
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: (overlay.game.minimal ? 32 : 94) * overlay.hudScale }
        spacing: 8
        Ui.PanelCard {
            objectName: "spinUpHint"
            radius: 14
            visible: overlay.game.spinningUp && !overlay.game.paused
            anchors.horizontalCenter: parent.horizontalCenter
            width: spinText.implicitWidth + 24
            height: spinText.implicitHeight + 24
            Ui.PlainText { id: spinText; anchors.centerIn: parent; text: "Easy start  ·  Waiting for steady cadence above 45 rpm"; font.pixelSize: 14; font.weight: Font.DemiBold }
        }
        Item {
            width: parent.width
            height: endButton.height
            Ui.Press {
                id: endButton
                objectName: "endButton"
                anchors { right: parent.right; rightMargin: 24 * overlay.hudScale }
                text: "End & release  ·  Esc"
                symbol: "stop.fill"
                accent: true
                small: true
                onClicked: overlay.game.finishRide()
            }
        }
    }

    // Problem and feedback.
    Ui.PanelCard {
        radius: 15
        visible: !overlay.game.desktopActive && overlay.game.problem !== ""
        // Above the centre by a quarter of the window, whatever the HUD's scale.
        anchors { centerIn: parent; verticalCenterOffset: -0.25 * overlay.height }
        width: Math.min(problemRow.implicitWidth + 36, 540, parent.width - 40)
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
        visible: !overlay.game.desktopActive && overlay.game.feedback !== ""
        // Below the centre by 0.32 of the window, whatever the HUD's scale.
        anchors { centerIn: parent; verticalCenterOffset: 0.32 * overlay.height }
        width: feedbackText.implicitWidth + 36
        height: 44
        Ui.PlainText { id: feedbackText; anchors.centerIn: parent; text: overlay.game.feedback; font.bold: true }
    }
}
