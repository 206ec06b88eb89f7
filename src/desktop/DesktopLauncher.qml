pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Desktop

// The way into desktop mode from the overlay: an icon button that opens the desktop controls
// below it, or above it where the window has no room below; "Show over desktop" closes them and,
// on the next turn, asks for desktop mode. While the controls are open they hold the keyboard, and
// Escape closes them.
Ui.IconButton {
    id: launcher
    required property DesktopSettings settings
    property bool configure: false
    signal requestDesktop()

    icon: "rectangle.on.rectangle"
    label: DesktopText.launcherLabel
    size: 44
    onClicked: configure = true

    // Desktop mode is asked for on the next turn, once the controls that asked for it are gone.
    Timer {
        id: desktopLater
        interval: 0
        onTriggered: launcher.requestDesktop()
    }

    Popup {
        id: popover
        objectName: "launcherPopover"
        // Centred on the button, below it or else above it, inside the window: the place is
        // worked out on the window's popup layer and given in the button's own coordinates (the
        // button may lie in a magnified canvas).
        readonly property Item layer: Overlay.overlay
        readonly property rect button: {
            if (!layer)
                return Qt.rect(0, 0, 0, 0);
            // Follows the window's size and the popover's own.
            layer.width; layer.height; launcher.width; launcher.height; width; height;
            return launcher.mapToItem(layer, 0, 0, launcher.width, launcher.height);
        }
        readonly property bool fitsBelow: !layer || button.y + button.height + 6 + height <= layer.height - margins
        readonly property point place: {
            const at = Qt.point(button.x + (button.width - width) / 2,
                                fitsBelow ? button.y + button.height + 6 : button.y - 6 - height);
            return layer ? launcher.mapFromItem(layer, at.x, at.y) : at;
        }
        x: Math.round(place.x)
        y: Math.round(place.y)
        margins: 8
        padding: 0
        focus: true
        visible: launcher.configure
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: launcher.configure = false
        background: Item {}
        contentItem: Ui.BoundLoader {
            // A fresh panel for every opening, starting on its first page.
            active: launcher.configure
            sourceComponent: DesktopControls {
                objectName: "launcherControls"
                settings: launcher.settings
                running: false
                onClose: launcher.configure = false
                onSwitchMode: {
                    launcher.configure = false;
                    desktopLater.start();
                }
            }
        }
    }
}
