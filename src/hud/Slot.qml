import QtQuick
import Pedalmoor.Ui as Ui

// A place in the HUD for a card that another part of the application supplies: empty (and
// taking no room) until `sourceComponent` is given.
Ui.BoundLoader {
    visible: item !== null
}
