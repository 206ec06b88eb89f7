import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Coach

// The coach's cue card over the ride: the cue on show with its author and a dismiss button.
// Takes no space while there is no cue.
Item {
    id: hud
    required property Trainer coach
    readonly property TrainerView view: TrainerView { coach: hud.coach }
    visible: view.showsCard
    implicitWidth: visible ? 286 : 0
    implicitHeight: visible ? content.implicitHeight + 32 : 0

    Ui.PanelCard {
        anchors.fill: parent
        radius: 18
    }
    Column {
        id: content
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 7
        Item {
            width: parent.width
            height: dismiss.height
            Row {
                spacing: 5
                anchors.verticalCenter: parent.verticalCenter
                Ui.Symbol { name: "waveform"; size: 11; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                Ui.PlainText {
                    objectName: "author"
                    text: hud.view.cardHeading
                    color: Ui.Palette.mint
                    font.pixelSize: 11
                    font.weight: Font.Black
                    font.letterSpacing: 1
                }
            }
            Ui.Symbol {
                id: dismiss
                objectName: "dismiss"
                anchors.right: parent.right
                name: "xmark.circle.fill"
                size: 17
                color: Ui.Palette.muted
                MouseArea { anchors.fill: parent; anchors.margins: -4; onClicked: hud.coach.clearHint() }
            }
        }
        Ui.PlainText {
            objectName: "hint"
            width: parent.width
            text: hud.coach.hint
            wrapMode: Text.Wrap
            font.pixelSize: 16
            font.weight: Font.DemiBold
            lineHeightMode: Text.FixedHeight
            lineHeight: 16 * 1.2 + 2
        }
    }
}
