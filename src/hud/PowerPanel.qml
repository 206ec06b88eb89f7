pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// Power right now: watts, W/kg, the zone badge and bar, heart rate and cadence.
Ui.PanelCard {
    id: card
    required property HudModel model
    radius: 18
    width: 262
    height: column.implicitHeight + 36

    ColumnLayout {
        id: column
        anchors { fill: parent; margins: 18 }
        spacing: 11
        RowLayout {
            spacing: 5
            Ui.Symbol { name: "bolt.fill"; size: 16; color: Ui.Palette.accent }
            Caption { text: HudText.power; color: Ui.Palette.light }
            Item { Layout.fillWidth: true }
            Ui.PlainText { objectName: "perKg"; text: card.model.perKg; font.family: Ui.Fonts.rounded; font.pixelSize: 13; font.bold: true; color: Ui.Palette.muted }
        }
        RowLayout {
            spacing: 6
            Layout.preferredHeight: 57
            Ui.PlainText {
                objectName: "watts"
                text: card.model.watts
                font.family: Ui.Fonts.rounded; font.pixelSize: 64; font.bold: true; font.letterSpacing: -2.2
                fontSizeMode: Text.HorizontalFit; minimumPixelSize: 45
                Layout.maximumWidth: 150
                Layout.alignment: Qt.AlignBaseline
            }
            Ui.PlainText { text: HudText.wattUnit; font.family: Ui.Fonts.rounded; font.pixelSize: 22; font.bold: true; color: Ui.Palette.muted; Layout.alignment: Qt.AlignBaseline }
            Item { Layout.fillWidth: true }
            Rectangle {
                objectName: "zoneBadge"
                radius: height / 2
                color: Ui.Palette.tint(card.model.zoneColor, 0.17)
                implicitWidth: zoneLabel.implicitWidth + 18
                implicitHeight: zoneLabel.implicitHeight + 8
                Ui.PlainText { id: zoneLabel; anchors.centerIn: parent; text: card.model.zoneText; color: card.model.zoneColor; font.family: Ui.Fonts.rounded; font.pixelSize: 16; font.bold: true }
            }
        }
        Row {
            Layout.fillWidth: true
            Layout.preferredHeight: 9
            spacing: 4
            Repeater {
                model: 7
                Rectangle {
                    required property int index
                    width: (parent.width - 24) / 7
                    height: index === card.model.zone ? 7 : 5
                    y: (9 - height) / 2
                    radius: height / 2
                    color: Ui.Palette.zones[index]
                    opacity: index <= card.model.zone ? 1 : 0.28
                }
            }
        }
        RowLayout {
            Layout.topMargin: 3
            spacing: 0
            Vital { symbol: "heart.fill"; tint: Ui.Palette.rose; value: card.model.heart; unit: HudText.bpm }
            Item { Layout.fillWidth: true }
            Rectangle { width: 1; height: 25; color: Ui.Palette.line }
            Item { Layout.fillWidth: true }
            Vital { objectName: "cadence"; symbol: "metronome.fill"; tint: Ui.Palette.mint; value: card.model.cadence; unit: HudText.rpm }
        }
    }

    component Vital: Row {
        property string symbol
        property color tint
        property string value
        property string unit
        spacing: 5
        Ui.Symbol { name: parent.symbol; size: 16; color: parent.tint; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        Ui.PlainText { text: parent.value; font.family: Ui.Fonts.rounded; font.pixelSize: 23; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
        Ui.PlainText { text: parent.unit; font.pixelSize: 12; font.weight: Font.Medium; color: Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
    }
}
