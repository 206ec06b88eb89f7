import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The traffic row of the ride setup screen: the switch, and while traffic is on the horn mute
// button and the hint chip.
Row {
    id: controls
    required property TrafficScreen traffic
    spacing: 8

    Ui.Toggle {
        id: toggle
        objectName: "trafficSwitch"
        anchors.verticalCenter: parent.verticalCenter
        checked: controls.traffic.trafficOn
        Accessible.name: SheetText.traffic
        ToolTip.visible: hovered
        ToolTip.text: controls.traffic.help
        onToggled: controls.traffic.setTraffic(checked)
    }
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 5
        Ui.Symbol { name: "car.fill"; size: 14 }
        Ui.PlainText { text: SheetText.traffic; font.weight: Font.DemiBold }
    }
    Ui.IconButton {
        objectName: "hornButton"
        visible: controls.traffic.trafficOn
        anchors.verticalCenter: parent.verticalCenter
        size: 31
        icon: controls.traffic.hornSymbol
        label: controls.traffic.hornLabel
        color: controls.traffic.hornMuted ? Ui.Palette.muted : Ui.Palette.light
        onClicked: controls.traffic.toggleHorn()
    }
    Ui.PlainText {
        objectName: "trafficChip"
        visible: controls.traffic.trafficOn
        anchors.verticalCenter: parent.verticalCenter
        text: controls.traffic.chip
        color: Ui.Palette.muted
        font.pixelSize: 12
        font.weight: Font.Medium
    }
}
