import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Sound

// What the bike-sound popover shows: the mixer and the arrow beside it, pointing at the centre
// of `pointsAt` (the speaker button), under the mixer or above it when the popover is `below`
// the button. Its implicit size is the popover's.
Item {
    id: body
    required property BikeAudio audio
    required property Item pointsAt
    required property bool below
    required property bool opened
    implicitWidth: mixer.width
    implicitHeight: mixer.implicitHeight + arrow.height

    BikeSoundControls {
        id: mixer
        objectName: "soundMixer"
        y: body.below ? arrow.height : 0
        audio: body.audio
        height: implicitHeight
        radius: 14
        border.color: Ui.Palette.line
        border.width: 1
    }
    // The arrow, beside the panel, pointing at the button's centre.
    Rectangle {
        id: arrow
        width: 14
        height: 8
        color: "transparent"
        y: body.below ? 0 : mixer.height
        rotation: body.below ? 180 : 0
        x: Math.max(16, Math.min(mixer.width - 30, (body.opened ? body.pointsAt.mapToItem(mixer, body.pointsAt.width / 2, 0).x : mixer.width / 2) - 7))
        clip: true
        Rectangle {
            width: 10; height: 10
            rotation: 45
            color: Ui.Palette.background
            border.color: Ui.Palette.line
            x: 2; y: -5
        }
    }
}
