import QtQuick
import QtQuick.Shapes
import Qt5Compat.GraphicalEffects as GE
import Pedalmoor.Ui as Ui

// The raised panel behind overlay cards and side panels: a diagonal gradient from surface (top
// left) to background (bottom right), a faint inner border and a soft shadow under the
// background only. Content placed inside is drawn above it without a shadow.
Item {
    id: card
    property real radius: 18
    readonly property real r: Math.max(0, Math.min(radius, width / 2, height / 2))

    function roundedPath(x, y, w, h, rr) {
        if (w <= 0 || h <= 0)
            return "";
        const k = Math.max(0, Math.min(rr, w / 2, h / 2));
        return "M " + (x + k) + " " + y
            + " L " + (x + w - k) + " " + y
            + " A " + k + " " + k + " 0 0 1 " + (x + w) + " " + (y + k)
            + " L " + (x + w) + " " + (y + h - k)
            + " A " + k + " " + k + " 0 0 1 " + (x + w - k) + " " + (y + h)
            + " L " + (x + k) + " " + (y + h)
            + " A " + k + " " + k + " 0 0 1 " + x + " " + (y + h - k)
            + " L " + x + " " + (y + k)
            + " A " + k + " " + k + " 0 0 1 " + (x + k) + " " + y + " Z";
    }

    GE.DropShadow {
        anchors.fill: background
        source: background
        visible: card.width > 0 && card.height > 0
        color: Ui.Palette.tint(Ui.Palette.dark, 0.19)
        radius: 11
        samples: 23
        horizontalOffset: 0
        verticalOffset: 5
        transparentBorder: true
        // The blur is drawn once into a texture and again only when the card's shape changes,
        // not on every frame of the ride (a software rasteriser pays for every blurred pixel).
        cached: true
    }

    Shape {
        id: background
        anchors.fill: parent
        visible: card.width > 0 && card.height > 0
        ShapePath {
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0; y1: 0
                x2: card.width; y2: card.height
                GradientStop { position: 0; color: Ui.Palette.tint(Ui.Palette.surface, 0.96) }
                GradientStop { position: 1; color: Ui.Palette.tint(Ui.Palette.background, 0.94) }
            }
            PathSvg { path: card.roundedPath(0, 0, card.width, card.height, card.r) }
        }
        ShapePath {
            strokeColor: Ui.Palette.tint(Ui.Palette.light, 0.17)
            strokeWidth: 1
            fillColor: "transparent"
            capStyle: ShapePath.FlatCap
            joinStyle: ShapePath.MiterJoin
            miterLimit: 10
            PathSvg { path: card.roundedPath(0.5, 0.5, card.width - 1, card.height - 1, card.r - 0.5) }
        }
    }
}
