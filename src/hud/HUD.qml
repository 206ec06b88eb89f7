pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// The heads-up display over the scene, laid out on a 1170 × 715 design canvas and magnified to
// the window. It reads everything from `model` and acts only through its signals, which the
// overlay forwards to the ride session. The cards of other parts of the application (the bike
// sound button, the coach, online riding, Real Life, the career, the desktop launcher and the
// traffic prompt) go into named slots through the components below; a slot without one stays
// empty and takes no room.
Item {
    id: hud
    required property HudModel model
    readonly property real canvasScale: model.canvasScale(width, height)

    property Component weatherParticles: null // behind everything, the whole canvas
    property Component riderTags: null        // name tags of online riders, with the cards
    property Component earthCard: null        // left column on a Real Life route
    property Component onlineCard: null       // right column, under the elevation card
    property Component milestoneToast: null   // right column, when no lap toast shows
    property Component missionCard: null      // right column, last
    property Component riderCard: null        // bottom row, trailing, 280 wide
    property Component desktopLauncher: null  // control strip, third
    property Component bikeSoundButton: null  // control strip, fourth
    property Component coachCard: null        // left edge at mid-height while riding
    property Component trafficPrompt: null    // bottom trailing corner
    property Component speedBreakdown: null   // popover of the speed readout, under the stats
    property Component liveMap: null          // a Real Life route's map, the whole canvas
    property Component mapCredits: null       // a Real Life route's credits, bottom centre

    // Where the cards along the top of the display lie (its left, centre and right columns), as
    // rectangles in the display's parent: what a banner over the display keeps clear of. A
    // binding to it follows the columns as their cards come, go and change size, and the scale;
    // bind it to a property of your own, not to an item's x, y, width or height (RideOverlay's
    // problem banner says why).
    function topColumns() {
        const columns = [];
        const s = canvas.scale;
        for (const column of [leftColumn, centerColumn, rightColumn]) {
            if (cardRows.visible && column.width > 0 && column.height > 0)
                columns.push(Qt.rect(hud.x + (cardRows.x + column.x) * s, hud.y + (cardRows.y + column.y) * s,
                                     column.width * s, column.height * s));
        }
        return columns;
    }

    signal shift(int steps)
    signal skipInterval()
    signal openSetup()
    signal openDevices()
    signal togglePause()
    signal cycleCamera()
    signal finishRide()
    signal showHud()

    Item {
        id: canvas
        width: hud.width / hud.canvasScale
        height: hud.height / hud.canvasScale
        transformOrigin: Item.TopLeft
        scale: hud.canvasScale

        Slot {
            objectName: "weatherSlot"
            anchors.fill: parent
            sourceComponent: hud.weatherParticles
        }

        // Card rows.
        Item {
            id: cardRows
            objectName: "cardRows"
            visible: !hud.model.minimal
            anchors { fill: parent; margins: 24 }

            Slot {
                objectName: "riderTagsSlot"
                anchors { fill: parent; margins: -24 }
                active: hud.model.showRiderTags
                sourceComponent: hud.riderTags
            }

            // Left column.
            Column {
                id: leftColumn
                objectName: "leftColumn"
                anchors { left: parent.left; top: parent.top }
                spacing: 10
                PowerPanel { objectName: "powerCard"; model: hud.model }
                SprintHUD { objectName: "sprintCard"; model: hud.model; visible: hud.model.showSprint && hud.model.sprintState !== HudModel.Empty }
                Slot { objectName: "earthSlot"; active: hud.model.onRoute; sourceComponent: hud.earthCard }
            }
            // Centre column.
            Column {
                id: centerColumn
                objectName: "centerColumn"
                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top }
                spacing: 8
                RideStats { id: rideStats; objectName: "rideStats"; model: hud.model }
                Ui.BoundLoader {
                    // Re-created when a block becomes current, so its scale starts at All.
                    objectName: "workoutSlot"
                    active: hud.model.hasBlock
                    visible: item !== null // an emptied loader keeps its last size
                    sourceComponent: WorkoutPanel {
                        objectName: "workoutPanel"
                        model: hud.model
                        onSkip: hud.skipInterval()
                    }
                }
            }
            // The speed readout's popover, over the cards below it.
            Slot {
                objectName: "speedBreakdownSlot"
                z: 1
                active: rideStats.showSpeed
                anchors { horizontalCenter: centerColumn.horizontalCenter; top: centerColumn.top; topMargin: rideStats.height + 8 }
                sourceComponent: hud.speedBreakdown
            }
            // Right column.
            Column {
                id: rightColumn
                objectName: "rightColumn"
                anchors { right: parent.right; top: parent.top }
                spacing: 10
                ElevationCard { objectName: "elevationCard"; model: hud.model }
                Slot { objectName: "onlineSlot"; active: hud.model.showOnlineCard; sourceComponent: hud.onlineCard }
                Ui.PanelCard {
                    objectName: "lapToast"
                    visible: hud.model.hasLapToast
                    radius: 15
                    width: 262
                    height: visible ? lapRow.implicitHeight + 26 : 0
                    RowLayout {
                        id: lapRow
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 13 }
                        Ui.Symbol { name: "flag.checkered"; color: Ui.Palette.mint }
                        Ui.PlainText { text: hud.model.lapTitle; font.bold: true }
                        Item { Layout.fillWidth: true }
                        Ui.PlainText { text: hud.model.lapTime; font.family: Ui.Fonts.rounded; font.pixelSize: 16; font.bold: true }
                    }
                }
                Slot { objectName: "milestoneSlot"; active: !hud.model.hasLapToast; sourceComponent: hud.milestoneToast }
                Slot { objectName: "missionSlot"; sourceComponent: hud.missionCard }
            }

            // Bottom row.
            Item {
                anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
                height: Math.max(gear.height, strip.height)
                Item {
                    width: 280
                    height: gear.height
                    anchors { left: parent.left; bottom: parent.bottom }
                    GearPanel { id: gear; objectName: "gearPanel"; model: hud.model; onShift: (steps) => hud.shift(steps) }
                }
                Item {
                    width: 280
                    height: riderSlot.height
                    anchors { right: parent.right; bottom: parent.bottom }
                    Slot { id: riderSlot; objectName: "riderSlot"; anchors.right: parent.right; sourceComponent: hud.riderCard }
                }
                Ui.PanelCard {
                    id: strip
                    objectName: "controlStrip"
                    radius: 18
                    anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom }
                    width: controls.implicitWidth + 16
                    height: controls.implicitHeight + 16
                    Row {
                        id: controls
                        objectName: "controls"
                        anchors.centerIn: parent
                        spacing: 6
                        Ui.Press {
                            objectName: "rideMenuButton"
                            text: HudText.rideMenu
                            symbol: "square.grid.2x2.fill"
                            accent: true
                            ToolTip.visible: hovered
                            ToolTip.text: HudText.rideMenuHelp
                            ToolTip.delay: 500
                            onClicked: hud.openSetup()
                        }
                        Ui.IconButton { objectName: "devicesButton"; icon: "antenna.radiowaves.left.and.right"; label: HudText.devicesHelp; onClicked: hud.openDevices() }
                        Slot { objectName: "desktopLauncherSlot"; sourceComponent: hud.desktopLauncher }
                        Slot { objectName: "bikeSoundSlot"; sourceComponent: hud.bikeSoundButton }
                        Ui.IconButton { objectName: "cameraButton"; icon: "camera.fill"; label: HudText.cameraHelp; onClicked: hud.cycleCamera() }
                        Ui.IconButton { objectName: "pauseButton"; icon: hud.model.pauseSymbol; label: HudText.pauseHelp; onClicked: hud.togglePause() }
                        Ui.IconButton { objectName: "finishButton"; icon: "flag.checkered"; label: HudText.finishHelp; onClicked: hud.finishRide() }
                    }
                }
            }
        }

        // The coach's row: the cue card at the left edge at mid-height while the ride is live.
        Slot {
            objectName: "coachSlot"
            active: !hud.model.minimal && !hud.model.paused
            anchors { left: parent.left; leftMargin: 24; verticalCenter: parent.verticalCenter }
            sourceComponent: hud.coachCard
        }

        Slot {
            objectName: "trafficSlot"
            anchors { right: parent.right; rightMargin: 24; bottom: parent.bottom; bottomMargin: hud.model.trafficBottom }
            sourceComponent: hud.trafficPrompt
        }

        Slot {
            objectName: "liveMapSlot"
            anchors.fill: parent
            active: hud.model.onRoute
            sourceComponent: hud.liveMap
        }
        Slot {
            objectName: "creditsSlot"
            active: hud.model.onRoute && !hud.model.minimal
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 3 }
            sourceComponent: hud.mapCredits
        }

        // Minimal mode: only the Show HUD button at the bottom centre.
        Ui.PanelCard {
            objectName: "showHudButton"
            visible: hud.model.minimal
            radius: 12
            anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 22 }
            width: showRow.implicitWidth + 22
            height: showRow.implicitHeight + 22
            Accessible.role: Accessible.Button
            Accessible.name: HudText.showHud
            Row {
                id: showRow
                anchors.centerIn: parent
                spacing: 6
                Ui.Symbol { name: "eye"; anchors.verticalCenter: parent.verticalCenter }
                Ui.PlainText { text: HudText.showHud; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
            }
            MouseArea { anchors.fill: parent; onClicked: hud.showHud() }
        }

        // Paused card.
        Ui.PanelCard {
            objectName: "pausedCard"
            visible: hud.model.paused
            radius: 22
            anchors.centerIn: parent
            width: pausedColumn.implicitWidth + 48
            height: pausedColumn.implicitHeight + 48
            Column {
                id: pausedColumn
                anchors.centerIn: parent
                spacing: 14
                Ui.HeavyText {
                    objectName: "pausedTitle"
                    text: HudText.ridePaused
                    font.pixelSize: 27
                    anchors.horizontalCenter: parent.horizontalCenter
                }
                Row {
                    spacing: 8
                    anchors.horizontalCenter: parent.horizontalCenter
                    Ui.Press { objectName: "pausedMenuButton"; text: HudText.rideMenu; onClicked: hud.openSetup() }
                    Ui.Press { objectName: "resumeButton"; text: HudText.resume; accent: true; onClicked: hud.togglePause() }
                }
            }
        }
    }
}
