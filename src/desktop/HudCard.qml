import QtQuick
import Pedalmoor.Ui as Ui

// The floating HUD's card: a rounded gradient fill at `fillOpacity` under a thin white outline
// and a soft shadow; only the fill follows the opacity. Put content inside and size the card.
Item {
    id: card
    property real fillOpacity: 0.83
    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: 14
        color: Ui.Palette.tint(Ui.Palette.dark, 0.2)
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        opacity: card.fillOpacity
        gradient: Gradient {
            orientation: Gradient.Vertical
            GradientStop { position: 0; color: Ui.Palette.surface }
            GradientStop { position: 1; color: Ui.Palette.background }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 14
        color: "transparent"
        border.width: 1
        border.color: Ui.Palette.tint(Ui.Palette.light, 0.2)
    }
}
