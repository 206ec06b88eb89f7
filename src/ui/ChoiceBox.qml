pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// The pop-up choice of the panels: the current entry on an unselected card with the up-down
// chevron, the list on the surface colour, as wide as its widest entry.
T.ComboBox {
    id: box
    implicitWidth: 90
    implicitHeight: 37
    leftPadding: 10
    rightPadding: 8 + indicator.width + 6
    font.family: Ui.Fonts.system
    font.pixelSize: 13
    font.weight: Font.DemiBold
    opacity: enabled ? 1 : 0.38

    // Measured without writing to anything: the list's width binds to this, and a width that
    // changed a measuring item while it was worked out would depend on itself.
    FontMetrics { id: metrics; font: box.font }
    function widestEntry() {
        let widest = 0;
        for (let i = 0; i < box.count; ++i)
            widest = Math.max(widest, metrics.advanceWidth(box.textAt(i)));
        return widest;
    }

    contentItem: Text {
        text: box.displayText
        textFormat: Text.PlainText
        font: box.font
        color: Ui.Palette.light
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    indicator: Ui.Symbol {
        x: box.width - width - 8
        y: (box.height - height) / 2
        name: "chevron.up.chevron.down"
        size: 11
        color: Ui.Palette.muted
    }
    background: Rectangle {
        radius: 8
        color: Ui.Palette.tint(Ui.Palette.light, box.hovered || box.pressed ? 0.1 : 0.055)
        border.width: 1
        border.color: box.visualFocus ? Ui.Palette.tint(Ui.Palette.accent, 0.9) : Ui.Palette.line
    }
    delegate: T.ItemDelegate {
        id: row
        required property int index
        width: ListView.view.width
        implicitHeight: 30
        leftPadding: 10
        rightPadding: 10
        highlighted: box.highlightedIndex === index
        contentItem: Text {
            text: box.textAt(row.index)
            textFormat: Text.PlainText
            font: box.font
            color: Ui.Palette.light
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 5
            color: row.highlighted ? Ui.Palette.tint(Ui.Palette.accent, 0.6) : "transparent"
        }
    }
    popup: T.Popup {
        y: box.height + 2
        width: Math.max(box.width, box.widestEntry() + 20 + leftPadding + rightPadding)
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        padding: 5
        margins: 8
        contentItem: ListView {
            // Rows only as they come into view (ARCHITECTURE.md, item views).
            cacheBuffer: 0
            clip: true
            implicitHeight: contentHeight
            model: box.delegateModel
            currentIndex: box.highlightedIndex
        }
        background: Rectangle {
            radius: 9
            color: Ui.Palette.surface
            border.width: 1
            border.color: Ui.Palette.line
        }
    }
}
