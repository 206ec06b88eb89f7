import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The Overview tab: this week over the coast picture, the standings of the riders on this
// computer, the featured badge and the garage summary. Three cards switch the tab.
Item {
    id: page
    required property CareerSession session
    // A card asks for another tab (a tab value).
    signal tabChosen(int tab)
    readonly property careerOverview o: session.overview

    implicitWidth: 780
    implicitHeight: 392

    component Heading: Text {
        color: Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        font.weight: Font.Black
        font.letterSpacing: 1
    }

    Row {
        anchors.centerIn: parent
        spacing: 14

        Column {
            spacing: 14
            // Weekly card.
            Item {
                id: weekly
                objectName: "weeklyCard"
                width: 452
                height: 185
                Rectangle {
                    id: clip
                    anchors.fill: parent
                    radius: 15
                    clip: true
                    color: "transparent"
                    layer.enabled: true
                    Canvas {
                        id: coast
                        anchors.fill: parent
                        onPaint: {
                            const ctx = getContext("2d");
                            ctx.reset();
                            ctx.scale(width / 452, height / 185);
                            ctx.fillRule = Qt.WindingFill;
                            const sky = ctx.createLinearGradient(0, 0, 0, 122);
                            sky.addColorStop(0, Ui.Palette.coastSkyTop);
                            sky.addColorStop(1, Ui.Palette.coastSkyHorizon);
                            ctx.fillStyle = sky;
                            ctx.fillRect(0, 0, 452, 185);
                            ctx.beginPath();
                            ctx.arc(299 + 33.5, 44 + 33.5, 33.5, 0, 2 * Math.PI);
                            ctx.fillStyle = Ui.Palette.coastSun;
                            ctx.fill();
                            const polys = [
                                [Ui.Palette.coastFarHills, [180,121, 235,68, 270,91, 290,82, 329,112, 400,72, 452,105, 452,163, 180,163]],
                                [Ui.Palette.coastHeadland, [0,122, 250,80, 267,86, 282,99, 311,114, 331,121, 0,136]],
                                [Ui.Palette.coastSea, [0,122, 452,122, 452,185, 0,185]],
                                [Ui.Palette.coastSeaGlint, [234,122, 410,122, 313,126, 374,129, 249,131, 342,126]],
                                [Ui.Palette.coastCliff, [332,124, 362,111, 389,80, 404,84, 423,67, 452,60, 452,145]],
                                [Ui.Palette.coastShore, [0,134, 161,108, 245,122, 292,142, 354,134, 419,98, 452,95, 452,185, 0,185]]];
                            for (const [colour, pts] of polys) {
                                ctx.beginPath();
                                ctx.moveTo(pts[0], pts[1]);
                                for (let i = 2; i < pts.length; i += 2)
                                    ctx.lineTo(pts[i], pts[i + 1]);
                                ctx.closePath();
                                ctx.fillStyle = colour;
                                ctx.fill();
                            }
                            ctx.fillStyle = Ui.Palette.coastShore;
                            for (const [x, y] of [[255,127], [271,136], [389,128], [401,119], [427,118], [445,104]]) {
                                ctx.beginPath();
                                ctx.moveTo(x - 6, y); ctx.lineTo(x - 3, y - 11); ctx.lineTo(x - 5, y - 11);
                                ctx.lineTo(x, y - 28); ctx.lineTo(x + 5, y - 11); ctx.lineTo(x + 3, y - 11);
                                ctx.lineTo(x + 6, y);
                                ctx.closePath();
                                ctx.fill();
                            }
                            const shade = ctx.createLinearGradient(0, 92.5, 0.72 * 452, 92.5);
                            shade.addColorStop(0, Ui.Palette.coastShade);
                            shade.addColorStop(0.5, Ui.Palette.tint(Ui.Palette.coastShade, 0.92));
                            shade.addColorStop(1, Ui.Palette.tint(Ui.Palette.coastShade, 0));
                            ctx.fillStyle = shade;
                            ctx.fillRect(0, 0, 0.72 * 452, 185);
                        }
                    }
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 15
                    color: "transparent"
                    border.color: Ui.Palette.line
                    border.width: 1
                }
                Column {
                    id: weekColumn
                    anchors.fill: parent
                    anchors.margins: 18
                    spacing: 10
                    Row {
                        spacing: 8
                        Heading { text: CareerText.thisWeekHeading; color: Ui.Palette.light }
                        Heading { objectName: "streakText"; text: page.o.streakText; color: Ui.Palette.gold }
                    }
                    Row {
                        id: minutesRow
                        height: 40
                        spacing: 6
                        Text {
                            id: minutes
                            objectName: "weekMinutes"
                            // The figure shrinks when a week's minutes are too long for the card.
                            width: Math.min(implicitWidth, weekColumn.width - goal.implicitWidth - minutesRow.spacing
                                            - (check.visible ? check.width + minutesRow.spacing : 0))
                            text: page.o.minutesText
                            color: Ui.Palette.light
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 42
                            font.bold: true
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                            elide: Text.ElideRight
                        }
                        Text {
                            id: goal
                            anchors.baseline: minutes.baseline
                            text: page.o.goalText
                            color: Ui.Palette.tint(Ui.Palette.light, 0.85)
                            font.family: Ui.Fonts.system
                            font.pixelSize: 15
                            font.bold: true
                        }
                        Ui.Symbol {
                            id: check
                            visible: page.o.goalDone
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark.circle.fill"
                            color: Ui.Palette.mint
                        }
                    }
                    Ui.XPBar { width: 212; fraction: page.o.goalFraction; tint: Ui.Palette.mint }
                }
                Row {
                    id: totals
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 18
                    spacing: 18
                    // The space before the link gives way first; figures too long for what is
                    // left shrink together, the shorter no further than its smallest size, and the
                    // longer ends in an ellipsis past its own.
                    readonly property real figureRoom: width - missions.width - 3 * spacing
                    readonly property real wanted: distance.wanted + ascent.wanted
                    readonly property real scale: Math.min(1, figureRoom / wanted)
                    readonly property bool distanceLonger: distance.wanted > ascent.wanted
                    component Figure: Row {
                        id: figure
                        property string symbol
                        property string label
                        property color shade: Ui.Palette.light
                        property real room: wanted
                        readonly property real wanted: icon.width + spacing + labelText.implicitWidth
                        // What it takes at the smallest size.
                        readonly property real least: icon.width + spacing + Math.ceil(smallest.advanceWidth) + 1
                        spacing: 5
                        TextMetrics {
                            id: smallest
                            font.family: Ui.Fonts.system
                            font.pixelSize: labelText.minimumPixelSize
                            font.bold: true
                            text: figure.label
                        }
                        Ui.Symbol { id: icon; name: figure.symbol; size: 14; color: figure.shade }
                        Text {
                            id: labelText
                            width: Math.min(implicitWidth, figure.room - icon.width - figure.spacing)
                            text: figure.label
                            color: figure.shade
                            font.family: Ui.Fonts.system
                            font.pixelSize: 14
                            font.bold: true
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 9
                            elide: Text.ElideRight
                        }
                    }
                    Figure {
                        id: distance
                        symbol: "bicycle"
                        label: page.o.distanceText
                        room: totals.distanceLonger ? totals.figureRoom - ascent.room : Math.min(wanted, Math.max(least, wanted * totals.scale))
                    }
                    Figure {
                        id: ascent
                        symbol: "mountain.2.fill"
                        label: page.o.ascentText
                        room: totals.distanceLonger ? Math.min(wanted, Math.max(least, wanted * totals.scale)) : totals.figureRoom - distance.room
                    }
                    Item { width: Math.max(0, Math.min(120, totals.figureRoom - totals.wanted)); height: 1 }
                    Row {
                        id: missions
                        spacing: 3
                        Text { text: CareerText.missionsLink; color: Ui.Palette.mint; font.family: Ui.Fonts.system; font.pixelSize: 14; font.bold: true }
                        Ui.Symbol { name: "chevron.right"; size: 14; color: Ui.Palette.mint }
                    }
                }
                MouseArea {
                    id: weeklyArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: page.tabChosen(CareerSession.Missions)
                }
                ToolTip.visible: weeklyArea.containsMouse
                ToolTip.text: CareerText.weeklyHelp
                ToolTip.delay: 500
            }
            // Standings card.
            Ui.SelectableCard {
                width: 452
                height: 193
                Column {
                    anchors.fill: parent
                    anchors.margins: 15
                    spacing: 8
                    Item {
                        width: parent.width
                        height: 14
                        Heading { text: CareerText.onThisComputer }
                        Heading { anchors.right: parent.right; text: CareerText.allTimeXP; color: Ui.Palette.gold }
                    }
                    ScrollView {
                        width: parent.width
                        height: parent.height - 14 - 8 - rule.height - 8
                        ScrollBar.vertical.policy: ScrollBar.AsNeeded
                        Column {
                            width: 422
                            spacing: 4
                            Repeater {
                                model: page.session.standings
                                delegate: Rectangle {
                                    id: row
                                    required property string place
                                    required property bool gold
                                    required property string name
                                    required property string levelText
                                    required property string xpText
                                    required property bool active
                                    required property color jersey
                                    width: 422
                                    height: 38
                                    radius: 8
                                    color: active ? Ui.Palette.tint(Ui.Palette.mint, 0.12) : Ui.Palette.tint(Ui.Palette.light, 0.045)
                                    Row {
                                        anchors.fill: parent
                                        anchors.leftMargin: 11
                                        anchors.rightMargin: 11
                                        spacing: 10
                                        Text {
                                            width: 20
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: row.place
                                            color: row.gold ? Ui.Palette.gold : Ui.Palette.muted
                                            font.family: Ui.Fonts.rounded
                                            font.pixelSize: 14
                                            font.bold: true
                                        }
                                        Ui.Symbol { anchors.verticalCenter: parent.verticalCenter; name: "tshirt.fill"; size: 17; color: row.jersey }
                                        // The level and the XP take what they need, at least 40
                                        // and 75 wide; the name gives way.
                                        Ui.PlainText {
                                            objectName: "standingName"
                                            width: Math.max(0, 422 - 22 - 20 - 17 - levelColumn.width - xpColumn.width - 50)
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: row.name
                                            font.bold: true
                                            elide: Text.ElideRight
                                        }
                                        Heading {
                                            id: levelColumn
                                            width: Math.max(40, implicitWidth)
                                            anchors.verticalCenter: parent.verticalCenter
                                            text: row.levelText
                                        }
                                        Text {
                                            id: xpColumn
                                            width: Math.max(75, implicitWidth)
                                            anchors.verticalCenter: parent.verticalCenter
                                            horizontalAlignment: Text.AlignRight
                                            text: row.xpText
                                            color: Ui.Palette.light
                                            font.family: Ui.Fonts.system
                                            font.pixelSize: 14
                                            font.bold: true
                                        }
                                    }
                                }
                            }
                            Text {
                                visible: page.o.addRiderHint
                                topPadding: 9
                                bottomPadding: 9
                                text: page.o.hintText
                                color: Ui.Palette.muted
                                font.family: Ui.Fonts.system
                                font.pixelSize: 13
                            }
                        }
                    }
                    Text {
                        id: rule
                        text: page.o.xpRule
                        color: Ui.Palette.muted
                        font.family: Ui.Fonts.system
                        font.pixelSize: 12
                        font.weight: Font.Medium
                    }
                }
            }
        }

        Column {
            spacing: 14
            width: 780 - 452 - 14
            // Featured badge card.
            Ui.SelectableCard {
                objectName: "badgeCard"
                width: parent.width
                height: 212
                RadialGradientBox { anchors.fill: parent }
                Column {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 10
                    Item {
                        width: parent.width
                        height: 16
                        Heading { objectName: "badgeHeading"; text: page.o.badgeHeading }
                        Row {
                            anchors.right: parent.right
                            spacing: 6
                            Text { text: page.o.badgeCount; color: Ui.Palette.gold; font.family: Ui.Fonts.rounded; font.pixelSize: 14; font.bold: true }
                            Ui.Symbol { name: "chevron.right"; size: 12; color: Ui.Palette.muted }
                        }
                    }
                    Medal { anchors.horizontalCenter: parent.horizontalCenter; badge: page.o.badge; size: 88 }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: page.o.badge.name
                        color: Ui.Palette.light
                        font.family: Ui.Fonts.system
                        font.pixelSize: 20
                        font.weight: Font.Black
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: page.o.badgeLine
                        color: Ui.Palette.muted
                        font.family: Ui.Fonts.system
                        font.pixelSize: 13
                        font.weight: Font.Medium
                        elide: Text.ElideRight
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: page.tabChosen(CareerSession.Badges) }
            }
            // Garage card.
            Ui.SelectableCard {
                width: parent.width
                height: 166
                Column {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 13
                    Item {
                        width: parent.width
                        height: 14
                        Heading { text: CareerText.garageHeading }
                        Ui.Symbol { anchors.right: parent.right; name: "chevron.right"; size: 12; color: Ui.Palette.muted }
                    }
                    Row {
                        spacing: 12
                        Ui.Symbol { name: "tshirt.fill"; size: 32; color: page.o.jersey }
                        Ui.Symbol { name: "bicycle"; size: 32; color: page.o.frame }
                        Column {
                            spacing: 4
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: page.o.jerseyText; color: Ui.Palette.light; font.family: Ui.Fonts.system; font.pixelSize: 16; font.bold: true }
                            Text {
                                width: 170
                                text: page.o.frameTitle
                                color: Ui.Palette.muted
                                font.family: Ui.Fonts.system
                                font.pixelSize: 13
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 10
                                elide: Text.ElideRight
                            }
                        }
                    }
                    Rectangle { width: parent.width; height: 1; color: Ui.Palette.line }
                    Row {
                        spacing: 8
                        Ui.Symbol {
                            name: page.o.fullCollection ? "checkmark.seal.fill" : "lock.fill"
                            size: 14
                            color: page.o.fullCollection ? Ui.Palette.mint : Ui.Palette.gold
                        }
                        Text {
                            objectName: "unlockText"
                            text: page.o.unlockText
                            color: page.o.fullCollection ? Ui.Palette.mint : Ui.Palette.light
                            font.family: Ui.Fonts.system
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                }
                MouseArea { anchors.fill: parent; onClicked: page.tabChosen(CareerSession.Garage) }
            }
        }
    }

    component RadialGradientBox: Canvas {
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const g = ctx.createRadialGradient(width / 2, height / 2, 12, width / 2, height / 2, 140);
            g.addColorStop(0, Ui.Palette.tint(Ui.Palette.gold, 0.11));
            g.addColorStop(1, Ui.Palette.tint(Ui.Palette.dark, 0));
            ctx.fillStyle = g;
            ctx.fillRect(0, 0, width, height);
        }
    }
}
