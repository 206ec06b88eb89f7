pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// The garage: header with the section tabs, the studio preview beside the editor column, and
// the save bar. Every rule and text comes from the Garage object; the live 3D view is the
// host's, given through `scene` (without one the preview area stays dark).
Ui.PanelCard {
    id: screen
    required property Garage garage
    property Component scene: null
    // The freehub audition of the group "Hubs", filled in by the application.
    property Component hubAudition: null
    radius: 26

    component Chip: Rectangle {
        id: chipBase
        property alias text: label.text
        property string symbol: ""
        implicitWidth: row.implicitWidth + 24
        implicitHeight: row.implicitHeight + 16
        radius: height / 2
        color: Ui.Palette.tint(Ui.Palette.background, 0.72)
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 5
            Ui.Symbol { name: chipBase.symbol; size: 13; visible: name !== ""; anchors.verticalCenter: parent.verticalCenter }
            Ui.PlainText { id: label; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
        }
    }
    component ChipButton: Chip {
        id: chipButton
        property string help: ""
        signal clicked()
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: help
        TapHandler { onTapped: chipButton.clicked() }
        // Blocking, so that the drag surface's help gives way to the button's own.
        HoverHandler { id: chipHover; blocking: true }
        C.ToolTip.visible: chipHover.hovered && help !== ""
        C.ToolTip.text: help
        C.ToolTip.delay: 500
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 22
        spacing: 16

        // --- header
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Ui.IconButton {
                objectName: "backToCareer"
                icon: "chevron.left"; label: GarageText.back; size: 36
                onClicked: screen.garage.backToCareer()
            }
            ColumnLayout {
                spacing: 2
                Ui.HeavyText {
                    text: GarageText.title
                    font.pixelSize: 25
                }
                Ui.PlainText {
                    objectName: "riderLine"
                    text: screen.garage.riderLine
                    font.pixelSize: 12; font.weight: Font.Medium; color: Ui.Palette.muted
                    elide: Text.ElideRight; Layout.maximumWidth: 145
                }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                implicitWidth: tabs.implicitWidth + 8
                implicitHeight: tabs.implicitHeight + 8
                radius: 14
                color: Ui.Palette.tint(Ui.Palette.background, 0.7)
                Row {
                    id: tabs
                    anchors.centerIn: parent
                    spacing: 4
                    Repeater {
                        model: screen.garage.sectionTitles
                        delegate: Rectangle {
                            id: sectionTab
                            required property string modelData
                            required property int index
                            readonly property bool selected: screen.garage.section === index
                            objectName: "section_" + modelData
                            width: 105; height: 37; radius: 10
                            color: selected ? Ui.Palette.mint : "transparent"
                            Accessible.role: Accessible.PageTab
                            Accessible.name: modelData
                            Accessible.selected: selected
                            Row {
                                anchors.centerIn: parent
                                spacing: 6
                                Ui.Symbol {
                                    name: screen.garage.sectionSymbols[sectionTab.index]; size: 15
                                    color: sectionTab.selected ? Ui.Palette.background : Ui.Palette.muted
                                }
                                Ui.PlainText {
                                    text: sectionTab.modelData; font.pixelSize: 14; font.bold: true
                                    color: sectionTab.selected ? Ui.Palette.background : Ui.Palette.muted
                                }
                            }
                            TapHandler { onTapped: screen.garage.selectSection(sectionTab.index) }
                        }
                    }
                }
            }
            Ui.Press {
                id: looksButton
                objectName: "looksButton"
                text: GarageText.looks; symbol: "square.stack.3d.up"; small: true
                onClicked: screen.garage.toggleLooks()
                C.Popup {
                    objectName: "looksPopover"
                    y: looksButton.height + 6
                    x: looksButton.width - width
                    visible: screen.garage.showLooks
                    padding: 18
                    closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutsideParent
                    onClosed: screen.garage.showLooks = false
                    background: Ui.PanelCard { radius: 18 }
                    contentItem: LookShelf { model: screen.garage.lookShelf }
                }
            }
            Ui.IconButton {
                objectName: "closeGarage"
                icon: "xmark"; label: GarageText.close; size: 36
                onClicked: screen.garage.close()
            }
        }

        // --- working area
        Item {
            id: area
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property real editorWidth: Math.min(Math.max(0.43 * width, 406), 494)

            // The preview column.
            ColumnLayout {
                anchors { left: parent.left; top: parent.top; bottom: parent.bottom }
                width: area.width - area.editorWidth - 20
                spacing: 10

                Item {
                    id: previewArea
                    objectName: "previewArea"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    Rectangle { anchors.fill: parent; radius: 18; color: Ui.Palette.tint(Ui.Palette.background, 0.85) }
                    Ui.BoundLoader {
                        anchors.fill: parent
                        sourceComponent: screen.scene
                    }
                    Item {
                        objectName: "dragSurface"
                        anchors.fill: parent
                        Accessible.name: screen.garage.previewName
                        Accessible.description: GarageText.dragHelp
                        HoverHandler { id: dragHover }
                        C.ToolTip.visible: dragHover.hovered
                        C.ToolTip.text: GarageText.dragHelp
                        C.ToolTip.delay: 500
                        DragHandler {
                            target: null
                            dragThreshold: 0
                            onTranslationChanged: screen.garage.dragMoved(translation.x, translation.y)
                            onActiveChanged: if (!active) screen.garage.dragEnded(translation.x, translation.y)
                        }
                    }
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 14
                        RowLayout {
                            Chip { objectName: "studioChip"; text: screen.garage.studioTitle; symbol: "cube" }
                            Item { Layout.fillWidth: true }
                            ChipButton {
                                objectName: "riderButton"
                                visible: screen.garage.section === 2
                                text: screen.garage.riderButtonText; symbol: screen.garage.riderButtonSymbol
                                onClicked: screen.garage.toggleShowRider()
                            }
                            ChipButton {
                                objectName: "flipButton"
                                visible: screen.garage.section !== 2
                                text: GarageText.flip; symbol: "arrow.triangle.2.circlepath"
                                onClicked: screen.garage.flip()
                            }
                        }
                        Item { Layout.fillHeight: true }
                        RowLayout {
                            Ui.IconButton {
                                objectName: "rotateLeft"
                                icon: "arrow.uturn.left"; label: GarageText.rotateLeft; size: 34
                                onClicked: screen.garage.rotateLeft()
                            }
                            Item { Layout.fillWidth: true }
                            Chip {
                                objectName: "coastingChip"
                                visible: screen.garage.coasting
                                text: screen.garage.coastingText; symbol: "waveform"
                            }
                            ChipButton {
                                objectName: "pedalButton"
                                visible: !screen.garage.coasting
                                text: screen.garage.pedalText; symbol: screen.garage.pedalSymbol
                                help: GarageText.pedalHelp
                                onClicked: screen.garage.togglePlaying()
                            }
                            ChipButton {
                                id: cadenceButton
                                objectName: "cadenceButton"
                                visible: !screen.garage.coasting
                                text: screen.garage.rpmTitle; symbol: "gauge.with.needle"
                                help: GarageText.cadenceHelp
                                onClicked: cadenceMenu.open()
                                C.Menu {
                                    id: cadenceMenu
                                    title: GarageText.cadence
                                    Repeater {
                                        model: screen.garage.cadenceTitles
                                        delegate: C.MenuItem {
                                            required property string modelData
                                            required property int index
                                            text: modelData
                                            onTriggered: screen.garage.rpm = 45 + 15 * index
                                        }
                                    }
                                }
                            }
                            Item { Layout.fillWidth: true }
                            Ui.IconButton {
                                objectName: "rotateRight"
                                icon: "arrow.uturn.right"; label: GarageText.rotateRight; size: 34
                                onClicked: screen.garage.rotateRight()
                            }
                        }
                    }
                }
                // The focus buttons share the row's width equally. Placed by bindings rather than a
                // layout, so that a new set of buttons (a section or group changed) stands in its
                // place in the very frame it appears, stills included.
                Item {
                    id: focusRow
                    objectName: "focusRow"
                    Layout.fillWidth: true
                    implicitHeight: 34
                    readonly property int count: focusChips.count
                    readonly property real cell: count > 0 ? (width - 6 * (count - 1)) / count : 0
                    Repeater {
                        id: focusChips
                        model: screen.garage.focusChoices
                        delegate: Ui.SelectableCard {
                            id: chip
                            required property string key
                            required property string title
                            required property bool chosen
                            required property int index
                            objectName: "focus_" + chip.key
                            selected: chip.chosen
                            x: index * (focusRow.cell + 6)
                            width: focusRow.cell
                            height: 34
                            Ui.PlainText {
                                anchors.centerIn: parent
                                text: chip.title
                                font.pixelSize: 13; font.weight: Font.DemiBold
                                color: chip.chosen ? Ui.Palette.light : Ui.Palette.muted
                            }
                            TapHandler { onTapped: screen.garage.focus = chip.key }
                        }
                    }
                }
            }

            // The editor column.
            ColumnLayout {
                anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                width: area.editorWidth
                spacing: 12
                GridLayout {
                    Layout.fillWidth: true
                    columns: screen.garage.groupColumns
                    columnSpacing: 5
                    rowSpacing: 5
                    Repeater {
                        model: screen.garage.groups
                        delegate: Ui.SelectableCard {
                            id: groupTab
                            required property string modelData
                            required property int index
                            readonly property bool current: screen.garage.group === modelData
                            objectName: "group_" + modelData
                            selected: current
                            Layout.fillWidth: true
                            Layout.minimumWidth: 10
                            Layout.preferredWidth: 10
                            implicitHeight: 33
                            Accessible.role: Accessible.Button
                            // The titles change with the groups: a tab of the groups before reads
                            // them once more as it goes.
                            Accessible.name: screen.garage.groupTitles[groupTab.index] ?? ""
                            Accessible.selected: current
                            Ui.PlainText {
                                anchors.fill: parent
                                anchors.margins: 4
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                text: screen.garage.groupTitles[groupTab.index] ?? ""
                                font.pixelSize: 13; font.weight: Font.DemiBold
                                fontSizeMode: Text.HorizontalFit; minimumPixelSize: 11
                                elide: Text.ElideRight
                                color: parent.current ? Ui.Palette.light : Ui.Palette.muted
                            }
                            TapHandler { onTapped: screen.garage.selectGroup(groupTab.modelData) }
                        }
                    }
                }
                BikeSelector {
                    visible: screen.garage.showFramePicker
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    kit: screen.garage.kit
                }
                C.ScrollView {
                    id: editors
                    objectName: "editorList"
                    visible: !screen.garage.showFramePicker
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    contentWidth: availableWidth
                    clip: true
                    ColumnLayout {
                        width: editors.availableWidth - 6
                        spacing: 0
                        StyleStrip {
                            visible: screen.garage.showStyleStrip
                            Layout.fillWidth: true
                            kit: screen.garage.kit
                        }
                        BodyEditor {
                            visible: screen.garage.showBody
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            Layout.bottomMargin: 12
                            draft: screen.garage.measurements
                        }
                        Ui.PlainText {
                            visible: screen.garage.driveNote !== ""
                            text: screen.garage.driveNote
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Layout.topMargin: 8
                            Layout.bottomMargin: 8
                            font.pixelSize: 12; color: Ui.Palette.muted
                        }
                        Ui.BoundLoader {
                            objectName: "hubAuditionSlot"
                            active: screen.garage.showHubs && screen.hubAudition !== null
                            visible: active
                            sourceComponent: screen.hubAudition
                            Layout.fillWidth: true
                            Layout.bottomMargin: 5
                        }
                        Repeater {
                            model: screen.garage.fieldKeys
                            delegate: ColumnLayout {
                                id: fieldRow
                                required property string modelData
                                Layout.fillWidth: true
                                spacing: 0
                                DesignRow {
                                    objectName: "row_" + fieldRow.modelData
                                    Layout.fillWidth: true
                                    kit: screen.garage.kit
                                    key: fieldRow.modelData
                                    onOpenLogo: (value) => logoSheet.edit(fieldRow.modelData, value)
                                }
                                Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line; opacity: 0.6 }
                            }
                        }
                        Ui.PlainText {
                            visible: screen.garage.showOriginalsNote
                            text: GarageText.originals
                            wrapMode: Text.Wrap
                            Layout.fillWidth: true
                            Layout.topMargin: 12
                            font.pixelSize: 12; color: Ui.Palette.muted
                        }
                    }
                }
            }
        }

        // --- save bar
        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Item {
                id: agentButton
                objectName: "agentButton"
                implicitWidth: agentRow.implicitWidth
                implicitHeight: 30
                Accessible.role: Accessible.Button
                Accessible.name: screen.garage.mcpText
                Row {
                    id: agentRow
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5
                    Ui.Symbol { name: "terminal"; size: 14; color: screen.garage.available ? Ui.Palette.mint : Ui.Palette.muted }
                    Ui.PlainText {
                        text: screen.garage.mcpText
                        font.pixelSize: 13; font.weight: Font.DemiBold
                        color: screen.garage.available ? Ui.Palette.mint : Ui.Palette.muted
                    }
                }
                TapHandler { onTapped: screen.garage.toggleHelp() }
                C.Popup {
                    objectName: "helpPopover"
                    y: -height - 8
                    visible: screen.garage.showHelp
                    width: 305
                    padding: 18
                    closePolicy: C.Popup.CloseOnEscape | C.Popup.CloseOnPressOutsideParent
                    onClosed: screen.garage.showHelp = false
                    background: Ui.PanelCard { radius: 18 }
                    contentItem: ColumnLayout {
                        spacing: 10
                        Ui.PlainText { text: GarageText.helpTitle; font.pixelSize: 17; font.bold: true }
                        Ui.PlainText { text: screen.garage.helpText; wrapMode: Text.Wrap; Layout.fillWidth: true; font.pixelSize: 13 }
                        Ui.PlainText {
                            text: GarageText.helpExample; wrapMode: Text.Wrap; Layout.fillWidth: true
                            font.pixelSize: 13; color: Ui.Palette.muted
                        }
                    }
                }
            }
            Rectangle { implicitWidth: 1; implicitHeight: 20; color: Ui.Palette.line }
            Row {
                spacing: 4
                Ui.Toggle {
                    id: share
                    objectName: "shareSwitch"
                    anchors.verticalCenter: parent.verticalCenter
                    small: true
                    padding: 0
                    checked: screen.garage.shareDesign
                    onToggled: { screen.garage.shareDesign = checked; checked = Qt.binding(() => screen.garage.shareDesign) }
                    Accessible.name: GarageText.share
                    C.ToolTip.text: GarageText.shareHelp
                    C.ToolTip.visible: hovered
                }
                Ui.PlainText {
                    anchors.verticalCenter: parent.verticalCenter
                    text: GarageText.share; font.pixelSize: 12
                }
            }
            Item { Layout.fillWidth: true }
            Row {
                objectName: "status"
                spacing: 5
                readonly property color tone: screen.garage.status === Garage.LevelRequired
                                              || screen.garage.status === Garage.CheckBody ? Ui.Palette.gold
                                              : screen.garage.status === Garage.Unsaved ? Ui.Palette.muted : Ui.Palette.mint
                Ui.Symbol {
                    name: screen.garage.status === Garage.LevelRequired ? "lock.fill" : "checkmark.circle.fill"
                    visible: screen.garage.showsStatusSymbol
                    size: 14; color: parent.tone
                    anchors.verticalCenter: parent.verticalCenter
                }
                Ui.PlainText {
                    objectName: "statusText"
                    text: screen.garage.statusText
                    font.pixelSize: 13; font.weight: Font.DemiBold; color: parent.tone
                    Accessible.role: screen.garage.status === Garage.CheckBody ? Accessible.Button : Accessible.StaticText
                    TapHandler {
                        enabled: screen.garage.status === Garage.CheckBody
                        onTapped: screen.garage.checkBody()
                    }
                }
            }
            Ui.IconButton {
                objectName: "undoButton"
                icon: "arrow.uturn.backward"; label: GarageText.undo; size: 34
                enabled: screen.garage.canUndo
                opacity: enabled ? 1 : 0.4
                onClicked: screen.garage.undoEdit()
            }
            Ui.IconButton {
                objectName: "redoButton"
                icon: "arrow.uturn.forward"; label: GarageText.redo; size: 34
                enabled: screen.garage.canRedo
                opacity: enabled ? 1 : 0.4
                onClicked: screen.garage.redoEdit()
            }
            Ui.Press {
                id: resetButton
                objectName: "resetMenuButton"
                text: GarageText.reset; small: true
                onClicked: resetMenu.open()
                C.Menu {
                    id: resetMenu
                    y: -height
                    C.MenuItem {
                        objectName: "revertItem"
                        text: GarageText.revert
                        enabled: screen.garage.canRevert
                        onTriggered: screen.garage.revertToEquipped()
                    }
                    C.MenuItem {
                        objectName: "resetSectionItem"
                        text: screen.garage.resetSectionTitle
                        onTriggered: screen.garage.resetSection()
                    }
                    C.MenuItem {
                        objectName: "factoryItem"
                        text: GarageText.factory
                        onTriggered: screen.garage.factoryDefaults()
                    }
                }
            }
            Ui.Press {
                objectName: "saveButton"
                text: screen.garage.saveTitle
                accent: true
                enabled: screen.garage.canSave
                onClicked: screen.garage.save()
            }
        }
    }

    // The logo studio of a logo field, as a sheet over the whole window: a fresh studio on the
    // field's logo each time; "Use logo" / "Remove logo" write the text into the field. It holds
    // the keyboard while open; Escape closes it as Cancel does.
    C.Popup {
        id: logoSheet
        objectName: "logoSheet"
        property string key
        function edit(key, value) {
            logoSheet.key = key;
            logoStudio.open(value, screen.garage.kit);
            open();
        }
        parent: screen.Window.contentItem
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 0
        closePolicy: C.Popup.CloseOnEscape
        background: Ui.PanelCard { radius: 18 }
        contentItem: BadgeEditor { model: logoStudio }
        BadgeStudioModel {
            id: logoStudio
            onApplied: (text) => screen.garage.kit.setValue(logoSheet.key, text)
            onDismissRequested: logoSheet.close()
        }
    }
}
