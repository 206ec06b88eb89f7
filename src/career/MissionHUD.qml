import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The tracked-mission card of the ride overlay: the mission's symbol, name and progress, and
// a bar. It has no action.
Item {
    id: root
    required property RideCareerCards cards
    readonly property missionCard m: root.cards.missionCard

    implicitWidth: 262
    implicitHeight: column.implicitHeight + 26

    Ui.PanelCard {
        anchors.fill: parent
        radius: 15
    }
    ColumnLayout {
        id: column
        anchors { fill: parent; margins: 13 }
        spacing: 9
        RowLayout {
            spacing: 6
            Layout.fillWidth: true
            Ui.Symbol { name: root.m.symbol || ""; color: Ui.Palette.mint; size: 13 }
            Ui.PlainText {
                objectName: "missionName"
                text: root.m.name || ""
                font.pixelSize: 13
                font.bold: true
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 10 // 80 % of 13
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: root.m.progressText || ""
                font.family: Ui.Fonts.rounded
                font.pixelSize: 12
                font.bold: true
                color: Ui.Palette.muted
            }
        }
        Ui.XPBar {
            Layout.fillWidth: true
            fraction: root.m.fraction || 0
            tint: Ui.Palette.mint
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 500
    ToolTip.text: root.m.tooltip || ""
}
