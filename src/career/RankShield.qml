import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The rank emblem: a gold-rimmed hexagon with a star over the level number. Every length is a
// share of `size` (the height).
Item {
    id: shield
    property int level: 1
    property real size: 56

    width: 0.93 * size
    height: size
    Accessible.role: Accessible.StaticText
    Accessible.name: CareerText.levelPrefix + level

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        function hexagon(ctx, x, y, w, h) {
            ctx.beginPath();
            ctx.moveTo(x + w / 2, y);
            ctx.lineTo(x + w, y + h * 0.25);
            ctx.lineTo(x + w, y + h * 0.75);
            ctx.lineTo(x + w / 2, y + h);
            ctx.lineTo(x, y + h * 0.75);
            ctx.lineTo(x, y + h * 0.25);
            ctx.closePath();
        }
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const w = width, h = height, inset = 0.055 * shield.size;
            const outer = ctx.createLinearGradient(0, 0, 0, h);
            outer.addColorStop(0, Ui.Palette.light);
            outer.addColorStop(0.5, Ui.Palette.gold);
            outer.addColorStop(1, Ui.Palette.accent);
            hexagon(ctx, 0, 0, w, h);
            ctx.fillStyle = outer;
            ctx.fill();
            const inner = ctx.createLinearGradient(inset, inset, w - inset, h - inset);
            inner.addColorStop(0, Ui.Palette.rankCore);
            inner.addColorStop(1, Ui.Palette.background);
            hexagon(ctx, inset, inset, w - 2 * inset, h - 2 * inset);
            ctx.fillStyle = inner;
            ctx.fill();
        }
    }
    Column {
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -0.025 * shield.size
        spacing: -0.055 * shield.size
        Ui.Symbol {
            anchors.horizontalCenter: parent.horizontalCenter
            name: "star.fill"
            size: 0.16 * shield.size
            color: Ui.Palette.gold
        }
        Text {
            objectName: "levelText"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 0.68 * shield.size
            height: 0.41 * shield.size * 1.15
            text: shield.level
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: Ui.Palette.light
            font.family: Ui.Fonts.rounded
            font.pixelSize: 0.41 * shield.size
            font.weight: Font.Black
            font.italic: true
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: Math.max(1, Math.floor(0.41 * shield.size / 2))
            wrapMode: Text.NoWrap
            // A number too long even at half size gives way at its end.
            elide: Text.ElideRight
        }
    }
}
