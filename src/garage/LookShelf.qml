pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// The look shelf: the preset looks, the looks saved on the rider's profile, and the name field
// that keeps the draft as a look. Loading a look closes the shelf; saving and deleting do not.
ColumnLayout {
    id: shelf
    required property LookShelfModel model
    spacing: 12
    width: 355

    Text {
        text: GarageText.lookShelfTitle
        color: Ui.Palette.light
        font.family: Ui.Fonts.system
        font.pixelSize: 17
        font.bold: true
    }
    Repeater {
        model: shelf.model.presets
        delegate: Item {
            id: preset
            required property string name
            required property string frontWheel
            required property color jersey
            required property color graphic
            required property color accent
            objectName: "preset_" + name
            Layout.fillWidth: true
            implicitHeight: 26
            Accessible.role: Accessible.Button
            Accessible.name: name
            RowLayout {
                anchors.fill: parent
                spacing: 8
                PaletteChip { colors: [preset.jersey, preset.graphic, preset.accent] }
                Ui.PlainText { text: preset.name; font.bold: true }
                Item { Layout.fillWidth: true }
                Ui.PlainText { text: preset.frontWheel; color: Ui.Palette.muted }
            }
            TapHandler { onTapped: shelf.model.loadPreset(preset.name) }
        }
    }
    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }
    Text {
        text: GarageText.savedHeading
        color: Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        font.weight: Font.Black
        font.letterSpacing: 1
    }
    C.ScrollView {
        id: scroll
        objectName: "savedList"
        visible: savedRows.count > 0
        Layout.fillWidth: true
        Layout.preferredHeight: shelf.model.listHeight
        clip: true
        contentWidth: availableWidth
        C.ScrollBar.vertical.policy: savedRows.count > 4 ? C.ScrollBar.AlwaysOn : C.ScrollBar.AsNeeded
        Column {
            width: scroll.availableWidth
            spacing: 6
            Repeater {
                id: savedRows
                model: shelf.model.saved
                delegate: RowLayout {
                    id: look
                    required property string name
                    required property color jersey
                    required property string frameTitle
                    required property string deleteLabel
                    objectName: "saved_" + look.name
                    width: parent.width
                    height: 29
                    Item {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Accessible.role: Accessible.Button
                        Accessible.name: look.name
                        RowLayout {
                            anchors.fill: parent
                            spacing: 8
                            Ui.Symbol { name: "tshirt.fill"; color: look.jersey; size: 15 }
                            Ui.PlainText { text: look.name; elide: Text.ElideRight; Layout.maximumWidth: 170 }
                            Item { Layout.fillWidth: true }
                            Ui.PlainText { text: look.frameTitle; color: Ui.Palette.muted; font.pixelSize: 11 }
                        }
                        TapHandler { onTapped: shelf.model.loadSaved(look.name) }
                    }
                    Ui.IconButton {
                        objectName: "delete_" + look.name
                        icon: "trash"
                        label: look.deleteLabel
                        size: 28
                        onClicked: shelf.model.remove(look.name)
                    }
                }
            }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        Ui.PanelField {
            objectName: "lookName"
            Layout.fillWidth: true
            text: shelf.model.name
            placeholderText: GarageText.lookNamePlaceholder
            onTextEdited: shelf.model.name = text
        }
        Ui.Press {
            objectName: "saveLook"
            text: shelf.model.saveLabel
            accent: true
            small: true
            enabled: shelf.model.canSave
            onClicked: shelf.model.save()
        }
    }
    Text {
        Layout.fillWidth: true
        text: GarageText.lookShelfNote
        color: Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        wrapMode: Text.WordWrap
    }
}
