pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// The virtual gear and its bar in free riding, or the ERG target with the intensity line,
// with the easier and harder buttons when shifting is allowed.
Ui.PanelCard {
    id: card
    required property HudModel model
    signal shift(int steps)
    radius: 18
    width: 230
    height: column.implicitHeight + 28

    ColumnLayout {
        id: column
        anchors { fill: parent; margins: 14 }
        spacing: 10
        RowLayout {
            spacing: 0
            Layout.preferredHeight: 38
            Ui.IconButton { objectName: "easier"; visible: card.model.canShift; icon: "minus"; label: HudText.easier; size: 38; onClicked: card.shift(-1) }
            Item { Layout.fillWidth: true }
            Caption {
                text: card.model.hasTarget ? HudText.erg : HudText.gear
                color: card.model.hasTarget ? Ui.Palette.mint : Ui.Palette.muted
                Layout.alignment: Qt.AlignBaseline
            }
            Ui.PlainText {
                objectName: "gearValue"
                text: card.model.hasTarget ? card.model.ergText : card.model.gear
                font.family: Ui.Fonts.rounded; font.pixelSize: card.model.hasTarget ? 23 : 28; font.bold: true
                Layout.leftMargin: card.model.hasTarget ? 7 : 8
                Layout.alignment: Qt.AlignBaseline
            }
            Item { Layout.fillWidth: true }
            Ui.IconButton { objectName: "harder"; visible: card.model.canShift; icon: "plus"; label: HudText.harder; size: 38; onClicked: card.shift(1) }
        }
        Row {
            objectName: "gearBar"
            visible: !card.model.hasTarget
            Layout.fillWidth: true
            Layout.preferredHeight: 7
            spacing: 3
            Repeater {
                model: 24
                Rectangle {
                    required property int index
                    width: (parent.width - 3 * 23) / 24
                    height: 7
                    radius: 3.5
                    color: index + 1 <= card.model.gear ? Ui.Palette.accent : Ui.Palette.tint(Ui.Palette.light, 0.18)
                }
            }
        }
        Caption {
            objectName: "intensity"
            visible: card.model.intensity !== ""
            text: card.model.intensity
            Layout.alignment: Qt.AlignHCenter
        }
    }
}
