pragma ComponentBehavior: Bound
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth

// One line of attributions, each a link; shrinks to three quarters of its size, then is cut.
Item {
    id: credits
    implicitHeight: 16
    clip: true
    // Opens a credit's page.
    function openUrl(url) { Qt.openUrlExternally(url) }

    Row {
        id: row
        spacing: 8
        scale: Math.max(0.75, Math.min(1, credits.width / Math.max(1, row.implicitWidth)))
        transformOrigin: Item.Left
        anchors.verticalCenter: parent.verticalCenter
        Repeater {
            model: EarthLinks.labels
            Ui.PlainText {
                required property int index
                required property string modelData
                objectName: "credit_" + index
                text: modelData
                font.pixelSize: 10
                font.weight: Font.Medium
                color: Ui.Palette.muted
                MouseArea {
                    anchors.fill: parent
                    cursorShape: Qt.PointingHandCursor
                    onClicked: credits.openUrl(EarthLinks.urls[parent.index])
                }
            }
        }
    }
}
