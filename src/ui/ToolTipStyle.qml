import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// The look of every tooltip. The help texts of the screens (`ToolTip.text` with
// `ToolTip.visible`) all show in the one tooltip that the QML engine shares between its items;
// this gives that tooltip the panels' look in place of the Controls style's pale box: white
// 12-point text on the surface colour, in a rounded box with the panels' line. Put one in each
// engine's first window, before any help shows; the windows of the engine then share it.
Item {
    id: style
    visible: false
    readonly property T.ToolTip tip: ToolTip.toolTip

    // The help goes with the item it belongs to when that item leaves its window. A loader stops
    // the bindings of the item it unloads before the item leaves, so the item's `ToolTip.visible`
    // stays as it was until the event loop deletes the item: a help still waiting out its delay
    // would open meanwhile, with no window to open in.
    Connections {
        target: style.tip.parent
        function onWindowChanged(window) {
            if (!window)
                style.tip.close();
        }
    }

    Component {
        id: label
        Text {
            required property T.ToolTip tip
            text: tip.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: Ui.Palette.light
            font: tip.font
        }
    }
    Component {
        id: box
        Rectangle {
            radius: 7
            color: Ui.Palette.surface
            border.width: 1
            border.color: Ui.Palette.line
        }
    }

    Component.onCompleted: {
        const tip = style.tip;
        // The new parts belong to the tooltip's own item, where the style's parts lie, and live
        // as long as the tooltip does.
        const holder = tip.contentItem.parent;
        tip.font = Qt.font({family: Ui.Fonts.system, pixelSize: 12});
        tip.leftPadding = 9;
        tip.rightPadding = 9;
        tip.topPadding = 5;
        tip.bottomPadding = 5;
        tip.contentItem = label.createObject(holder, {tip: tip});
        tip.background = box.createObject(holder);
    }
}
