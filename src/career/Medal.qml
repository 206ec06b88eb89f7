pragma ComponentBehavior: Bound
import QtQuick
import Qt5Compat.GraphicalEffects as GE
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// One badge as a round medal: earned ones get a rim, an inner ring, a white symbol and a gold
// star; badges in progress a grey disc with a progress arc in the family colour, from the top
// clockwise. `badge` is a careerBadge (earned, family, arc, icon, accessibleName).
Item {
    id: medal
    property careerBadge badge
    property real size: 55
    readonly property bool earned: badge.earned
    readonly property color family: badge.family
    readonly property color tint: earned ? family : Ui.Palette.tint(Ui.Palette.muted, 0.5)

    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: badge.accessibleName


    Item {
        id: stack
        anchors.fill: parent
        Canvas {
            id: canvas
            anchors.fill: parent
            property var look: [medal.earned, medal.tint, medal.family, medal.badge.arc]
            onLookChanged: requestPaint()
            onWidthChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                const s = medal.size, c = s / 2;
                const disc = ctx.createLinearGradient(0, 0, 0, s);
                disc.addColorStop(0, Ui.Palette.tint(medal.tint, 0.45));
                disc.addColorStop(1, Ui.Palette.tint(medal.tint, 0.04));
                ctx.beginPath();
                ctx.arc(c, c, c, 0, 2 * Math.PI);
                ctx.fillStyle = disc;
                ctx.fill();
                if (medal.earned) {
                    const lw = 0.07 * s;
                    const rim = ctx.createLinearGradient(0, 0, s, s);
                    rim.addColorStop(0, Ui.Palette.light);
                    rim.addColorStop(1 / 3, medal.tint);
                    rim.addColorStop(2 / 3, Ui.Palette.tint(medal.tint, 0.65));
                    rim.addColorStop(1, medal.tint);
                    ctx.beginPath();
                    ctx.arc(c, c, c - lw / 2, 0, 2 * Math.PI);
                    ctx.lineWidth = lw;
                    ctx.strokeStyle = rim;
                    ctx.stroke();
                    ctx.beginPath();
                    ctx.arc(c, c, c - 0.11 * s - 0.65, 0, 2 * Math.PI);
                    ctx.lineWidth = 1.3;
                    ctx.strokeStyle = Ui.Palette.tint(Ui.Palette.light, 0.24);
                    ctx.stroke();
                } else {
                    const tw = 0.06 * s;
                    ctx.beginPath();
                    ctx.arc(c, c, c - tw / 2, 0, 2 * Math.PI);
                    ctx.lineWidth = tw;
                    ctx.strokeStyle = Ui.Palette.tint(Ui.Palette.light, 0.12);
                    ctx.stroke();
                    const arc = medal.badge.arc;
                    if (arc > 0) {
                        ctx.beginPath();
                        ctx.arc(c, c, c - 0.03 * s, -Math.PI / 2, -Math.PI / 2 + 2 * Math.PI * arc);
                        ctx.lineWidth = 0.058 * s;
                        ctx.lineCap = "round";
                        ctx.strokeStyle = medal.family;
                        ctx.stroke();
                    }
                }
            }
        }
        Ui.Symbol {
            anchors.centerIn: parent
            name: medal.badge.icon
            size: 0.35 * medal.size
            font.weight: Font.DemiBold
            color: medal.earned ? Ui.Palette.light : Ui.Palette.tint(Ui.Palette.muted, 0.72)
        }
        Rectangle {
            visible: medal.earned
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.verticalCenter: parent.verticalCenter
            anchors.verticalCenterOffset: 0.41 * medal.size
            width: star.implicitWidth + 0.06 * medal.size
            height: star.implicitHeight + 0.06 * medal.size
            radius: width / 2
            color: Ui.Palette.background
            Ui.Symbol {
                id: star
                anchors.centerIn: parent
                name: "star.fill"
                size: 0.19 * medal.size
                font.bold: true
                color: Ui.Palette.gold
            }
        }
    }
    layer.enabled: earned
    layer.effect: GE.Glow {
        radius: medal.size / 10
        samples: 9
        color: Ui.Palette.tint(medal.tint, 0.18)
        transparentBorder: true
    }
}
