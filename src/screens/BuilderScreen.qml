pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The workout builder: header with name, Load menu, total time and save; the status line; the
// power editor; the interval table; and the repeat row. Everything it shows comes from `builder`.
Item {
    id: screen
    required property Builder builder

    Component.onCompleted: builder.captureBaseline()

    Connections {
        target: screen.builder
        function onScrollRequested(number) { rowList.positionViewAtIndex(number - 1, ListView.Contain) }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Ui.PanelField {
                objectName: "workoutName"
                Layout.fillWidth: true
                placeholderText: BuilderText.workoutName
                text: screen.builder.name
                onTextEdited: screen.builder.name = text
            }
            Ui.Press {
                objectName: "loadButton"
                text: BuilderText.load
                small: true
                Layout.preferredWidth: 94
                onClicked: loadMenu.open()
                Ui.Menu {
                    id: loadMenu
                    objectName: "loadMenu"
                    y: parent.height + 4
                    Ui.MenuItem {
                        text: BuilderText.newWorkout
                        onTriggered: screen.builder.newWorkout()
                    }
                    Ui.MenuSeparator { visible: screen.builder.savedNames.length > 0 }
                    Ui.MenuItem {
                        objectName: "savedTitle"
                        heading: true
                        visible: screen.builder.savedNames.length > 0
                        text: BuilderText.savedWorkouts
                    }
                    Repeater {
                        model: screen.builder.savedNames
                        Ui.MenuItem {
                            required property int index
                            required property string modelData
                            text: modelData
                            onTriggered: screen.builder.requestLoadSaved(index)
                        }
                    }
                    Ui.MenuSeparator {}
                    Ui.MenuItem { objectName: "presetTitle"; heading: true; text: BuilderText.startFromPreset }
                    Repeater {
                        model: screen.builder.presetNames
                        Ui.MenuItem {
                            required property int index
                            required property string modelData
                            objectName: "preset" + index
                            text: modelData
                            onTriggered: screen.builder.loadPreset(index)
                        }
                    }
                }
            }
            Text {
                text: screen.builder.totalText
                font.family: Ui.Fonts.rounded
                font.pixelSize: 18
                font.bold: true
                color: Ui.Palette.mint
            }
            Ui.Press {
                objectName: "saveButton"
                text: BuilderText.saveWorkout
                accent: true
                small: true
                enabled: screen.builder.valid
                onClicked: screen.builder.save()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Ui.PlainText {
                objectName: "statusText"
                text: screen.builder.statusText
                font.pixelSize: 13
                color: screen.builder.valid ? Ui.Palette.muted : Ui.Palette.caution
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
            Text {
                text: screen.builder.countText
                font.family: Ui.Fonts.rounded
                font.pixelSize: 13
                font.bold: true
                color: Ui.Palette.muted
            }
        }

        PowerEditor {
            objectName: "powerEditor"
            builder: screen.builder
            Layout.fillWidth: true
            Layout.preferredHeight: 110
        }

        RowLayout {
            spacing: 8
            Repeater {
                model: [[BuilderText.columnNumber, 32, Text.AlignHCenter], [BuilderText.columnInterval, 160, Text.AlignLeft],
                        [BuilderText.columnSeconds, 88, Text.AlignHCenter], [BuilderText.columnTarget, 168, Text.AlignHCenter],
                        [BuilderText.columnWatts, 65, Text.AlignHCenter]]
                Text {
                    required property var modelData
                    text: modelData[0]
                    Layout.preferredWidth: modelData[1]
                    horizontalAlignment: modelData[2]
                    font.family: Ui.Fonts.system
                    font.pixelSize: 11
                    font.weight: Font.Black
                    font.letterSpacing: 1
                    color: Ui.Palette.muted
                }
            }
            Item { Layout.fillWidth: true }
        }

        ListView {
            id: rowList
            // Rows only as they come into view (ARCHITECTURE.md, item views).
            cacheBuffer: 0
            objectName: "rowList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 5
            model: screen.builder.rows
            ScrollBar.vertical: ScrollBar {}
            delegate: RowLayout {
                id: row
                required property int index
                required property int number
                required property string name
                required property string seconds
                required property string percent
                required property bool absolute
                required property string wattsText
                required property bool valid
                required property bool selected
                width: ListView.view.width
                spacing: 8

                Ui.SelectableCard {
                    selected: row.selected
                    Layout.preferredWidth: 32
                    Layout.preferredHeight: 32
                    Text {
                        anchors.centerIn: parent
                        text: row.number
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 13
                        font.bold: true
                        color: row.selected ? Ui.Palette.light : Ui.Palette.muted
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: screen.builder.select(row.number)
                    }
                }
                Ui.PanelField {
                    objectName: "blockName" + row.number
                    Layout.preferredWidth: 160
                    placeholderText: BuilderText.name
                    text: row.name
                    onTextEdited: screen.builder.setIntervalName(row.index, text)
                }
                Ui.PanelField {
                    Layout.preferredWidth: 88
                    placeholderText: BuilderText.time
                    text: row.seconds
                    validator: IntValidator {}
                    onTextEdited: screen.builder.setIntervalSeconds(row.index, text)
                }
                Ui.PanelField {
                    objectName: "target" + row.number
                    Layout.preferredWidth: 70
                    placeholderText: BuilderText.target
                    text: row.percent
                    validator: IntValidator {}
                    onTextEdited: screen.builder.setIntervalPercentText(row.index, text)
                }
                Ui.ChoiceBox {
                    objectName: "unit" + row.number
                    Layout.preferredWidth: 90
                    model: [BuilderText.percentFTP, BuilderText.watts]
                    currentIndex: row.absolute ? 1 : 0
                    Accessible.name: BuilderText.units
                    onActivated: (i) => screen.builder.setIntervalAbsolute(row.index, i === 1)
                }
                Text {
                    objectName: "watts" + row.number
                    Layout.preferredWidth: 65
                    horizontalAlignment: Text.AlignHCenter
                    text: row.wattsText
                    font.family: Ui.Fonts.rounded
                    font.pixelSize: 14
                    font.bold: true
                    color: row.valid ? Ui.Palette.mint : Ui.Palette.caution
                }
                Item { Layout.fillWidth: true }
                Ui.IconButton {
                    icon: "chevron.up"; label: BuilderText.moveUp; size: 31
                    enabled: row.index > 0
                    opacity: enabled ? 1 : 0.38
                    onClicked: screen.builder.moveUp(row.index)
                }
                Ui.IconButton {
                    icon: "chevron.down"; label: BuilderText.moveDown; size: 31
                    enabled: row.index < screen.builder.count - 1
                    opacity: enabled ? 1 : 0.38
                    onClicked: screen.builder.moveDown(row.index)
                }
                Ui.IconButton {
                    icon: "plus.square.on.square"; label: BuilderText.duplicateInterval; size: 31
                    enabled: screen.builder.canAdd
                    opacity: enabled ? 1 : 0.38
                    onClicked: screen.builder.duplicate(row.index)
                }
                Ui.IconButton {
                    icon: "trash"; label: BuilderText.removeInterval; size: 31
                    enabled: screen.builder.canRemove
                    opacity: enabled ? 1 : 0.38
                    onClicked: screen.builder.remove(row.index)
                }
            }
        }

        RowLayout {
            spacing: 9
            Layout.fillWidth: true
            Ui.Press {
                objectName: "addButton"
                text: BuilderText.addInterval
                symbol: "plus"
                small: true
                enabled: screen.builder.canAdd
                onClicked: screen.builder.addInterval()
            }
            Item { Layout.fillWidth: true }
            Text { text: BuilderText.repeat; color: Ui.Palette.muted; font.pixelSize: 14 }
            Ui.ChoiceBox {
                objectName: "firstPicker"
                Layout.preferredWidth: 67
                model: screen.builder.pickerEntries
                displayText: "#" + screen.builder.first
                currentIndex: screen.builder.first - 1
                Accessible.name: BuilderText.firstInterval
                onActivated: (i) => screen.builder.pick(Builder.FirstEnd, i)
            }
            Text { text: BuilderText.to; color: Ui.Palette.muted; font.pixelSize: 14 }
            Ui.ChoiceBox {
                objectName: "lastPicker"
                Layout.preferredWidth: 67
                model: screen.builder.pickerEntries
                displayText: "#" + screen.builder.last
                currentIndex: screen.builder.last - 1
                Accessible.name: BuilderText.lastInterval
                onActivated: (i) => screen.builder.pick(Builder.LastEnd, i)
            }
            Ui.Stepper {
                objectName: "copies"
                Layout.preferredWidth: 93
                from: 1
                to: 99
                value: screen.builder.copies
                textFromValue: (v) => v + BuilderText.more
                onValueModified: screen.builder.copies = value
            }
            Ui.Press {
                objectName: "insertButton"
                text: screen.builder.insertSetText
                small: true
                enabled: screen.builder.canInsertSelectedSet
                onClicked: screen.builder.insertSelectedSet()
            }
        }
    }

    Ui.Confirmation {
        objectName: "discardDialog"
        shown: screen.builder.confirming
        title: BuilderText.discardTitle
        message: screen.builder.discardMessage
        cancelText: BuilderText.keepEditing
        cancelName: "keepEditing"
        confirmText: BuilderText.discardAndLoad
        confirmName: "discardAndLoad"
        onConfirmed: screen.builder.discardAndLoad()
        onCanceled: screen.builder.keepEditing()
    }
}
