import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// The lap's 200 m sprint: approach, the running sprint, the time set, drafting or the record.
// Nothing at all in the empty state.
Ui.PanelCard {
    id: card
    required property HudModel model
    readonly property bool racing: model.sprintState === HudModel.Racing
    visible: model.sprintState !== HudModel.Empty
    radius: 15
    width: 262
    height: visible ? (racing ? racingColumn.implicitHeight : oneRow.implicitHeight) + 28 : 0

    ColumnLayout {
        id: racingColumn
        visible: card.racing
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        spacing: 7
        RowLayout {
            Row {
                spacing: 4
                Ui.Symbol { name: "flag.checkered"; size: 11; color: Ui.Palette.sprint; anchors.verticalCenter: parent.verticalCenter }
                Caption { text: HudText.sprint200; color: Ui.Palette.sprint; anchors.verticalCenter: parent.verticalCenter }
            }
            Item { Layout.fillWidth: true }
            Ui.PlainText { objectName: "sprintMetres"; text: card.model.sprintMetres; font.family: Ui.Fonts.rounded; font.pixelSize: 15; font.bold: true }
        }
        Rectangle {
            Layout.fillWidth: true
            height: 4
            radius: 2
            color: Ui.Palette.tint(Ui.Palette.light, 0.18)
            Rectangle { width: parent.width * card.model.sprintProgress; height: parent.height; radius: 2; color: Ui.Palette.sprint }
        }
        RowLayout {
            Ui.PlainText { objectName: "sprintRunning"; text: card.model.sprintRunning; font.family: Ui.Fonts.rounded; font.pixelSize: 22; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.PlainText { objectName: "sprintHint"; text: card.model.sprintHint; color: Ui.Palette.muted }
        }
    }
    RowLayout {
        id: oneRow
        visible: !card.racing
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        Row {
            spacing: 6
            Ui.Symbol { name: card.model.sprintSymbol; size: 14; font.bold: true; color: Ui.Palette.sprint; anchors.verticalCenter: parent.verticalCenter }
            Ui.PlainText { objectName: "sprintTitle"; text: card.model.sprintTitle; font.pixelSize: 14; font.bold: true; color: Ui.Palette.sprint; anchors.verticalCenter: parent.verticalCenter }
        }
        Item { Layout.fillWidth: true }
        Ui.PlainText { objectName: "sprintValue"; text: card.model.sprintValue; font.family: Ui.Fonts.rounded; font.pixelSize: 15; font.bold: true }
    }
}
