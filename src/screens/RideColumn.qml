pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The ride setup screen's left column: the mode header with the two course chips, the mode
// buttons and the panel of the chosen mode.
ColumnLayout {
    id: column
    required property SetupModel setup
    spacing: 14

    // Mode header.
    RowLayout {
        Layout.fillWidth: true
        Caption { objectName: "modeCaption"; text: SetupText.modeCaption }
        Item { Layout.fillWidth: true }
        Chip {
            objectName: "realLifeChip"
            padding: 9
            help: SetupText.realLifeHelp
            selected: column.setup.onRoute
            enabled: column.setup.courseEnabled
            onClicked: column.setup.openScreen(SetupModel.RealLife)
            Row {
                spacing: 5
                Ui.Symbol { name: "map.fill"; size: 14; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                Ui.PlainText { text: column.setup.sheetTitle(SetupModel.RealLife); font.pixelSize: 13; font.bold: true; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
            }
        }
        Chip {
            id: worldChip
            objectName: "worldChip"
            help: SetupText.worldHelp
            enabled: column.setup.courseEnabled
            onClicked: column.setup.openScreen(SetupModel.Worlds)
            // Its natural width when the header has room; narrower (its text shrinking, then
            // cut) when the course's line would reach past the column.
            implicitWidth: 2 * padding + globe.width + chipText.implicitWidth + chevron.width + 2 * 6
            Layout.fillWidth: true
            Layout.maximumWidth: implicitWidth
            // Laid out by anchors, so that the text's width and the chevron follow the chip's
            // width in the same pass.
            Item {
                width: worldChip.width - 2 * worldChip.padding
                height: chipText.height
                Ui.Symbol { id: globe; name: "globe.americas.fill"; size: 14; color: column.setup.worldColor; anchors.verticalCenter: parent.verticalCenter }
                Ui.PlainText {
                    id: chipText
                    objectName: "worldChipText"
                    anchors { left: globe.right; leftMargin: 6 }
                    text: column.setup.worldChipText
                    width: Math.min(implicitWidth, parent.width - globe.width - chevron.width - 2 * 6)
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: 11
                    elide: Text.ElideRight
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                Ui.Symbol {
                    id: chevron
                    name: "chevron.down"; size: 12; color: Ui.Palette.muted
                    anchors { left: chipText.right; leftMargin: 6; verticalCenter: parent.verticalCenter }
                }
            }
        }
    }

    // Mode buttons.
    RowLayout {
        Layout.fillWidth: true
        spacing: 6
        Repeater {
            model: column.setup.modes
            delegate: Ui.SelectableCard {
                id: modeButton
                required property string modelData
                objectName: "mode " + modelData
                selected: column.setup.mode === modelData
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                Layout.preferredHeight: 43
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Ui.PlainText { anchors.centerIn: parent; text: modeButton.modelData; font.pixelSize: 13; font.bold: true }
                MouseArea { anchors.fill: parent; onClicked: column.setup.mode = modeButton.modelData }
            }
        }
    }

    // The chosen mode's panel.
    Ui.BoundLoader {
        objectName: "modePanel"
        Layout.fillWidth: true
        Layout.fillHeight: column.setup.modePanel === SetupModel.WorkoutList
        Layout.preferredHeight: item ? (item as Item).implicitHeight : 0
        sourceComponent: [freeRideCard, earthSettings, workoutList, testCard][column.setup.modePanel]
    }
    Item { Layout.fillHeight: column.setup.modePanel !== SetupModel.WorkoutList }

    Component {
        id: freeRideCard
        Ui.SelectableCard {
            objectName: "freeRideCard"
            implicitHeight: freeColumn.implicitHeight + 36
            ColumnLayout {
                id: freeColumn
                anchors { fill: parent; margins: 18 }
                spacing: 13
                RowLayout {
                    Layout.fillWidth: true
                    Ui.HeavyText {
                        text: column.setup.worldTitle
                        font.pixelSize: 24
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    Ui.Press {
                        objectName: "worldsButton"
                        text: column.setup.sheetTitle(SetupModel.Worlds)
                        small: true
                        enabled: column.setup.courseEnabled
                        onClicked: column.setup.openScreen(SetupModel.Worlds)
                    }
                }
                CourseProfile {
                    setup: column.setup
                    Layout.fillWidth: true
                    Layout.preferredHeight: 74
                }
                Ui.PlainText {
                    text: SetupText.sprintNote
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize + 6
                    Layout.fillWidth: true
                }
                Rectangle { color: Ui.Palette.line; Layout.fillWidth: true; Layout.preferredHeight: 1 }
                RowLayout {
                    objectName: "ghostRow"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 23
                    spacing: 8
                    ToolTip.visible: ghostHover.hovered
                    ToolTip.text: SetupText.ghostHelp
                    ToolTip.delay: 500
                    HoverHandler { id: ghostHover }
                    Ui.Symbol { name: "person.2.fill"; size: 15; color: Ui.Palette.ghost }
                    Ui.PlainText { text: SetupText.lapGhost; font.bold: true }
                    Item { Layout.fillWidth: true }
                    Ui.PlainText {
                        objectName: "ghostText"
                        text: column.setup.ghostText
                        font.pixelSize: 13
                        font.weight: column.setup.hasGhost ? Font.DemiBold : Font.Medium
                        color: Ui.Palette.muted
                    }
                    Ui.Toggle {
                        objectName: "ghostSwitch"
                        visible: column.setup.hasGhost
                        checked: column.setup.showGhost
                        Accessible.name: SetupText.showLapGhost
                        onToggled: {
                            column.setup.showGhost = checked;
                            checked = Qt.binding(() => column.setup.showGhost);
                        }
                    }
                }
            }
        }
    }

    Component {
        id: earthSettings
        ScreenSlot {
            objectName: "earthSettings"
            implicitHeight: 220
            key: "EarthSettings"
            session: column.setup.game
            placeholder: SetupText.earthSettings
        }
    }

    Component {
        id: workoutList
        ColumnLayout {
            objectName: "workoutList"
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Caption { text: SetupText.intervals }
                Item { Layout.fillWidth: true }
                Ui.Press {
                    objectName: "newWorkoutButton"
                    text: BuilderText.newWorkout
                    small: true
                    onClicked: column.setup.showScreen(SetupModel.Workouts)
                }
            }
            ListView {
                id: workoutRows
                // Rows only as they come into view (ARCHITECTURE.md, item views).
                cacheBuffer: 0
                objectName: "workoutRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 7
                model: column.setup.workouts
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                delegate: Ui.SelectableCard {
                    id: workoutRow
                    required property int index
                    required property string name
                    required property string duration
                    required property list<Ui.graphBlock> blocks
                    required selected // the card's own flag, filled from the row
                    objectName: "workout " + name
                    width: ListView.view.width - 12
                    height: 56
                    RowLayout {
                        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                        Ui.BlockGraph {
                            blocks: workoutRow.blocks
                            ftp: column.setup.ftp
                            index: -1
                            blockElapsed: 0
                            Layout.preferredWidth: 94
                            Layout.preferredHeight: 33
                        }
                        Ui.PlainText {
                            text: workoutRow.name
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            elide: Text.ElideRight
                            Layout.fillWidth: true
                        }
                        Ui.PlainText {
                            text: workoutRow.duration
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 14
                            font.bold: true
                            color: Ui.Palette.muted
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: column.setup.selectWorkout(workoutRow.index) }
                }
            }
        }
    }

    Component {
        id: testCard
        Ui.SelectableCard {
            objectName: "testCard"
            implicitHeight: testColumn.implicitHeight + 32
            ColumnLayout {
                id: testColumn
                anchors { fill: parent; margins: 16 }
                spacing: 11
                RowLayout {
                    Layout.fillWidth: true
                    Ui.PlainText { objectName: "testTitle"; text: column.setup.testTitle; font.pixelSize: 20; font.bold: true }
                    Item { Layout.fillWidth: true }
                    Ui.PlainText { objectName: "testDuration"; text: column.setup.testDuration; color: Ui.Palette.mint }
                }
                Ui.BlockGraph {
                    blocks: column.setup.testBlocks
                    ftp: column.setup.ftp
                    index: -1
                    blockElapsed: 0
                    Layout.fillWidth: true
                    Layout.preferredHeight: 65
                }
                Ui.PlainText {
                    text: column.setup.testDescription
                    wrapMode: Text.WordWrap
                    lineHeightMode: Text.FixedHeight
                    lineHeight: font.pixelSize + 5
                    Layout.fillWidth: true
                }
                Ui.PlainText {
                    text: SetupText.testNote
                    font.pixelSize: 13
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
            }
        }
    }
}
