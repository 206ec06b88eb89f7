import QtQuick
import Pedalmoor.App
import Pedalmoor.Screens as Screens

// The speed-model sheet in the setup panel: every opening edits a fresh draft of the rider's
// settings.
Screens.SpeedSetupScreen {
    required property Game game
    speed: game.screens.newSpeedSetup()
}
