pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// The logo studio: paint and erase cells on the 32 × 32 grid, start from a preset glyph, reuse
// a mark the kit already carries or import a picture; "Use logo" / "Remove logo" hand the text
// to the host, "Cancel" nothing.
ColumnLayout {
    id: studio
    objectName: "logoStudio"
    required property BadgeStudioModel model
    // The column's width, inside 18 points of padding: the hint line holds the card to it.
    readonly property int columnWidth: 355
    spacing: 12

    // The hint names a file the rider picked: as plain text, whatever its name holds.
    component Caption: Ui.PlainText {
        font.pixelSize: 11
        color: Ui.Palette.muted
    }
    component MarkButton: Ui.SelectableCard {
        id: mb
        property string text
        property string help
        implicitWidth: 34
        implicitHeight: 34
        Accessible.role: Accessible.Button
        Accessible.name: help
        BadgeMark { anchors { fill: parent; margins: 6 } text: mb.text }
        HoverHandler { id: markHover }
        C.ToolTip.visible: markHover.hovered
        C.ToolTip.text: mb.help
        C.ToolTip.delay: 500
        TapHandler { onTapped: studio.model.choose(mb.text) }
    }
    component Tool: Ui.SelectableCard {
        id: tool
        property string title
        property string symbol
        signal activated()
        implicitWidth: 76
        implicitHeight: 31
        Accessible.role: Accessible.Button
        Accessible.name: title
        Row {
            anchors.centerIn: parent
            spacing: 5
            Ui.Symbol { name: tool.symbol; size: 12; anchors.verticalCenter: parent.verticalCenter }
            Text { text: tool.title; color: Ui.Palette.light; font.family: Ui.Fonts.system; font.pixelSize: 12; anchors.verticalCenter: parent.verticalCenter }
        }
        TapHandler { onTapped: tool.activated() }
    }

    Item { implicitHeight: 6 }
    RowLayout {
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Text { text: GarageText.badgeTitle; color: Ui.Palette.light; font.family: Ui.Fonts.system; font.pixelSize: 17; font.bold: true }
        Item { Layout.fillWidth: true }
        Ui.Press { objectName: "importButton"; text: GarageText.badgeImport; small: true; onClicked: picker.choose() }
    }
    Row {
        Layout.leftMargin: 18
        spacing: 6
        Repeater {
            model: studio.model.presets
            delegate: MarkButton {
                required property string modelData
                objectName: "preset_" + modelData
                text: modelData
                help: modelData
                selected: studio.model.selected === modelData
            }
        }
    }
    Row {
        Layout.leftMargin: 18
        objectName: "reuseRow"
        visible: studio.model.existing.length > 0
        spacing: 6
        Caption { text: GarageText.onThisKit; anchors.verticalCenter: parent.verticalCenter }
        Repeater {
            model: studio.model.existing
            delegate: MarkButton {
                required property string modelData
                required property int index
                objectName: "reuse_" + index
                text: modelData
                help: GarageText.reuseHelp
                selected: studio.model.selected === modelData
            }
        }
    }
    Row {
        Layout.leftMargin: 18
        spacing: 14
        Rectangle {
            objectName: "grid"
            width: 224
            height: 224
            color: Ui.Palette.background
            BadgeMark {
                anchors.fill: parent
                cells: studio.model.work
                gap: 1
                clearColor: Ui.Palette.tint(Ui.Palette.light, 0.09)
            }
            DragHandler {
                id: drag
                target: null
                dragThreshold: 0
                onCentroidChanged: if (active) studio.model.paint(centroid.position.x, centroid.position.y)
                onActiveChanged: {
                    if (active)
                        studio.model.paint(centroid.pressPosition.x, centroid.pressPosition.y);
                    else
                        studio.model.endStroke();
                }
            }
            TapHandler {
                onTapped: (point) => { studio.model.paint(point.position.x, point.position.y); studio.model.endStroke(); }
            }
        }
        Column {
            width: 76
            height: 224
            spacing: 8
            Tool { objectName: "toolDraw"; title: GarageText.drawTool; symbol: "pencil"; selected: !studio.model.erasing; onActivated: studio.model.erasing = false }
            Tool { objectName: "toolErase"; title: GarageText.eraseTool; symbol: "eraser"; selected: studio.model.erasing; onActivated: studio.model.erasing = true }
            Tool { objectName: "toolInvert"; title: GarageText.invertTool; symbol: "circle.lefthalf.filled"; onActivated: studio.model.invert() }
            Tool { objectName: "toolClear"; title: GarageText.clearTool; symbol: "trash"; onActivated: studio.model.clear() }
            Item { width: 1; height: 224 - 4 * 31 - 5 * 8 - 54 }
            BadgeMark {
                objectName: "preview"
                width: 54
                height: 54
                anchors.horizontalCenter: parent.horizontalCenter
                cells: studio.model.work
                color: Ui.Palette.mint
            }
        }
    }
    // The hint line wraps in the column and keeps at least the height of the drawing hint: the
    // card keeps its size, and "Import…" its place, when the hint becomes an error line of no
    // more lines.
    Item {
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Layout.fillWidth: true
        Layout.preferredWidth: studio.columnWidth
        implicitHeight: Math.max(plainHint.implicitHeight, hint.implicitHeight)
        Caption { id: plainHint; visible: false; width: parent.width; wrapMode: Text.WordWrap; text: GarageText.badgeHint }
        Caption {
            id: hint
            objectName: "hint"
            width: parent.width
            wrapMode: Text.WordWrap
            text: studio.model.hint
            color: studio.model.failed ? Ui.Palette.rose : Ui.Palette.muted
        }
    }
    RowLayout {
        Layout.leftMargin: 18
        Layout.rightMargin: 18
        Ui.Press { objectName: "cancelButton"; text: GarageText.cancel; small: true; onClicked: studio.model.cancel() }
        Item { Layout.fillWidth: true }
        Ui.Press { objectName: "finishButton"; text: studio.model.finishLabel; small: true; accent: true; onClicked: studio.model.finish() }
    }
    Item { implicitHeight: 6 }

    Ui.OpenFileDialog {
        id: picker
        objectName: "logoPicker"
        kind: Ui.OpenFileDialog.Pictures
        title: GarageText.badgeImportTitle
        acceptLabel: GarageText.badgeImportTitle
        nameFilters: [GarageText.imageFilter]
        onChosen: (file) => studio.model.importFile(file.toString())
        onRefused: (file, folder, reason) => studio.model.refuseFile(file, folder, reason)
    }
}
