import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// The name tags of nearby online riders over the scene: one chip per rider, centred on the
// rider's head as the scene projects it. The layer takes no clicks.
Item {
    id: layer
    required property RiderTags tags

    Repeater {
        model: layer.tags
        delegate: Rectangle {
            id: chip
            required property string tagId
            required property string name
            required property color tagColor
            required property real tagX
            required property real tagY
            objectName: "riderTag " + tagId
            x: tagX - width / 2
            y: tagY - height / 2
            width: chipRow.implicitWidth + 16
            height: 23
            radius: height / 2
            color: Ui.Palette.tint(Ui.Palette.background, 0.82)
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 5
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8
                    height: 8
                    radius: 4
                    color: chip.tagColor
                }
                Ui.PlainText {
                    objectName: "riderTagName"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 99)
                    text: chip.name
                    font.pixelSize: 12
                    font.bold: true
                    elide: Text.ElideRight
                }
            }
        }
    }
}
