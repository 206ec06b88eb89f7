import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as GE
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The card over the ride after a car cut in: the car, its plate, the reward and the report
// button, then briefly the confirmation. Shown while `traffic.face` is not None.
Item {
    id: prompt
    required property TrafficScreen traffic
    visible: traffic.face !== TrafficScreen.None
    implicitWidth: traffic.face === TrafficScreen.Confirmation ? confirmation.implicitWidth + 36 : 395
    implicitHeight: traffic.face === TrafficScreen.Confirmation ? 53 : promptColumn.implicitHeight + 28

    Ui.PanelCard { anchors.fill: parent; radius: prompt.traffic.face === TrafficScreen.Confirmation ? 16 : 18 }

    RowLayout {
        id: confirmation
        objectName: "trafficConfirmation"
        visible: prompt.traffic.face === TrafficScreen.Confirmation
        anchors.centerIn: parent
        spacing: 10
        Ui.Symbol { name: "checkmark.seal.fill"; size: 22; color: Ui.Palette.mint }
        Ui.PlainText { text: SheetText.reported; font.pixelSize: 16; font.bold: true }
        Ui.PlainText { text: prompt.traffic.reward; font.family: Ui.Fonts.rounded; font.pixelSize: 16; font.bold: true; color: Ui.Palette.gold }
        Rectangle { width: 1; height: 18; color: Ui.Palette.line }
        Ui.PlainText { objectName: "trafficCase"; text: prompt.traffic.caseNumber; color: Ui.Palette.muted }
    }

    ColumnLayout {
        id: promptColumn
        objectName: "trafficPromptFace"
        visible: prompt.traffic.face === TrafficScreen.Prompt
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10
        RowLayout {
            spacing: 14
            Layout.fillWidth: true
            Ui.Symbol {
                id: carIcon
                name: "car.rear.fill"
                size: 31
                color: prompt.traffic.paint
                layer.enabled: true
                layer.effect: GE.DropShadow { color: Ui.Palette.tint(Ui.Palette.dark, 0.28); radius: 3; verticalOffset: 2; samples: 7 }
            }
            Column {
                spacing: 4
                Ui.HeavyText { text: SheetText.cutOff; font.pixelSize: 17 }
                Row {
                    spacing: 8
                    Rectangle {
                        width: plateText.implicitWidth + 10
                        height: plateText.implicitHeight + 4
                        radius: 4
                        color: Ui.Palette.light
                        Ui.PlainText {
                            id: plateText
                            objectName: "trafficPlate"
                            anchors.centerIn: parent
                            text: prompt.traffic.plate
                            font.family: "monospace"
                            font.pixelSize: 11
                            font.weight: Font.Black
                            color: Ui.Palette.background
                        }
                    }
                    Ui.PlainText {
                        objectName: "trafficReward"
                        text: prompt.traffic.reward
                        font.family: Ui.Fonts.rounded; font.pixelSize: 13; font.bold: true
                        color: Ui.Palette.gold
                    }
                }
            }
            Item { Layout.fillWidth: true; Layout.minimumWidth: 5 }
            Ui.Press {
                id: reportButton
                objectName: "reportButton"
                accent: true
                text: SheetText.report
                Accessible.name: SheetText.report
                ToolTip.visible: hovered
                ToolTip.text: SheetText.reportHelp
                onClicked: prompt.traffic.report()
                contentItem: Row {
                    spacing: 9
                    Ui.PlainText {
                        anchors.verticalCenter: parent.verticalCenter
                        text: SheetText.report
                        font: reportButton.font
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20; height: 20; radius: 5
                        color: Ui.Palette.tint(Ui.Palette.dark, 0.17)
                        Ui.PlainText { anchors.centerIn: parent; text: SheetText.reportKey; font.pixelSize: 12; font.weight: Font.Black }
                    }
                }
            }
        }
        Ui.XPBar {
            objectName: "trafficBar"
            Layout.fillWidth: true
            fraction: prompt.traffic.fraction
            tint: Ui.Palette.gold
        }
    }
}
