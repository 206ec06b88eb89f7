import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The route banner: a drawn landscape in the world's tint with "MULTIPLAYER" and the title.
Rectangle {
    id: banner
    property string title
    property color tint
    implicitHeight: 75
    radius: 14
    clip: true
    border.width: 1
    border.color: Ui.Palette.line
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: Ui.Palette.background }
        GradientStop { position: 1; color: Ui.Palette.tint(banner.tint, 0.68) }
    }
    Canvas {
        anchors.fill: parent
        onPaint: {
            const c = getContext("2d")
            const w = width, h = height
            c.reset()
            c.fillStyle = Ui.Palette.tint(Ui.Palette.light, 0.72)
            c.beginPath(); c.ellipse(w - 60, 11, 31, 31); c.fill()
            const ridge = (points, alpha) => {
                c.fillStyle = Ui.Palette.tint(Ui.Palette.background, alpha)
                c.beginPath()
                c.moveTo(points[0][0] * w, points[0][1] * h)
                for (let i = 1; i < points.length; ++i)
                    c.lineTo(points[i][0] * w, points[i][1] * h)
                c.closePath(); c.fill()
            }
            ridge([[0, 1], [0.52, 0.68], [0.66, 0.19], [0.76, 0.54], [0.83, 0.35], [1, 0.7], [1, 1]], 0.4)
            ridge([[0, 1], [0.54, 0.62], [0.72, 0.84], [0.92, 0.43], [1, 0.27], [1, 1]], 0.76)
        }
    }
    Column {
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        SheetCaption { text: SocialUiText.multiplayerCaption; color: banner.tint }
        Ui.HeavyText {
            text: banner.title
            font.pixelSize: 21
        }
    }
}
