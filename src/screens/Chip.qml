import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui

// A plain button on an unselected (or `selected`) card with hover help: the chips of the setup
// panel. Its content (one item, usually a row) is centred, padded `padding` left and right; the
// chip follows the content's size at once, without waiting for a positioner.
Ui.SelectableCard {
    id: chip
    property string help
    property real padding: 10
    default property alias content: holder.data
    readonly property bool hovered: area.containsMouse
    signal clicked()

    implicitWidth: holder.width + 2 * padding
    implicitHeight: 30
    opacity: enabled ? 1 : 0.38
    Accessible.role: Accessible.Button
    Accessible.name: help
    Accessible.onPressAction: chip.clicked()

    Item {
        id: holder
        readonly property Item content: children.length > 0 ? children[0] : null
        anchors.centerIn: parent
        width: content ? content.width : 0
        height: content ? content.height : 0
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
