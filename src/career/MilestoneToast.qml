import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The badge toast of the ride overlay: the badge's medal, "BADGE REACHED" or "MISSION REACHED"
// in gold and the badge's name. It shows while the ride's milestones hold a badge.
Ui.PanelCard {
    id: root
    required property RideCareerCards cards
    readonly property milestoneToast toast: root.cards.milestoneToast

    radius: 15
    width: 262
    height: row.implicitHeight + 26

    RowLayout {
        id: row
        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 13 }
        spacing: 10
        Medal { objectName: "milestoneMedal"; badge: root.toast.badge; size: 37 }
        ColumnLayout {
            spacing: 3
            Layout.fillWidth: true
            Ui.PlainText {
                objectName: "milestoneCaption"
                text: root.toast.caption || ""
                font.pixelSize: 11
                font.weight: Font.Black
                font.letterSpacing: 1
                color: Ui.Palette.gold
            }
            Ui.PlainText {
                objectName: "milestoneName"
                text: root.toast.name || ""
                font.weight: Font.DemiBold
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
}
