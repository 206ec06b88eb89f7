pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// The club-frame picker: the current frame's name and maker line, "Restore stock", the grid of
// the fourteen frames and a note. Choosing a frame gives the draft its stock parts and paint.
ColumnLayout {
    id: picker
    required property KitDraftModel kit
    property string hovered: ""
    spacing: 8

    Item { implicitHeight: 0 }
    RowLayout {
        Layout.fillWidth: true
        Layout.preferredHeight: 39
        spacing: 8
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Ui.HeavyText {
                objectName: "frameTitle"
                text: picker.kit.frameTitle
                color: Ui.Palette.light
                font.pixelSize: 17
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 14
                Layout.fillWidth: true
            }
            Text {
                text: picker.kit.frameSubtitle
                color: Ui.Palette.muted
                font.family: Ui.Fonts.system
                font.pixelSize: 12
                font.weight: Font.Medium
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }
        Ui.Press {
            objectName: "restoreStock"
            text: GarageText.restoreStock
            small: true
            enabled: !picker.kit.isStock
            onClicked: picker.kit.restoreStock()
        }
    }
    GridView {
        id: grid
        // Rows only as they come into view (ARCHITECTURE.md, item views).
        cacheBuffer: 0
        objectName: "frameGrid"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 180
        clip: true
        cellWidth: width / 2
        cellHeight: 45
        boundsBehavior: contentHeight > height ? Flickable.DragAndOvershootBounds : Flickable.StopAtBounds
        C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
        model: picker.kit.frameCells
        currentIndex: picker.kit.currentFrame
        highlightFollowsCurrentItem: false
        onCurrentIndexChanged: positionViewAtIndex(currentIndex, GridView.Contain)
        Component.onCompleted: positionViewAtIndex(currentIndex, GridView.Contain)
        delegate: Item {
            id: cell
            required property string key
            required property string title
            required property string subtitle
            required property string number
            required property color paint
            required property bool darkNumber
            required property bool current
            required property int index
            width: grid.cellWidth
            height: 45
            objectName: "frame_" + cell.key
            Accessible.role: Accessible.Button
            Accessible.name: cell.title
            Accessible.description: cell.subtitle
            Accessible.selected: cell.current
            Ui.SelectableCard {
                anchors { fill: parent; leftMargin: cell.index % 2 ? 3 : 0; rightMargin: cell.index % 2 ? 0 : 3; bottomMargin: 5 }
                selected: cell.current
                Row {
                    id: label
                    anchors { left: parent.left; leftMargin: 7; right: parent.right; rightMargin: 7; verticalCenter: parent.verticalCenter }
                    spacing: 7
                    Rectangle {
                        width: 21; height: 21; radius: 10.5
                        color: cell.paint
                        border.width: 1
                        border.color: Ui.Palette.tint(Ui.Palette.light, 0.28)
                        Text {
                            anchors.centerIn: parent
                            text: cell.number
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 10
                            font.bold: true
                            color: cell.darkNumber ? Ui.Palette.background : Ui.Palette.light
                        }
                    }
                    // One line in the rest of the row: shrunk to 0.8 of its size at most, then
                    // elided.
                    Text {
                        objectName: "frameName"
                        anchors.verticalCenter: parent.verticalCenter
                        width: label.width - 21 - label.spacing
                        text: cell.title
                        font.family: Ui.Fonts.system
                        font.pixelSize: 12 // whole pixels only
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.weight: cell.current ? Font.Bold : Font.DemiBold
                        color: {
                            const base = cell.current ? Ui.Palette.light : Ui.Palette.muted;
                            return hover.hovered ? Qt.lighter(base, 1.095) : base;
                        }
                    }
                }
            }
            HoverHandler {
                id: hover
                onHoveredChanged: picker.hovered = hovered ? cell.key : (picker.hovered === cell.key ? "" : picker.hovered)
            }
            C.ToolTip.visible: hover.hovered
            C.ToolTip.text: cell.subtitle
            C.ToolTip.delay: 500
            TapHandler { onTapped: picker.kit.chooseFrame(cell.key) }
        }
    }
    Text {
        Layout.fillWidth: true
        text: GarageText.frameNote
        color: Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
    Item { implicitHeight: 0 }
}
