import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// Where the rider's power goes at this moment: the popover of the speed readout.
Item {
    id: card
    required property PowerBreakdown breakdown
    implicitWidth: 292
    implicitHeight: column.implicitHeight + 36

    ColumnLayout {
        id: column
        x: 18; y: 18
        width: card.width - 36
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Ui.PlainText { text: SheetText.roadSpeed; font.pixelSize: 15; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.PlainText { objectName: "roadSpeed"; text: card.breakdown.speed; color: Ui.Palette.mint; font.bold: true }
        }
        Ui.PlainText { text: card.breakdown.constants; color: Ui.Palette.muted; font.pixelSize: 12 }
        Rectangle { Layout.fillWidth: true; height: 1; color: Ui.Palette.line }
        Repeater {
            model: card.breakdown.rows
            RowLayout {
                id: breakdownRow
                required property string label
                required property string text
                required property bool mint
                required property int index
                Layout.fillWidth: true
                Ui.PlainText { text: breakdownRow.label }
                Item { Layout.fillWidth: true }
                Ui.PlainText {
                    objectName: "breakdownValue" + breakdownRow.index
                    text: breakdownRow.text
                    color: breakdownRow.mint ? Ui.Palette.mint : Ui.Palette.light
                    font.bold: true
                }
            }
        }
        Ui.PlainText {
            objectName: "breakdownAssistance"
            visible: text !== ""
            text: card.breakdown.assistance
            color: card.breakdown.assistanceGold ? Ui.Palette.gold : Ui.Palette.mint
            font.pixelSize: 12
        }
        Ui.PlainText { text: card.breakdown.physics; color: Ui.Palette.muted; font.pixelSize: 12 }
        Ui.PlainText {
            visible: text !== ""
            text: card.breakdown.wind
            color: Ui.Palette.muted
            font.pixelSize: 12
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
    }
}
