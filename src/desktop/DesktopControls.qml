pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Desktop

// The panel in which the rider arranges the floating HUD and, while desktop mode is on, controls
// the ride. Every layout change goes straight into `settings`; the page is its only own state.
Rectangle {
    id: controls
    required property DesktopSettings settings
    property bool running: false
    property bool paused: false
    property bool finished: false
    property bool preview: false
    property bool usesControl: false
    property string page: DesktopText.numbersTab
    signal close()
    signal switchMode()
    signal togglePause()
    signal finishRide()

    width: 414
    implicitWidth: 414
    implicitHeight: stack.implicitHeight + 34
    height: implicitHeight
    color: Ui.Palette.background

    component Tab: Item {
        id: tab
        property string label
        readonly property bool current: controls.page === label
        objectName: "tab:" + label
        Layout.fillWidth: true
        Layout.preferredHeight: 29
        Rectangle { anchors.fill: parent; radius: 8; color: tab.current ? Ui.Palette.tint(Ui.Palette.mint, 0.12) : "transparent" }
        Ui.PlainText { anchors.centerIn: parent; text: tab.label; font.pixelSize: 13; font.bold: true; color: tab.current ? Ui.Palette.mint : Ui.Palette.muted }
        MouseArea { anchors.fill: parent; onClicked: controls.page = tab.label }
    }

    component CheckList: GridLayout {
        id: list
        property var items
        columns: 2
        rowSpacing: 4
        columnSpacing: 4
        width: parent ? parent.width : 0
        Repeater {
            model: list.items
            Item {
                id: row
                required property int item
                required property string key
                required property string title
                required property bool shown
                objectName: "item:" + key
                Layout.fillWidth: true
                Layout.preferredWidth: 10
                Layout.preferredHeight: 28
                Accessible.role: Accessible.CheckBox
                Accessible.name: title
                Accessible.description: shown ? "Shown" : "Hidden"
                Rectangle { anchors.fill: parent; radius: 7; color: Ui.Palette.tint(Ui.Palette.light, row.shown ? 0.055 : 0) }
                Row {
                    anchors { left: parent.left; leftMargin: 7; verticalCenter: parent.verticalCenter }
                    spacing: 8
                    Ui.Symbol { name: row.shown ? "checkmark.square.fill" : "square"; size: 16; color: row.shown ? Ui.Palette.mint : Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { text: row.title; font.pixelSize: 13; font.weight: Font.DemiBold; color: row.shown ? Ui.Palette.light : Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea { anchors.fill: parent; onClicked: controls.settings.toggle(row.item) }
            }
        }
    }

    component LevelRow: RowLayout {
        id: level
        property string label
        property real from
        property real to
        property real value
        property string valueText
        signal moved(real value)
        Layout.fillWidth: true
        Ui.PlainText { text: level.label; font.pixelSize: 13; font.weight: Font.DemiBold; Layout.preferredWidth: 90 }
        Slider {
            objectName: "slider:" + level.label
            Layout.fillWidth: true
            from: level.from
            to: level.to
            stepSize: 0.05
            snapMode: Slider.SnapAlways
            value: level.value
            palette.highlight: Ui.Palette.mint
            palette.dark: Ui.Palette.mint
            onMoved: level.moved(Math.round(value * 20) / 20)
        }
        Ui.PlainText { text: level.valueText; font.family: Ui.Fonts.rounded; font.pixelSize: 13; font.bold: true; horizontalAlignment: Text.AlignHCenter; Layout.preferredWidth: 45 }
    }

    ColumnLayout {
        id: stack
        x: 17
        y: 17
        width: 380
        spacing: 13

        // Header.
        RowLayout {
            spacing: 10
            Layout.fillWidth: true
            Ui.Symbol { name: "rectangle.on.rectangle"; size: 22; font.bold: true; color: Ui.Palette.mint }
            Ui.HeavyText { text: DesktopText.controlsTitle; font.pixelSize: 20 }
            Item { Layout.fillWidth: true }
            Ui.IconButton { objectName: "closeControls"; icon: "xmark"; label: DesktopText.closeControls; size: 29; onClicked: controls.close() }
        }

        // Preset picker.
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Repeater {
                model: controls.settings.presetCards
                Ui.SelectableCard {
                    id: presetCard
                    required property int preset
                    required property string key
                    required property string title
                    objectName: "preset:" + key
                    selected: controls.settings.preset === preset
                    Layout.fillWidth: true
                    Layout.preferredWidth: 10
                    Layout.preferredHeight: 37
                    Ui.PlainText { anchors.centerIn: parent; text: presetCard.title; font.pixelSize: 14; font.bold: true }
                    MouseArea { anchors.fill: parent; onClicked: controls.settings.setPreset(presetCard.preset) }
                }
            }
        }

        // Page tabs.
        RowLayout {
            spacing: 5
            Layout.fillWidth: true
            Tab { label: DesktopText.numbersTab }
            Tab { label: DesktopText.graphsTab }
            Tab { label: DesktopText.layoutTab }
        }

        // Page area: always 254 high.
        Item {
            objectName: "pageArea"
            Layout.fillWidth: true
            Layout.preferredHeight: 254
            CheckList {
                visible: controls.page === DesktopText.numbersTab
                items: controls.settings.numberChecklist
            }
            Column {
                visible: controls.page === DesktopText.graphsTab
                width: parent.width
                spacing: 15
                CheckList { items: controls.settings.graphChecklist }
                Rectangle { width: parent.width; height: 1; color: Ui.Palette.line }
                Ui.PlainText { width: parent.width; text: DesktopText.tracesNote; color: Ui.Palette.muted; font.pixelSize: 13; lineHeight: 1.15; wrapMode: Text.WordWrap }
                Ui.PlainText { width: parent.width; text: DesktopText.hintsNote; color: Ui.Palette.muted; font.pixelSize: 13; lineHeight: 1.15; wrapMode: Text.WordWrap }
            }
            ColumnLayout {
                visible: controls.page === DesktopText.layoutTab
                width: parent.width
                spacing: 12
                Ui.PlainText { text: DesktopText.mainStatsPosition; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1; color: Ui.Palette.muted }
                RowLayout {
                    spacing: 6
                    Layout.fillWidth: true
                    Repeater {
                        model: controls.settings.cornerCards
                        Ui.SelectableCard {
                            id: cornerCard
                            required property int corner
                            required property string key
                            required property string title
                            required property string symbol
                            objectName: "corner:" + key
                            selected: controls.settings.corner === corner
                            Layout.fillWidth: true
                            Layout.preferredWidth: 10
                            Layout.preferredHeight: 50
                            Column {
                                anchors.centerIn: parent
                                spacing: 5
                                Ui.Symbol { anchors.horizontalCenter: parent.horizontalCenter; name: cornerCard.symbol; size: 15; font.weight: Font.Black }
                                Ui.PlainText { anchors.horizontalCenter: parent.horizontalCenter; text: cornerCard.title; font.pixelSize: 11; font.bold: true }
                            }
                            MouseArea { anchors.fill: parent; onClicked: controls.settings.setCorner(cornerCard.corner) }
                        }
                    }
                }
                LevelRow {
                    label: DesktopText.sizeLabel; from: 0.7; to: 1.6
                    value: controls.settings.scale; valueText: controls.settings.scaleText
                    onMoved: (v) => controls.settings.scale = v
                }
                LevelRow {
                    label: DesktopText.backgroundLabel; from: 0.25; to: 1.0
                    value: controls.settings.opacity; valueText: controls.settings.opacityText
                    onMoved: (v) => controls.settings.opacity = v
                }
                RowLayout {
                    Layout.fillWidth: true
                    Ui.PlainText { text: DesktopText.displayLabel; font.pixelSize: 13; font.weight: Font.DemiBold; Layout.preferredWidth: 90 }
                    Ui.ChoiceBox {
                        id: displayBox
                        objectName: "displayPicker"
                        Layout.fillWidth: true
                        property var choices: controls.settings.displayChoices()
                        model: choices.map((c) => c.title)
                        currentIndex: Math.max(0, choices.findIndex((c) => c.id === controls.settings.displayID))
                        onActivated: (i) => controls.settings.setDisplay(choices[i].id)
                        onPressedChanged: if (pressed) choices = controls.settings.displayChoices()
                    }
                }
                Ui.PlainText { Layout.fillWidth: true; text: DesktopText.layoutNote; font.pixelSize: 12; color: Ui.Palette.muted; wrapMode: Text.WordWrap }
            }
        }

        // Footer.
        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Ui.PlainText {
                objectName: "footerText"
                text: controls.page === DesktopText.layoutTab ? DesktopText.layoutFooter : controls.settings.countText
                font.pixelSize: 12; font.weight: Font.Medium; color: Ui.Palette.muted
            }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "resetButton"
                small: true
                text: controls.page === DesktopText.layoutTab ? DesktopText.resetLayout : controls.settings.resetItemsTitle
                onClicked: controls.page === DesktopText.layoutTab ? controls.settings.resetLayout() : controls.settings.resetItems()
            }
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }

        // Ride controls in the panel item's popover.
        ColumnLayout {
            visible: controls.running
            Layout.fillWidth: true
            spacing: 8
            RowLayout {
                visible: !controls.finished
                spacing: 8
                Ui.Press { objectName: "pauseButton"; small: true; text: controls.paused ? DesktopText.resume : DesktopText.pause; onClicked: controls.togglePause() }
                Ui.Press {
                    objectName: "endRideButton"
                    visible: !controls.preview
                    small: true
                    accent: true
                    symbol: "stop.fill"
                    text: (controls.usesControl ? DesktopText.endAndRelease : DesktopText.finishDemo) + (controls.settings.endShortcut ? DesktopText.endKeySign : "")
                    onClicked: controls.finishRide()
                }
                Item { Layout.fillWidth: true }
            }
            Ui.Press {
                id: backButton
                objectName: "backButton"
                Layout.fillWidth: true
                symbol: "macwindow"
                text: controls.finished ? DesktopText.showResults : DesktopText.backToApp
                onClicked: controls.switchMode()
                Ui.PlainText {
                    visible: controls.settings.returnShortcut
                    anchors { right: parent.right; rightMargin: 17; verticalCenter: parent.verticalCenter }
                    text: DesktopText.returnKeySign
                    color: Ui.Palette.muted
                    font.pixelSize: 15
                }
            }
        }

        // Before desktop mode: the explanation and the button that starts it.
        ColumnLayout {
            visible: !controls.running
            Layout.fillWidth: true
            spacing: 13
            RowLayout {
                spacing: 9
                Layout.fillWidth: true
                Ui.Symbol { name: "bicycle"; size: 22; color: Ui.Palette.mint; Layout.alignment: Qt.AlignTop }
                Ui.PlainText { Layout.fillWidth: true; text: DesktopText.clicksPassThrough; font.pixelSize: 13; font.weight: Font.Medium; color: Ui.Palette.muted; lineHeight: 1.15; wrapMode: Text.WordWrap }
            }
            Ui.Press {
                objectName: "showOverDesktop"
                Layout.fillWidth: true
                accent: true
                symbol: "rectangle.on.rectangle"
                text: DesktopText.showOverDesktop
                onClicked: controls.switchMode()
            }
        }
    }
}
