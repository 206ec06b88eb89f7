pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud as Hud
import Pedalmoor.Sound as Sound
import Pedalmoor.App
import Pedalmoor.Coach
import Pedalmoor.Library as Lib
import Pedalmoor.Career as Career
import Pedalmoor.Screens as Screens
import Pedalmoor.Strava as Strava
import Pedalmoor.Desktop as Desktop
import Pedalmoor.Earth as Earth
import Pedalmoor.Garage as Garage
import Pedalmoor.Scene 1.0 as Scene
import Pedalmoor.SocialUi as Social

// The in-ride overlay over the scene. `Game.layers` decides what shows: nothing in desktop mode,
// the heads-up display, or a dimmed screen (the setup panel with its sheet, the finished ride,
// the career or the garage); above that the start gate, the short feedback and the lasting
// problem. It is the focus scope of the ride view: the single-key shortcuts act while the
// keyboard focus lies in it, and it keeps the focus when a focused control inside goes.
FocusScope {
    id: overlay
    required property Game game
    // The session's screens; previews give each game its own.
    property GameScreens screens: overlay.game.screens
    readonly property Hud.RideLayers layers: game.layers

    // The career sheet's screens; until they are given, a sheet with the title and Close.
    property Component careerScreen: careerPanel
    property Component garageScreen: garagePanel

    // The HUD's scale: the 1170 × 715 design canvas magnified to the window, at most 1.3, and
    // below 1 in a window smaller than the canvas.
    readonly property real hudScale: overlay.game.hud.canvasScale(width, height)

    // Main layer: the heads-up display. It acts only through its signals, which go to the ride
    // session; the app fills the slots of cards that live outside the HUD.
    Hud.HUD {
        id: hud
        objectName: "hud"
        anchors.fill: parent
        visible: overlay.layers.main === Hud.RideLayers.Hud
        model: overlay.game.hud
        onShift: (steps) => overlay.game.controls.shift(steps)
        onSkipInterval: overlay.game.controls.skipBlock()
        onOpenSetup: overlay.game.sheets.openPanel(Game.Setup)
        onOpenDevices: overlay.game.sheets.openPanel(Game.Devices)
        onTogglePause: overlay.game.controls.togglePause()
        onCycleCamera: overlay.game.controls.cycleCamera()
        onFinishRide: overlay.game.finishRide()
        onShowHud: overlay.game.controls.minimal = false

        desktopLauncher: Component {
            Desktop.DesktopLauncher {
                objectName: "desktopLauncher"
                settings: overlay.game.desktopSettings
                onRequestDesktop: overlay.game.askForDesktop()
            }
        }
        bikeSoundButton: Component {
            Sound.BikeSoundButton { objectName: "bikeSoundButton"; audio: overlay.game.bikeAudio }
        }
        // Shown from 3.2 s into a car's pass until it is reported or its window closes, then
        // briefly the confirmation; a new pass gets a fresh card.
        trafficPrompt: overlay.screens ? trafficCard : null
        speedBreakdown: overlay.screens ? breakdownCard : null
        riderCard: Component { Career.RiderHUD { objectName: "riderCard"; cards: overlay.game.careerCards } }
        missionCard: overlay.game.careerCards.showMission ? missionHud : null
        weatherParticles: Component { Earth.EarthWeather { session: overlay.game.earth } }
        earthCard: Component { Earth.EarthHUD { objectName: "earthCard"; session: overlay.game.earth } }
        liveMap: Component { Earth.RideAtlas { objectName: "liveMap"; session: overlay.game.earth } }
        mapCredits: Component { Earth.EarthCredits { objectName: "mapCredits"; width: 520 } }
        onlineCard: onlineHud
        riderTags: Component { Hud.RiderTagLayer { objectName: "riderTags"; tags: overlay.game.hud.riderTags } }
        milestoneToast: overlay.game.careerCards.showMilestone ? milestoneCard : null
        // The card decides itself whether it has a cue to show.
        coachCard: Component {
            TrainerHUD {
                objectName: "coachCard"
                coach: overlay.game.coach
                width: implicitWidth
                height: implicitHeight
            }
        }
    }

    // Main layer: a dimmed screen over the whole window. The screen is laid out for the whole
    // window and drawn in `screenFrame`: the window, or under the problem banner where the
    // banner has no room beside the screen's card.
    Rectangle {
        objectName: "dim"
        anchors.fill: parent
        visible: overlay.layers.dim
        color: overlay.layers.dimColor
        MouseArea { anchors.fill: parent }

        Item {
            objectName: "dimmedScreen"
            x: overlay.screenFrame.x
            y: overlay.screenFrame.y
            width: overlay.width
            height: overlay.height
            scale: overlay.width > 0 ? overlay.screenFrame.width / overlay.width : 1
            transformOrigin: Item.TopLeft

            // The setup panel, showing the sheet chosen by `panel` (a Game.Panel value).
            // The loader takes the panel's own size and stays centred.
            Ui.BoundLoader {
                anchors.centerIn: parent
                active: overlay.layers.main === Hud.RideLayers.Setup
                sourceComponent: Screens.SetupPanel {
                    objectName: "setupPanel"
                    setup: overlay.game.setup
                }
            }
            Item {
                objectName: "careerSlot"
                anchors.fill: parent
                visible: overlay.layers.main === Hud.RideLayers.Career
                Ui.BoundLoader { anchors.fill: parent; active: parent.visible; sourceComponent: overlay.careerScreen }
            }
            Item {
                objectName: "garageSlot"
                readonly property size frame: overlay.layers.garageFrame(overlay.width, overlay.height)
                anchors.centerIn: parent
                width: frame.width
                height: frame.height
                visible: overlay.layers.main === Hud.RideLayers.Garage
                Ui.BoundLoader { anchors.fill: parent; active: parent.visible; sourceComponent: overlay.garageScreen }
            }

            // The finished ride.
            Ui.BoundLoader {
                id: finishView
                objectName: "finishView"
                active: overlay.screens !== null && overlay.layers.main === Hud.RideLayers.Finish
                anchors.centerIn: parent
                sourceComponent: Row {
                    spacing: 14
                    Lib.FinishView { id: finishCard; objectName: "finishCard"; width: 580; finish: overlay.screens.finish; anchors.verticalCenter: parent.verticalCenter }
                    Ui.BoundLoader {
                        active: overlay.game.careerCards.hasRewards
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: Career.RewardPanel { objectName: "rewardPanel"; cards: overlay.game.careerCards }
                    }
                }
            }
        }
    }

    // The Strava share sheet while a ride is offered for sharing (the finish card and the history
    // set it); closing the sheet drops the offer. Each offer gets a sheet of its own, made with
    // that pane once (not bound, so the sheet never sees the next one).
    Ui.BoundLoader {
        objectName: "stravaSheetSlot"
        anchors.fill: parent
        active: overlay.game.strava.pane !== null
        sourceComponent: Item {
            Component.onCompleted: stravaSheet.createObject(this, { pane: overlay.game.strava.pane })
        }
    }
    Component {
        id: stravaSheet
        Strava.StravaSheet {
            objectName: "stravaSheet"
            onDismissed: overlay.game.strava.dismiss()
            Component.onCompleted: open()
        }
    }

    // The sheet container: the sheet's title and Close above the sheet's content.
    component Sheet: Item {
        id: sheet
        property Component content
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
                    Ui.Symbol { name: overlay.game.sheets.panelSymbol; size: 22; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { text: overlay.game.sheets.panelTitle; font.pixelSize: 20; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                }
                Ui.IconButton {
                    objectName: "closeSheet"
                    anchors { right: parent.right; top: parent.top }
                    icon: "xmark"
                    label: AppText.close
                    size: 36
                    onClicked: overlay.game.sheets.closePanel()
                }
                Ui.BoundLoader {
                    anchors { top: sheetHeader.bottom; topMargin: 16; left: parent.left; right: parent.right; bottom: parent.bottom }
                    sourceComponent: sheet.content
                }
            }
        }
    }
    Component {
        id: onlineHud
        Social.OnlineHUD { objectName: "onlineCard"; hud: overlay.game.onlineScreens.hud }
    }
    Component {
        id: milestoneCard
        Career.MilestoneToast { objectName: "milestoneToast"; cards: overlay.game.careerCards }
    }
    Component {
        id: missionHud
        Career.MissionHUD { objectName: "missionCard"; cards: overlay.game.careerCards }
    }
    Component {
        id: trafficCard
        Ui.BoundLoader {
            active: overlay.screens.traffic.face !== Screens.TrafficScreen.None
            sourceComponent: Screens.TrafficPrompt { objectName: "trafficPrompt"; traffic: overlay.screens.traffic }
        }
    }
    Component {
        id: breakdownCard
        Ui.PanelCard {
            radius: 16
            width: breakdown.implicitWidth
            height: breakdown.implicitHeight
            Screens.SpeedBreakdownCard { id: breakdown; objectName: "speedBreakdown"; anchors.fill: parent; breakdown: overlay.screens.breakdown }
        }
    }
    Component {
        id: careerPanel
        Item {
            Career.CareerPanel {
                objectName: "careerPanel"
                anchors.centerIn: parent
                scale: overlay.layers.careerScale(parent.width, parent.height)
                session: overlay.game.career
                careerTab: overlay.game.sheets.careerTab
                onTabChosen: (tab) => overlay.game.sheets.careerTab = tab
            }
        }
    }
    // The garage with its live studio view, dressed by the ride session's garage.
    Component {
        id: garagePanel
        Garage.GarageScreen {
            objectName: "garageScreen"
            garage: overlay.game.garage.screen
            scene: overlay.game.garage.live ? liveStudio : stillStudio
            hubAudition: Component {
                Sound.HubAuditionPanel { objectName: "hubAudition"; audition: overlay.game.garage.audition }
            }
        }
    }
    Component {
        id: liveStudio
        Scene.RideSceneView {
            objectName: "studioView"
            cameraMode: 3
            garageAzimuth: overlay.game.garage.screen.angle
            studioFocus: overlay.game.garage.screen.focus
            studioPlaying: overlay.game.garage.screen.playing
            studioRPM: overlay.game.garage.screen.rpm
            studioCoastRPS: overlay.game.bikeAudio.previewRPS
            Component.onCompleted: overlay.game.garage.dress(this)
        }
    }
    Component {
        id: stillStudio
        GarageStill { source: overlay.game.garage }
    }

    // Start gate: while the trainer is held, the spin-up hint and the button that ends the ride
    // and releases the trainer, lower in minimal mode.
    Column {
        objectName: "startGate"
        visible: overlay.layers.startGate
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; bottomMargin: overlay.layers.gatePadding * overlay.hudScale }
        spacing: 8
        Ui.PanelCard {
            objectName: "spinUpHint"
            radius: 14
            visible: overlay.layers.spinUpHint
            anchors.horizontalCenter: parent.horizontalCenter
            width: spinText.implicitWidth + 24
            height: spinText.implicitHeight + 24
            Ui.PlainText { id: spinText; anchors.centerIn: parent; text: AppText.spinUpWait; font.pixelSize: 14; font.weight: Font.DemiBold }
        }
        Item {
            width: parent.width
            height: endButton.height
            Ui.Press {
                id: endButton
                objectName: "endButton"
                anchors { right: parent.right; rightMargin: 24 * overlay.hudScale }
                text: Screens.SetupText.endAndRelease
                symbol: "stop.fill"
                accent: true
                small: true
                onClicked: overlay.game.finishRide()
            }
        }
    }

    // Feedback: below the centre by 0.32 of the window, whatever the HUD's scale; clicks pass
    // through it.
    Ui.PanelCard {
        objectName: "feedbackToast"
        radius: 22
        enabled: false
        visible: overlay.layers.feedback
        anchors { centerIn: parent; verticalCenterOffset: 0.32 * overlay.height }
        width: feedbackText.implicitWidth + 36
        height: feedbackText.implicitHeight + 22
        Ui.PlainText { id: feedbackText; anchors.centerIn: parent; text: overlay.game.messages.feedback; font.pixelSize: 15; font.weight: Font.DemiBold }
    }

    // What the problem banner keeps clear of besides a sheet's card, in the overlay: the finished
    // ride's cards, or over the ride the HUD's cards along the top. Nothing while it is hidden.
    readonly property var problemKeepClear: {
        if (!overlay.layers.problem)
            return [];
        if (finishView.item)
            return [Qt.rect(finishView.x, finishView.y, finishView.width, finishView.height)];
        return hud.visible ? hud.topColumns() : [];
    }
    // The banner's centre: above the middle by a quarter of the window, clear of a sheet's card
    // and of `problemKeepClear`. The cards' geometry is read in these properties of the overlay's
    // own, never in a binding on the banner's `y`: Qt 6.4 re-evaluates a binding on an item's `x`,
    // `y`, `width` or `height` from within the change of a geometry it read, holding a pointer to
    // the observer that watches it; past the binding's fourth such read the observers live in a
    // vector, which the re-evaluation reallocates when it reads more than the time before (a
    // column's height, once the column's width is no longer 0), and Qt goes on through freed
    // memory. A banner shown from the start, on a library that could not be read, met that while
    // the HUD's columns took their first size. A property declared here is watched by change
    // handlers instead, which hold no such pointer; the banner's `y` reads only the result.
    readonly property real problemCentre: (overlay.layers.main, overlay.layers.problemCentre(
        overlay.width, overlay.height, Qt.size(problemBanner.width, problemBanner.height), overlay.problemKeepClear))
    // Where the dimmed screen is drawn, read likewise.
    readonly property rect screenFrame: (overlay.layers.main, overlay.layers.problem, overlay.layers.screenFrame(
        overlay.width, overlay.height, Qt.size(problemBanner.width, problemBanner.height), overlay.problemKeepClear))

    // The problem banner: at `problemCentre` until dismissed. At most 540 wide; a longer reason
    // wraps onto more lines.
    Ui.PanelCard {
        id: problemBanner
        objectName: "problemBanner"
        readonly property real maxWidth: Math.min(540, overlay.width)
        radius: 14
        visible: overlay.layers.problem
        anchors.horizontalCenter: parent.horizontalCenter
        y: overlay.problemCentre - height / 2
        width: problemRow.implicitWidth + 24
        height: problemRow.implicitHeight + 24
        Row {
            id: problemRow
            anchors.centerIn: parent
            spacing: 8
            Ui.Symbol { name: "exclamationmark.triangle.fill"; color: Ui.Palette.gold; size: 17; anchors.verticalCenter: parent.verticalCenter }
            Ui.PlainText {
                id: problemText
                objectName: "problemText"
                text: overlay.game.messages.problem
                font.pixelSize: 14
                font.weight: Font.Medium
                width: Math.min(Math.ceil(problemMetrics.advanceWidth), problemBanner.maxWidth - 24 - 8 * 2 - 17 - 29)
                wrapMode: Text.Wrap
                TextMetrics { id: problemMetrics; font: problemText.font; text: problemText.text }
                anchors.verticalCenter: parent.verticalCenter
            }
            Ui.IconButton {
                objectName: "dismissProblem"
                icon: "xmark"
                label: AppText.dismiss
                size: 29
                color: Ui.Palette.light
                anchors.verticalCenter: parent.verticalCenter
                onClicked: overlay.game.messages.dismissProblem()
            }
        }
    }
}
