import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui

// A plain button on an unselected (or `selected`) card with hover help: the chips of the setup
// panel. Its content is laid out in a row, centred, padded `padding` left and right.
Ui.SelectableCard {
    id: chip
    property string help
    property real padding: 10
    default property alias content: holder.data
    readonly property bool hovered: area.containsMouse
    signal clicked()

    implicitWidth: holder.implicitWidth + 2 * padding
    implicitHeight: 30
    opacity: enabled ? 1 : 0.38
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: chip.clicked()

    Row {
        id: holder
        anchors.centerIn: parent
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: chip.clicked()
    }
    ToolTip.visible: hovered && help !== ""
    ToolTip.text: help
    ToolTip.delay: 500
}
