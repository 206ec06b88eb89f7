import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// Speed (or group speed), distance, climb and ride time side by side. The speed tile opens and
// closes the live power breakdown under the card (`showSpeed`).
Ui.PanelCard {
    id: card
    required property HudModel model
    property bool showSpeed: false
    radius: 18
    width: 510
    height: row.implicitHeight + 26

    RowLayout {
        id: row
        anchors { fill: parent; leftMargin: 9; rightMargin: 9; topMargin: 13; bottomMargin: 13 }
        spacing: 0
        StatTile {
            objectName: "speedTile"
            symbol: "speedometer"; label: card.model.speedLabel; value: card.model.speed; unit: "km/h"
            clickable: true
            onClicked: card.showSpeed = !card.showSpeed
            ToolTip.visible: hovered
            ToolTip.text: HudText.speedHelp
            ToolTip.delay: 500
        }
        Rectangle { width: 1; height: 34; color: Ui.Palette.line }
        StatTile { symbol: "point.topleft.down.to.point.bottomright.curvepath"; label: HudText.distance; value: card.model.distance; unit: "km" }
        Rectangle { width: 1; height: 34; color: Ui.Palette.line }
        StatTile { symbol: "mountain.2.fill"; label: HudText.climb; value: card.model.climb; unit: "m" }
        Rectangle { width: 1; height: 34; color: Ui.Palette.line }
        StatTile { objectName: "timeTile"; symbol: "stopwatch.fill"; label: HudText.time; value: card.model.time; unit: "" }
    }
}
