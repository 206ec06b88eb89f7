import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui

// A square icon-only button: the symbol `icon` on a faint rounded square that lightens on
// hover; `label` is its tooltip and accessibility name. The whole square is clickable. A click
// puts the tooltip away until the pointer leaves, so that it never lies over what the click
// opens (a popover, a menu).
Item {
    id: button
    property string icon
    property string label
    property real size: 44
    property color color: Ui.Palette.light
    readonly property bool hovered: area.containsMouse
    property bool clickedSinceHover: false
    signal clicked()

    width: size
    height: size
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.onPressAction: button.clicked()

    Rectangle {
        anchors.fill: parent
        radius: Math.min(11, button.size / 2)
        color: Ui.Palette.tint(Ui.Palette.light, button.hovered ? 0.18 : 0.055)
    }
    Ui.Symbol {
        anchors.centerIn: parent
        name: button.icon
        size: button.size * 0.41
        font.weight: Font.DemiBold
        color: button.color
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: {
            button.clickedSinceHover = true;
            button.clicked();
        }
        onContainsMouseChanged: if (!containsMouse) button.clickedSinceHover = false
    }
    ToolTip.visible: hovered && label !== "" && !clickedSinceHover
    ToolTip.text: label
    ToolTip.delay: 500
}
