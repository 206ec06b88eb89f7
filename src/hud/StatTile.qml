import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// One tile of the ride-stats card: symbol and label over a value with its unit. A clickable
// tile takes clicks on its whole area.
Item {
    id: tile
    property string symbol
    property string label
    property string value
    property string unit
    property bool clickable: false
    readonly property bool hovered: area.containsMouse
    signal clicked()
    Layout.fillWidth: true
    Layout.preferredWidth: 1
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.fill: parent
        spacing: 4
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 5
            Ui.Symbol { name: tile.symbol; size: 12; color: Ui.Palette.mint; font.weight: Font.DemiBold }
            Caption { text: tile.label }
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 3
            Ui.PlainText {
                id: valueText
                text: tile.value
                font.family: Ui.Fonts.rounded; font.pixelSize: 26; font.bold: true
                width: Math.min(implicitWidth, tile.width - (unitText.visible ? unitText.implicitWidth + 3 : 0))
                fontSizeMode: Text.HorizontalFit; minimumPixelSize: 18
            }
            Ui.PlainText {
                id: unitText
                visible: tile.unit !== ""
                text: tile.unit
                font.pixelSize: 13; font.weight: Font.DemiBold; color: Ui.Palette.muted
                anchors.baseline: valueText.baseline
            }
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: tile.clickable
        hoverEnabled: tile.clickable
        onClicked: tile.clicked()
    }
}
