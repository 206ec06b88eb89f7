pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.App
import Pedalmoor.Scene 1.0

// The main window: the scene slot at the bottom, the ride overlay above it, both filling the
// window. The menus use Ctrl where the desktop convention has it.
ApplicationWindow {
    id: window
    required property Game game
    required property RideApp app
    // The library and setup screens of the session.
    property GameScreens screens: null

    title: AppText.appName
    color: Ui.Palette.background
    // The window's sizes are those of its content, the ride view under the in-window menu bar.
    readonly property real menuBarHeight: menuBar && menuBar.visible ? menuBar.height : 0
    minimumWidth: 940
    minimumHeight: 632 + menuBarHeight
    font.family: Ui.Fonts.system
    font.pixelSize: 14
    palette.window: Ui.Palette.windowFill
    palette.windowText: Ui.Palette.ink
    palette.base: Ui.Palette.fieldFill
    palette.text: Ui.Palette.ink
    palette.button: Ui.Palette.buttonFill
    palette.buttonText: Ui.Palette.ink
    palette.highlight: Ui.Palette.accent
    palette.highlightedText: Ui.Palette.light
    palette.light: Ui.Palette.bevelLight
    palette.midlight: Ui.Palette.buttonFill
    palette.mid: Ui.Palette.bevelMid
    palette.dark: Ui.Palette.bevelDark
    palette.shadow: Ui.Palette.bevelShadow

    onClosing: (close) => { close.accepted = false; app.requestQuit(); }

    // The menu bar is worked with the mouse and keeps no keyboard focus of its own: once its menus
    // are closed, the keys belong to the ride view again: looked at once the focus has settled,
    // after the change that moved it (several changes in one turn are looked at once).
    onActiveFocusItemChanged: focusSettled.start()
    Timer {
        id: focusSettled
        interval: 0
        onTriggered: window.keepFocusOffMenuBar()
    }
    function keepFocusOffMenuBar() {
        for (let item = window.activeFocusItem; item; item = item.parent) {
            if (item === window.menuBar) {
                rideOverlay.forceActiveFocus();
                return;
            }
        }
    }

    function editAction(name) {
        const item = window.activeFocusItem;
        if (item && typeof item[name] === "function")
            item[name]();
    }

    // A menu of the bar. Escape closes it as a second click on its title does, so that the bar
    // knows it is closed and the next click on a title opens that menu; closed by the menu itself
    // while the pointer rests on its title, the bar would take that click to close it once more.
    component BarMenu: Menu {
        id: barMenu
        Shortcut {
            sequence: "Escape"
            enabled: barMenu.visible
            onActivated: window.closeBarMenu(barMenu)
        }
    }
    function closeBarMenu(menu) {
        for (let i = 0; i < menuBar.count; ++i) {
            const title = menuBar.itemAt(i);
            if (title.menu !== menu)
                continue;
            if (title.hovered)
                title.triggered();
            else
                menu.close();
            return;
        }
    }

    menuBar: MenuBar {
        BarMenu {
            objectName: "appMenu"
            title: AppText.appName
            Action { text: AppText.about; onTriggered: about.open() }
            MenuSeparator {}
            Action { text: AppText.hide; shortcut: "Ctrl+H"; onTriggered: window.app.hide() }
            Action { text: AppText.quit; shortcut: "Ctrl+Q"; onTriggered: window.app.requestQuit() }
        }
        BarMenu {
            objectName: "editMenu"
            title: AppText.editMenu
            Action { text: AppText.undo; shortcut: "Ctrl+Z"; onTriggered: window.editAction("undo") }
            Action { text: AppText.cut; shortcut: "Ctrl+X"; onTriggered: window.editAction("cut") }
            Action { text: AppText.copy; shortcut: "Ctrl+C"; onTriggered: window.editAction("copy") }
            Action { text: AppText.paste; shortcut: "Ctrl+V"; onTriggered: window.editAction("paste") }
            Action { text: AppText.selectAll; shortcut: "Ctrl+A"; onTriggered: window.editAction("selectAll") }
        }
        BarMenu {
            objectName: "viewMenu"
            title: AppText.viewMenu
            Action { text: AppText.toggleDesktop; shortcut: "Ctrl+Shift+O"; onTriggered: window.app.toggleDesktop() }
            Action { text: AppText.fullScreen; shortcut: "F11"; onTriggered: window.app.toggleFullScreen() }
            Action { text: AppText.close; shortcut: "Ctrl+W"; onTriggered: window.close() }
        }
    }

    // The 3D scene at the bottom; the ride hands it each frame. When it cannot be drawn, the
    // reason shows instead.
    Item {
        id: sceneSlot
        objectName: "sceneSlot"
        anchors.fill: parent
        z: 0
        RideSceneView {
            id: sceneView
            objectName: "sceneView"
            anchors.fill: parent
        }
        Text {
            anchors.fill: parent
            anchors.margins: 30
            visible: sceneView.problem !== ""
            text: sceneView.problem
            wrapMode: Text.Wrap
            color: Ui.Palette.ink
            font.pixelSize: 16
        }
    }

    // Every help text of the app's windows shows in the panels' look.
    Ui.ToolTipStyle {}

    RideOverlay {
        id: rideOverlay
        objectName: "overlay"
        anchors.fill: parent
        z: 1
        focus: true
        game: window.game
        screens: window.screens
    }

    Popup {
        id: about
        objectName: "aboutBox"
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 24
        background: Ui.PanelCard { radius: 18 }
        contentItem: Column {
            spacing: 10
            Ui.Brand {}
            Ui.PlainText { text: AppText.aboutLine; color: Ui.Palette.muted }
            Ui.Press { text: AppText.ok; small: true; accent: true; onClicked: about.close() }
        }
    }
}
