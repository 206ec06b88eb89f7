pragma ComponentBehavior: Bound
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud as Hud
import Pedalmoor.Desktop

// The floating HUD: the chosen numbers and blocks in one corner, the extras along the opposite
// edge, scaled to fit the offered area, or only the finish card once the ride has finished.
// It takes no input.
Item {
    id: hud
    required property DesktopHudModel model
    // The in-ride cards' model; the graphs redraw from its ride.
    property Hud.HudModel source: null

    // Follows Size and the layout's design width at once, as well as the offered area.
    readonly property real e: model.scaleFor(model.preferredScale, model.designWidth, width, height)
    readonly property bool atTop: model.isTop
    readonly property bool atLeft: model.isLeft
    readonly property real fill: model.cardOpacity
    enabled: false

    component CardBlock: HudCard { fillOpacity: hud.fill }

    Item {
        id: area
        x: 18
        y: 18
        width: Math.max(hud.width - 36, 1)
        height: Math.max(hud.height - 36, 1)

        Item {
            id: frame
            objectName: "hudFrame"
            width: area.width / hud.e
            height: area.height / hud.e
            x: hud.atLeft ? 0 : area.width - width
            y: hud.atTop ? 0 : area.height - height
            scale: hud.e
            transformOrigin: hud.atTop ? (hud.atLeft ? Item.TopLeft : Item.TopRight)
                                     : (hud.atLeft ? Item.BottomLeft : Item.BottomRight)

            // Main column, at the corner's side.
            Column {
                id: mainColumn
                objectName: "mainColumn"
                visible: !hud.model.finished
                spacing: 8
                x: hud.atLeft ? 0 : frame.width - width
                y: hud.atTop ? 0 : frame.height - height

                DesktopNumbers {
                    objectName: "primaryNumbers"
                    visible: count > 0
                    tiles: hud.model.primaryTiles
                    fillOpacity: hud.fill
                    x: hud.atLeft ? 0 : mainColumn.width - width
                }
                CardBlock {
                    objectName: "intervalBar"
                    visible: hud.model.showInterval
                    width: 390
                    height: 43
                    x: hud.atLeft ? 0 : mainColumn.width - width
                    Row {
                        anchors { left: parent.left; leftMargin: 15; verticalCenter: parent.verticalCenter }
                        spacing: 10
                        Ui.Symbol { name: "timer"; color: Ui.Palette.mint; size: 17; anchors.verticalCenter: parent.verticalCenter }
                        Ui.PlainText {
                            text: hud.model.intervalName
                            font.pixelSize: 15
                            font.bold: true
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, 240)
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Ui.PlainText {
                        anchors { right: parent.right; rightMargin: 15; verticalCenter: parent.verticalCenter }
                        text: hud.model.intervalLeft
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 19
                        font.bold: true
                    }
                }
                CardBlock {
                    objectName: "traces"
                    visible: hud.model.showTraces
                    width: 390
                    height: 126
                    x: hud.atLeft ? 0 : mainColumn.width - width
                    DesktopTraces {
                        x: 15
                        y: 11
                        width: 360
                        height: 104
                        source: hud.source
                        power: hud.model.tracePower
                        heart: hud.model.traceHeart
                        cadence: hud.model.traceCadence
                    }
                }
                HudCard {
                    objectName: "notice"
                    visible: hud.model.notice !== ""
                    fillOpacity: Math.max(hud.fill, 0.9)
                    width: Math.min(noticeRow.implicitWidth + 22, 390)
                    height: noticeRow.implicitHeight + 22
                    x: hud.atLeft ? 0 : mainColumn.width - width
                    Row {
                        id: noticeRow
                        x: 11
                        y: 11
                        spacing: 6
                        Ui.Symbol {
                            name: hud.model.noticeIsProblem ? "exclamationmark.triangle.fill" : "info.circle.fill"
                            color: noticeText.color
                            size: 15
                        }
                        Ui.PlainText {
                            id: noticeText
                            text: hud.model.notice
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: hud.model.noticeIsProblem ? Ui.Palette.gold : Ui.Palette.light
                            wrapMode: Text.WordWrap
                            maximumLineCount: 3
                            elide: Text.ElideRight
                            width: Math.min(implicitWidth, 390 - 22 - 21)
                        }
                    }
                }
                HudCard {
                    objectName: "statusRow"
                    fillOpacity: Math.max(hud.fill, 0.75)
                    opacity: hud.model.statusShown ? 1 : 0
                    width: statusLabels.implicitWidth + 22
                    height: statusLabels.implicitHeight + 12
                    x: hud.atLeft ? 0 : mainColumn.width - width
                    Row {
                        id: statusLabels
                        x: 11
                        y: 6
                        spacing: 12
                        StatusLabel { objectName: "stateLabel"; label: hud.model.stateLabel }
                        StatusLabel { objectName: "endLabel"; label: hud.model.endLabel }
                    }
                }
                CardBlock {
                    objectName: "coachCue"
                    visible: hud.model.showCue
                    width: 390
                    height: cueColumn.implicitHeight + 24
                    x: hud.atLeft ? 0 : mainColumn.width - width
                    Column {
                        id: cueColumn
                        x: 12
                        y: 12
                        width: 390 - 24
                        spacing: 5
                        Row {
                            spacing: 5
                            Ui.Symbol { name: "waveform"; color: Ui.Palette.mint; size: 12 }
                            Ui.PlainText {
                                text: hud.model.cueAuthor
                                font.pixelSize: 11
                                font.weight: Font.Black
                                font.letterSpacing: 1
                                color: Ui.Palette.mint
                            }
                        }
                        Ui.PlainText {
                            objectName: "cueHint"
                            width: parent.width
                            text: hud.model.cueHint
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            wrapMode: Text.WordWrap
                            maximumLineCount: 5
                            elide: Text.ElideRight
                        }
                    }
                }
            }

            // Extras column, on the opposite side.
            Column {
                id: extrasColumn
                objectName: "extrasColumn"
                visible: !hud.model.finished
                spacing: 8
                x: hud.atLeft ? frame.width - width : 0
                y: hud.atTop ? 0 : frame.height - height

                DesktopNumbers {
                    objectName: "extraNumbers"
                    visible: count > 0
                    tiles: hud.model.extraTiles
                    fillOpacity: hud.fill
                    x: hud.atLeft ? extrasColumn.width - width : 0
                }
                CardBlock {
                    objectName: "workoutGraph"
                    visible: hud.model.showWorkout
                    width: 390
                    height: 126
                    x: hud.atLeft ? extrasColumn.width - width : 0
                    Column {
                        x: 15
                        y: 11
                        width: 360
                        height: 104
                        spacing: 4
                        Item {
                            width: parent.width
                            height: 21
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 7
                                Ui.PlainText { text: hud.model.workout.count; font.family: Ui.Fonts.rounded; font.pixelSize: 12; font.bold: true; color: Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
                                Ui.PlainText { text: hud.model.workout.name; font.pixelSize: 14; font.bold: true; elide: Text.ElideRight; width: Math.min(implicitWidth, 170); anchors.verticalCenter: parent.verticalCenter }
                            }
                            Row {
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                spacing: 7
                                Ui.PlainText {
                                    objectName: "workoutTarget"
                                    text: hud.model.workout.target
                                    color: Ui.Palette.accent
                                    font.family: hud.model.workout.open ? Ui.Fonts.system : Ui.Fonts.rounded
                                    font.pixelSize: hud.model.workout.open ? 11 : 17
                                    font.weight: hud.model.workout.open ? Font.Black : Font.Bold
                                    font.letterSpacing: hud.model.workout.open ? 1 : 0
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Ui.PlainText { text: hud.model.workout.blockLeft; font.family: Ui.Fonts.rounded; font.pixelSize: 17; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                            }
                        }
                        Hud.WorkoutGraph {
                            width: parent.width - (hud.model.workout.padGraph ? 11 : 0)
                            x: hud.model.workout.padGraph ? 11 : 0
                            height: 104 - 21 - 15 - 8
                            source: hud.source
                            scale: "All"
                        }
                        Item {
                            width: parent.width
                            height: 15
                            Row {
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 5
                                Ui.PlainText {
                                    text: hud.model.workout.hasNext ? Hud.HudText.next : Hud.HudText.finalInterval
                                    font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1; color: Ui.Palette.muted
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Ui.PlainText {
                                    visible: hud.model.workout.hasNext
                                    text: hud.model.workout.nextName
                                    font.pixelSize: 12; font.weight: Font.DemiBold
                                    elide: Text.ElideRight; width: Math.min(implicitWidth, 150)
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                                Ui.PlainText {
                                    visible: hud.model.workout.hasNext
                                    text: hud.model.workout.nextTarget
                                    color: hud.model.workout.nextOpen ? Ui.Palette.light : Ui.Palette.accent
                                    font.family: Ui.Fonts.rounded; font.pixelSize: 12; font.bold: true
                                    anchors.verticalCenter: parent.verticalCenter
                                }
                            }
                            Ui.PlainText {
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                text: hud.model.workout.workoutLeft
                                font.family: Ui.Fonts.rounded; font.pixelSize: 12; font.bold: true; color: Ui.Palette.muted
                            }
                        }
                    }
                }
                CardBlock {
                    objectName: "route"
                    visible: hud.model.showRoute
                    width: 390
                    height: 14 + 14 + 5 + 52 + 14
                    x: hud.atLeft ? extrasColumn.width - width : 0
                    Item {
                        x: 14
                        y: 14
                        width: 390 - 28
                        height: 14
                        Ui.PlainText { text: hud.model.routeTitle; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1; elide: Text.ElideRight; width: Math.min(implicitWidth, parent.width - progressText.implicitWidth - 8) }
                        Ui.PlainText { id: progressText; anchors.right: parent.right; text: hud.model.routeProgress; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1; color: Ui.Palette.mint }
                    }
                    Hud.ProfileGraph {
                        x: 14
                        y: 14 + 14 + 5
                        width: 390 - 28
                        height: 52
                        source: hud.source
                        marker: true
                    }
                }
                CardBlock {
                    objectName: "missionBlock"
                    visible: hud.model.showMission
                    width: 390
                    height: missionColumn.implicitHeight + 28
                    x: hud.atLeft ? extrasColumn.width - width : 0
                    Column {
                        id: missionColumn
                        x: 14
                        y: 14
                        width: 390 - 28
                        spacing: 7
                        Item {
                            width: parent.width
                            height: Math.max(missionName.implicitHeight, missionProgress.implicitHeight)
                            Row {
                                spacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Ui.Symbol { name: hud.model.mission.icon; size: 13; anchors.verticalCenter: parent.verticalCenter }
                                Ui.PlainText {
                                    id: missionName
                                    objectName: "missionName"
                                    text: hud.model.mission.name
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    width: Math.min(implicitWidth, missionColumn.width - missionProgress.implicitWidth - 30)
                                }
                            }
                            Ui.PlainText {
                                id: missionProgress
                                objectName: "missionProgress"
                                anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                text: hud.model.mission.progressText
                                font.family: Ui.Fonts.rounded
                                font.pixelSize: 14
                                font.bold: true
                            }
                        }
                        // The mission's progress bar: a faint track and a mint fill.
                        Rectangle {
                            width: parent.width
                            height: 7
                            radius: 3.5
                            color: Ui.Palette.tint(Ui.Palette.light, 0.13)
                            Rectangle {
                                objectName: "missionFill"
                                width: parent.width * Math.max(0, Math.min(1, hud.model.mission.fraction))
                                height: parent.height
                                radius: parent.radius
                                color: Ui.Palette.mint
                            }
                        }
                    }
                }
            }

            // The finished ride: only the finish card, in the corner.
            CardBlock {
                objectName: "finishCard"
                visible: hud.model.finished
                width: 350
                height: finishColumn.implicitHeight + 30
                x: hud.atLeft ? 0 : frame.width - width
                y: hud.atTop ? 0 : frame.height - height
                Column {
                    id: finishColumn
                    x: 15
                    y: 15
                    width: 350 - 30
                    spacing: 7
                    Row {
                        spacing: 6
                        Ui.Symbol { name: "flag.checkered"; size: 17; color: Ui.Palette.mint }
                        Ui.PlainText { objectName: "finishTitle"; text: hud.model.finishTitle; font.pixelSize: 16; font.bold: true; color: Ui.Palette.mint }
                    }
                    Ui.PlainText {
                        objectName: "finishLine"
                        text: hud.model.finishLine
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 19
                        font.bold: true
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 12
                        width: parent.width
                    }
                    Ui.PlainText {
                        visible: text !== ""
                        text: hud.model.finishRelease
                        font.pixelSize: 12
                        color: Ui.Palette.muted
                    }
                    Ui.PlainText {
                        visible: text !== ""
                        text: hud.model.finishProblem
                        color: Ui.Palette.gold
                        wrapMode: Text.WordWrap
                        maximumLineCount: 3
                        elide: Text.ElideRight
                        width: parent.width
                    }
                    Row {
                        spacing: 6
                        Ui.Symbol { name: "bicycle"; size: 13; color: Ui.Palette.muted }
                        Ui.PlainText { text: DesktopText.resultsPointer; font.pixelSize: 12; font.weight: Font.Medium; color: Ui.Palette.muted }
                    }
                }
            }
        }
    }

    component StatusLabel: Row {
        property desktopStatus label
        visible: label.shown
        spacing: 5
        Ui.Symbol { name: parent.label.icon ?? ""; size: 12; color: parent.label.color ?? Ui.Palette.light; anchors.verticalCenter: parent.verticalCenter }
        Ui.PlainText { text: parent.label.text ?? ""; font.pixelSize: 12; font.bold: true; color: parent.label.color ?? Ui.Palette.light; anchors.verticalCenter: parent.verticalCenter }
    }
}
