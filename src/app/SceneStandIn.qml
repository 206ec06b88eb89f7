import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.App

// Stand-in for the 3D scene until it lands: a sky, a ground band and road marks that move
// with the ride's distance, so a running ride is visible.
Item {
    id: scene
    required property Game game
    clip: true

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#1b3b63" }
            GradientStop { position: 0.55; color: "#4d7ea8" }
            GradientStop { position: 0.56; color: "#2f5d3a" }
            GradientStop { position: 1.0; color: "#17301d" }
        }
    }
    // The road, in perspective.
    Canvas {
        id: road
        anchors.fill: parent
        property real offset: (scene.game.scenePosition % 8) / 8
        onOffsetChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const w = width, h = height, horizon = h * 0.555, cx = w / 2;
            ctx.fillStyle = "#3a3f47";
            ctx.beginPath();
            ctx.moveTo(cx - 6, horizon); ctx.lineTo(cx + 6, horizon);
            ctx.lineTo(cx + w * 0.38, h); ctx.lineTo(cx - w * 0.38, h);
            ctx.closePath(); ctx.fill();
            ctx.fillStyle = "#e8e2c8";
            for (let i = 0; i < 14; ++i) {
                const a = (i + offset) / 14, b = (i + offset + 0.45) / 14;
                const y1 = horizon + (h - horizon) * a * a, y2 = horizon + (h - horizon) * b * b;
                const half1 = 1 + 6 * a, half2 = 1 + 6 * b;
                ctx.beginPath();
                ctx.moveTo(cx - half1, y1); ctx.lineTo(cx + half1, y1);
                ctx.lineTo(cx + half2, y2); ctx.lineTo(cx - half2, y2);
                ctx.closePath(); ctx.fill();
            }
        }
    }
}
