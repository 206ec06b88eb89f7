import QtQuick
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// The drop-down menu of the panels, in their colours: entries (`Ui.MenuItem`) on the surface
// colour, as wide as the widest entry so that none is cut.
T.Menu {
    id: menu
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset, contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset, contentHeight + topPadding + bottomPadding)
    padding: 5
    margins: 8
    overlap: 1
    delegate: Ui.MenuItem {}

    contentItem: ListView {
        // Rows only as they come into view (ARCHITECTURE.md, item views).
        cacheBuffer: 0
        implicitWidth: {
            let widest = 0;
            for (let i = 0; i < menu.count; ++i) {
                const entry = menu.itemAt(i);
                if (entry && entry.visible)
                    widest = Math.max(widest, entry.implicitWidth);
            }
            return widest;
        }
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > menu.height : false
        clip: true
        currentIndex: menu.currentIndex
    }
    background: Rectangle {
        implicitWidth: 160
        radius: 9
        color: Ui.Palette.surface
        border.width: 1
        border.color: Ui.Palette.line
    }
}
