import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// The jersey style strip: one button per preset look that applies its jersey part to the draft.
ColumnLayout {
    id: strip
    required property KitDraftModel kit
    spacing: 9

    Item { implicitHeight: 5 }
    Text {
        text: GarageText.stylesHeading
        color: Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        font.weight: Font.Black
        font.letterSpacing: 1
    }
    RowLayout {
        spacing: 7
        Layout.fillWidth: true
        Repeater {
            model: strip.kit.presetNames
            delegate: Ui.SelectableCard {
                required property string modelData
                objectName: "style_" + modelData
                Layout.fillWidth: true
                implicitHeight: 41
                implicitWidth: styleRow.implicitWidth + 16
                Accessible.role: Accessible.Button
                Accessible.name: modelData
                Row {
                    id: styleRow
                    anchors.centerIn: parent
                    spacing: 6
                    PaletteChip { colors: strip.kit.chipColors(modelData); anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { text: modelData; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                }
                TapHandler { onTapped: strip.kit.applyStyle(modelData) }
            }
        }
    }
    Item { implicitHeight: 5 }
}
