pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Dialogs as D
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// One design row: the field's label with its customised dot, the editor for the field's kind
// (swatches, colour dialog and hex entry; a choice menu with locks; a text entry; the logo
// button) and the reset button. Every edit goes to the draft through the model.
RowLayout {
    id: row
    required property KitDraftModel kit
    required property string key
    readonly property designRow r: rowModel.row
    property bool editHex: false
    property string hex: ""
    signal openLogo(string value)

    DesignRowModel {
        id: rowModel
        kit: row.kit
        key: row.key
    }

    spacing: 8
    Layout.minimumHeight: 57
    height: Math.max(57, implicitHeight)

    // Label column.
    Row {
        Layout.preferredWidth: 113
        spacing: 6
        Rectangle {
            objectName: "dot"
            width: 5; height: 5; radius: 2.5
            anchors.verticalCenter: parent.verticalCenter
            color: row.r.customised ? Ui.Palette.mint : Ui.Palette.line
        }
        Ui.PlainText {
            width: 102
            text: row.r.label
            font.pixelSize: 13
            font.weight: Font.DemiBold
            maximumLineCount: 1
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 11 // about 82 %
            elide: Text.ElideRight
            anchors.verticalCenter: parent.verticalCenter
        }
    }
    Item { Layout.fillWidth: true }

    Ui.BoundLoader {
        id: editor
        Layout.alignment: Qt.AlignVCenter
        sourceComponent: rowModel.kind === DesignRowModel.Color ? colourEditor
                       : rowModel.kind === DesignRowModel.Choice ? choiceEditor
                       : rowModel.kind === DesignRowModel.Text ? textEditor
                       : rowModel.kind === DesignRowModel.Logo ? logoEditor : null
    }

    // Reset.
    C.Button {
        objectName: "resetButton"
        Layout.preferredWidth: 20
        Layout.preferredHeight: 30
        enabled: row.r.customised
        opacity: enabled ? 1 : 0.3
        flat: true
        background: Item {}
        contentItem: Ui.Symbol { name: "arrow.counterclockwise"; size: 12; color: Ui.Palette.muted }
        Accessible.name: row.r.resetName
        C.ToolTip.visible: hovered
        C.ToolTip.text: row.r.resetHelp
        C.ToolTip.delay: 500
        onClicked: row.kit.reset(row.key)
    }

    Component {
        id: colourEditor
        Row {
            spacing: 6
            Repeater {
                model: rowModel.swatches
                delegate: Item {
                    id: swatch
                    required property color color
                    required property string hex
                    required property bool ringed
                    required property string name
                    required property int index
                    objectName: "swatch_" + index
                    width: 18; height: 18
                    anchors.verticalCenter: parent.verticalCenter
                    Accessible.role: Accessible.Button
                    Accessible.name: name
                    Rectangle {
                        anchors.centerIn: parent
                        width: 23; height: 23; radius: 11.5
                        color: "transparent"
                        border.width: 1.6
                        border.color: Ui.Palette.light
                        visible: swatch.ringed
                    }
                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: swatch.color
                        border.width: 1
                        border.color: Ui.Palette.tint(Ui.Palette.light, 0.23)
                    }
                    HoverHandler { id: swatchHover }
                    C.ToolTip.visible: swatchHover.hovered
                    C.ToolTip.text: hex
                    C.ToolTip.delay: 500
                    TapHandler { onTapped: row.kit.setValue(row.key, swatch.hex) }
                }
            }
            // The colour dialog's well.
            Rectangle {
                objectName: "colourWell"
                width: 31; height: 22; radius: 5
                anchors.verticalCenter: parent.verticalCenter
                color: row.r.color
                border.width: 1
                border.color: Ui.Palette.line
                Accessible.role: Accessible.Button
                Accessible.name: row.r.label
                TapHandler { onTapped: { dialog.parentWindow = row.Window.window; dialog.selectedColor = row.r.color; dialog.open(); } }
                D.ColorDialog {
                    id: dialog
                    objectName: "colourDialog"
                    title: row.r.label
                    onAccepted: row.kit.pickColor(row.key, selectedColor)
                }
            }
            // The hex button and its popover.
            Ui.SelectableCard {
                id: hexButton
                objectName: "hexButton"
                width: 63; height: 29
                anchors.verticalCenter: parent.verticalCenter
                Accessible.role: Accessible.Button
                Accessible.name: hexText.text
                Text {
                    id: hexText
                    anchors.centerIn: parent
                    text: row.r.hexButton
                    font.family: "DejaVu Sans Mono"
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    color: row.r.customised ? Ui.Palette.light : Ui.Palette.muted
                }
                HoverHandler { id: hexHover }
                C.ToolTip.visible: hexHover.hovered && !popover.visible
                C.ToolTip.text: GarageText.hexHelp
                C.ToolTip.delay: 500
                TapHandler {
                    onTapped: {
                        row.hex = row.kit.hexStart(row.key);
                        row.editHex = true;
                    }
                }
                C.Popup {
                    id: popover
                    objectName: "hexPopover"
                    y: hexButton.height + 4
                    x: hexButton.width - width
                    padding: 14
                    visible: row.editHex
                    onClosed: row.editHex = false
                    // Return in the field and the Apply button.
                    function apply() {
                        if (row.kit.applyHex(row.key, row.hex))
                            row.editHex = false;
                    }
                    background: Ui.PanelCard { radius: 12 }
                    contentItem: Row {
                        spacing: 8
                        Ui.PanelField {
                            objectName: "hexField"
                            width: 96
                            text: row.hex
                            placeholderText: GarageText.hexPlaceholder
                            onTextEdited: row.hex = text
                            onAccepted: popover.apply()
                            Component.onCompleted: forceActiveFocus()
                        }
                        Ui.Press {
                            objectName: "applyHex"
                            text: GarageText.applyHex
                            accent: true
                            small: true
                            anchors.verticalCenter: parent.verticalCenter
                            enabled: row.kit.canApplyHex(row.key, row.hex)
                            onClicked: popover.apply()
                        }
                    }
                }
            }
        }
    }

    Component {
        id: choiceEditor
        Ui.SelectableCard {
            id: face
            objectName: "choiceFace"
            implicitWidth: faceRow.implicitWidth + 24
            implicitHeight: 37
            width: implicitWidth
            height: 37
            Accessible.role: Accessible.ButtonMenu
            Accessible.name: row.r.label
            Row {
                id: faceRow
                anchors.centerIn: parent
                spacing: 6
                Rectangle {
                    visible: row.r.hasFaceSwatch
                    width: 15; height: 15; radius: 7.5
                    color: row.r.hasFaceSwatch ? row.r.faceSwatch : "transparent"
                    anchors.verticalCenter: parent.verticalCenter
                }
                Ui.PlainText {
                    objectName: "choiceTitle"
                    text: row.r.title
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: row.r.customised ? Ui.Palette.light : Ui.Palette.muted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Ui.Symbol { name: "chevron.up.chevron.down"; size: 11; color: Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
            }
            TapHandler { onTapped: menu.popup(face, 0, face.height + 4) }
            C.Menu {
                id: menu
                objectName: "choiceMenu"
                background: Rectangle { implicitWidth: 220; radius: 8; color: Ui.Palette.surface; border.color: Ui.Palette.line }
                delegate: C.MenuItem {}
                C.MenuItem {
                    id: defaultItem
                    objectName: "menu_default"
                    text: GarageText.defaultTitle
                    onTriggered: row.kit.reset(row.key)
                    contentItem: Row {
                        spacing: 8
                        Item { width: 14; height: 14 }
                        Ui.PlainText { text: GarageText.defaultTitle; font.pixelSize: 13 }
                    }
                    background: Rectangle { color: defaultItem.highlighted ? Ui.Palette.tint(Ui.Palette.accent, 0.6) : "transparent"; radius: 4 }
                }
                C.MenuSeparator {
                    contentItem: Rectangle { implicitHeight: 1; color: Ui.Palette.line }
                }
                Instantiator {
                    model: rowModel.items
                    delegate: C.MenuItem {
                        id: item
                        required property string value
                        required text
                        required property string symbol
                        objectName: "menu_" + value
                        onTriggered: row.kit.setValue(row.key, value)
                        contentItem: Row {
                            spacing: 8
                            Item {
                                width: 14; height: 14
                                anchors.verticalCenter: parent.verticalCenter
                                Ui.Symbol { anchors.centerIn: parent; name: item.symbol; size: 13; visible: item.symbol !== ""; color: Ui.Palette.light }
                            }
                            Ui.PlainText { text: item.text; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                        }
                        background: Rectangle { color: item.highlighted ? Ui.Palette.tint(Ui.Palette.accent, 0.6) : "transparent"; radius: 4 }
                    }
                    onObjectAdded: (index, object) => menu.insertItem(index + 2, object)
                    onObjectRemoved: (index, object) => menu.removeItem(object)
                }
            }
        }
    }

    Component {
        id: textEditor
        Ui.PanelField {
            objectName: "textField"
            width: 180
            text: row.r.value
            placeholderText: GarageText.textPlaceholder
            font.pixelSize: 14
            font.weight: Font.DemiBold
            Accessible.name: row.r.label
            onTextEdited: {
                row.kit.setText(row.key, text);
                text = Qt.binding(() => row.r.value);
            }
        }
    }

    Component {
        id: logoEditor
        Ui.SelectableCard {
            objectName: "logoButton"
            implicitWidth: 180
            implicitHeight: 37
            width: 180
            height: 37
            Accessible.role: Accessible.Button
            Accessible.name: row.r.logoText
            RowLayout {
                anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
                BadgeMark {
                    visible: row.r.customised
                    Layout.preferredWidth: 24
                    Layout.preferredHeight: 24
                    text: row.r.value
                }
                Ui.PlainText { text: row.r.logoText; font.pixelSize: 13; font.weight: Font.DemiBold }
                Item { Layout.fillWidth: true }
                Ui.Symbol { name: "pencil.and.outline"; color: Ui.Palette.muted; size: 13 }
            }
            TapHandler { onTapped: row.openLogo(row.r.value) }
        }
    }
}
