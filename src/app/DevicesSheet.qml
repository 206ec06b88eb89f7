import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.App

// The devices pane.
Item {
    required property Game game
    Ui.PlainText { anchors.centerIn: parent; text: "Bluetooth devices are not available yet."; color: Ui.Palette.muted }
}
