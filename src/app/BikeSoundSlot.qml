import QtQuick
import Pedalmoor.App
import Pedalmoor.Sound as Sound

// The compact bike-sound button of the ride setup screen's input header.
Sound.BikeSoundButton {
    required property Game game
    objectName: "setupSoundButton"
    audio: game.bikeAudio
    compact: true
}
