pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// The current block: position, name, target and time left, the power graph, the next block,
// the time left in the workout and the graph's time scale.
Ui.PanelCard {
    id: card
    required property HudModel model
    property string scale: "All"
    signal skip()
    radius: 15
    width: 510
    height: column.implicitHeight + 20

    ColumnLayout {
        id: column
        anchors { fill: parent; leftMargin: 15; rightMargin: 15; topMargin: 10; bottomMargin: 10 }
        spacing: 6
        RowLayout {
            spacing: 9
            Layout.preferredHeight: 29
            Rectangle {
                radius: height / 2
                color: Ui.Palette.tint(Ui.Palette.light, 0.09)
                implicitHeight: 22
                implicitWidth: positionText.implicitWidth + 14
                Ui.PlainText { id: positionText; objectName: "position"; anchors.centerIn: parent; text: card.model.blockPosition; font.family: Ui.Fonts.rounded; font.pixelSize: 13; font.bold: true }
            }
            Ui.PlainText { objectName: "blockName"; text: card.model.blockName; font.pixelSize: 16; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true; Layout.minimumWidth: 0 }
            Caption { visible: card.model.selfPaced; text: HudText.selfPaced; color: Ui.Palette.mint }
            Caption { visible: !card.model.selfPaced; text: HudText.target }
            Ui.PlainText { objectName: "target"; visible: !card.model.selfPaced; text: card.model.blockTarget; font.family: Ui.Fonts.rounded; font.pixelSize: 19; font.bold: true; color: Ui.Palette.mint }
            Rectangle { width: 1; height: 19; color: Ui.Palette.line }
            Ui.PlainText {
                objectName: "remaining"
                text: card.model.blockRemaining
                font.family: Ui.Fonts.rounded; font.pixelSize: 19; font.bold: true
                Accessible.name: HudText.intervalRemaining + card.model.blockRemaining
            }
            Ui.IconButton { objectName: "skip"; visible: card.model.canSkip; icon: "forward.end.fill"; label: HudText.nextInterval; size: 29; onClicked: card.skip() }
        }
        WorkoutGraph {
            objectName: "graph"
            source: card.model
            scale: card.scale
            Layout.fillWidth: true
            Layout.preferredHeight: 64
            Accessible.name: HudText.graphLabel
            Accessible.description: card.model.wattsLabel
            HoverHandler { id: graphHover }
            ToolTip.visible: graphHover.hovered
            ToolTip.text: HudText.graphHelp
            ToolTip.delay: 800
        }
        RowLayout {
            spacing: 6
            Layout.preferredHeight: 25
            Caption { visible: card.model.hasNext; text: HudText.next }
            Ui.PlainText { visible: card.model.hasNext; text: card.model.nextName; font.pixelSize: 13; font.weight: Font.DemiBold; elide: Text.ElideRight; Layout.maximumWidth: 150 }
            Ui.PlainText { objectName: "nextTarget"; visible: card.model.hasNext; text: card.model.nextTarget; font.family: Ui.Fonts.rounded; font.pixelSize: 13; font.bold: true; color: Ui.Palette.mint }
            Ui.PlainText { visible: card.model.hasNext; text: card.model.nextClock; font.family: Ui.Fonts.rounded; font.pixelSize: 12; font.bold: true; color: Ui.Palette.muted }
            Caption { objectName: "finalInterval"; visible: !card.model.hasNext; text: HudText.finalInterval }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 0 }
            Ui.PlainText { objectName: "totalLeft"; text: card.model.totalLeft; font.family: Ui.Fonts.rounded; font.pixelSize: 12; font.bold: true; color: Ui.Palette.muted }
            Rectangle {
                radius: 8
                color: Ui.Palette.tint(Ui.Palette.dark, 0.23)
                implicitWidth: scales.implicitWidth + 4
                implicitHeight: scales.implicitHeight + 4
                Row {
                    id: scales
                    anchors.centerIn: parent
                    spacing: 1
                    Repeater {
                        model: [
                            { raw: "1m", help: HudText.scaleMinuteHelp },
                            { raw: "5m", help: HudText.scaleFiveMinutesHelp },
                            { raw: "All", help: HudText.scaleAllHelp }
                        ]
                        Rectangle {
                            required property var modelData
                            readonly property bool current: card.scale === modelData.raw
                            objectName: "scale" + modelData.raw
                            width: 32; height: 21; radius: 6
                            color: current ? Ui.Palette.tint(Ui.Palette.light, 0.16) : "transparent"
                            Accessible.role: Accessible.Button
                            Accessible.name: modelData.help
                            Accessible.selected: current
                            Ui.PlainText { anchors.centerIn: parent; text: parent.modelData.raw; font.family: Ui.Fonts.rounded; font.pixelSize: 12; font.bold: true; color: parent.current ? Ui.Palette.light : Ui.Palette.muted }
                            MouseArea {
                                id: scaleArea
                                anchors.fill: parent
                                hoverEnabled: true
                                onClicked: card.scale = parent.modelData.raw
                            }
                            ToolTip.visible: scaleArea.containsMouse
                            ToolTip.text: modelData.help
                            ToolTip.delay: 500
                        }
                    }
                }
            }
        }
    }
}
