import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Desktop

// The way into desktop mode from the overlay: an icon button that opens the desktop controls
// below it; "Show over desktop" closes them and, on the next turn, asks for desktop mode.
Ui.IconButton {
    id: launcher
    required property DesktopSettings settings
    property bool configure: false
    signal requestDesktop()

    icon: "rectangle.on.rectangle"
    label: settings.launcherLabel
    size: 44
    onClicked: configure = true

    Popup {
        id: popover
        objectName: "launcherPopover"
        y: launcher.height + 6
        x: Math.round((launcher.width - width) / 2)
        padding: 0
        visible: launcher.configure
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutsideParent
        onClosed: launcher.configure = false
        background: Item {}
        contentItem: Loader {
            // A fresh panel for every opening, starting on its first page.
            active: launcher.configure
            sourceComponent: DesktopControls {
                objectName: "launcherControls"
                settings: launcher.settings
                running: false
                onClose: launcher.configure = false
                onSwitchMode: {
                    launcher.configure = false;
                    Qt.callLater(launcher.requestDesktop);
                }
            }
        }
    }
}
