pragma ComponentBehavior: Bound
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
            model: strip.kit.styles
            delegate: Ui.SelectableCard {
                id: style
                required property string name
                required property color jersey
                required property color graphic
                required property color accent
                objectName: "style_" + name
                Layout.fillWidth: true
                implicitHeight: 41
                implicitWidth: styleRow.implicitWidth + 16
                Accessible.role: Accessible.Button
                Accessible.name: name
                Row {
                    id: styleRow
                    anchors.centerIn: parent
                    spacing: 6
                    PaletteChip { colors: [style.jersey, style.graphic, style.accent]; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { text: style.name; font.pixelSize: 12; font.weight: Font.DemiBold; anchors.verticalCenter: parent.verticalCenter }
                }
                TapHandler { onTapped: strip.kit.applyStyle(style.name) }
            }
        }
    }
    Item { implicitHeight: 5 }
}
