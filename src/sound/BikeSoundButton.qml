import QtQuick
import QtQuick.Controls as C
import Pedalmoor.Ui as Ui
import Pedalmoor.Sound

// The speaker button that opens the bike-sound mixer in a popover: a 44-point icon square in
// the ride's control strip, or a small labelled "Sound" card (compact) on the setup screens.
Item {
    id: button
    required property BikeAudio audio
    property bool compact: false
    property bool showMix: false

    implicitWidth: compact ? compactFace.implicitWidth : 44
    implicitHeight: compact ? 30 : 44
    width: implicitWidth
    height: implicitHeight

    Ui.IconButton {
        objectName: "soundIconButton"
        visible: !button.compact
        icon: button.audio.icon
        label: SoundText.soundSettings
        size: 44
        color: Ui.Palette.light
        onClicked: button.showMix = !button.showMix
    }

    Ui.SelectableCard {
        id: compactFace
        objectName: "soundCompactButton"
        visible: button.compact
        selected: false
        implicitWidth: compactRow.implicitWidth + 14
        width: implicitWidth
        height: 30
        Accessible.role: Accessible.Button
        Accessible.name: SoundText.sound
        Row {
            id: compactRow
            anchors.centerIn: parent
            spacing: 5
            Ui.Symbol { name: button.audio.icon; size: 14; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
            Ui.PlainText { text: SoundText.sound; font.pixelSize: 13; font.bold: true; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
        }
        MouseArea { anchors.fill: parent; onClicked: button.showMix = !button.showMix }
    }

    // The popover, above the button with an arrow pointing at it (below it when the window has
    // no room above, as in the setup panel's header), kept inside the window. While it is open it
    // holds the keyboard, and Escape closes it.
    C.Popup {
        id: popover
        objectName: "soundPopover"
        // Hidden with the button (a sheet, minimal mode), which also clears showMix.
        visible: button.showMix && button.visible
        focus: true
        closePolicy: C.Popup.CloseOnPressOutside | C.Popup.CloseOnEscape
        padding: 0
        width: contentItem.implicitWidth
        height: contentItem.implicitHeight
        // Decided when it opens: above when the panel fits over the button.
        property bool below: false
        onAboutToShow: below = button.mapToItem(null, 0, 0).y < height + 12
        x: (button.width - width) / 2
        y: below ? button.height + 4 : -height - 4
        margins: 8
        onClosed: button.showMix = false
        background: Item {}
        contentItem: BikeSoundPopover {
            audio: button.audio
            pointsAt: button
            below: popover.below
            opened: popover.opened
        }
    }
}
