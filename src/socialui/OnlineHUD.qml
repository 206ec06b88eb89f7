pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The group card over an online ride: room and count, the cheer line, the route row or the
// sprint block, and the three nearest riders with a cheer button each.
Ui.PanelCard {
    id: card
    required property OnlineHudModel hud
    visible: hud.riding
    radius: 15
    width: 262
    height: column.implicitHeight + 26

    ColumnLayout {
        id: column
        x: 13
        y: 13
        width: parent.width - 26
        spacing: 7

        RowLayout {
            spacing: 7
            Layout.fillWidth: true
            Ui.Symbol { name: card.hud.icon; size: 13; color: Ui.Palette.mint }
            Ui.PlainText {
                objectName: "hudTitle"
                text: card.hud.title
                font.pixelSize: 11
                font.weight: Font.Black
                font.letterSpacing: 1
                elide: Text.ElideRight
            }
            Item { Layout.fillWidth: true }
            Ui.PlainText {
                objectName: "hudCount"
                visible: card.hud.hasState
                text: card.hud.count
                font.pixelSize: 12
                font.bold: true
                font.family: Ui.Fonts.rounded
                color: Ui.Palette.muted
            }
        }
        Ui.PlainText {
            visible: !card.hud.hasState
            text: card.hud.waiting
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Ui.Palette.muted
        }
        RowLayout {
            visible: card.hud.showsCheer
            spacing: 5
            Ui.Symbol { name: "hands.clap.fill"; size: 13; color: Ui.Palette.accent }
            Ui.PlainText { text: card.hud.cheer; font.pixelSize: 13; font.bold: true; color: Ui.Palette.accent; elide: Text.ElideRight }
        }
        RowLayout {
            visible: card.hud.showsRouteRow
            spacing: 5
            Layout.fillWidth: true
            Ui.Symbol { name: "flag.checkered"; size: 12; color: Ui.Palette.muted }
            Ui.PlainText { objectName: "hudRouteLeft"; text: card.hud.routeLeft; font.pixelSize: 12; font.weight: Font.DemiBold; color: Ui.Palette.muted }
            Item { Layout.fillWidth: true }
            Ui.Symbol {
                visible: card.hud.shareLocation
                name: "map.fill"
                size: 12
                color: card.hud.mapAvailable ? Ui.Palette.mint : Ui.Palette.accent
            }
            Ui.PlainText {
                visible: card.hud.shareLocation
                text: card.hud.mapLabel
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: card.hud.mapAvailable ? Ui.Palette.mint : Ui.Palette.accent
            }
        }
        ColumnLayout {
            visible: card.hud.showsSprintBlock
            spacing: 4
            Layout.fillWidth: true
            RowLayout {
                spacing: 6
                Layout.fillWidth: true
                Ui.Symbol { name: "tshirt.fill"; size: 13; color: Ui.Palette.mint }
                Ui.PlainText { objectName: "hudJersey"; text: card.hud.jersey; font.pixelSize: 13; font.bold: true; elide: Text.ElideRight }
                Item { Layout.fillWidth: true }
                Ui.PlainText {
                    visible: card.hud.best !== ""
                    text: card.hud.best
                    font.pixelSize: 13
                    font.bold: true
                    font.family: Ui.Fonts.rounded
                    color: Ui.Palette.mint
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Ui.PlainText {
                    objectName: "hudSprint"
                    text: card.hud.sprint
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: card.hud.inGate ? Ui.Palette.mint : Ui.Palette.muted
                }
                Item { Layout.fillWidth: true }
                Ui.PlainText {
                    visible: card.hud.last !== ""
                    text: card.hud.last
                    font.pixelSize: 12
                    font.weight: Font.Medium
                    color: Ui.Palette.muted
                }
            }
        }
        Rectangle {
            visible: card.hud.showsRiders
            Layout.fillWidth: true
            implicitHeight: 1
            color: Ui.Palette.line
        }
        Repeater {
            id: riders
            model: card.hud.riders
            delegate: RowLayout {
                id: rider
                required property string riderId
                required property string name
                required property color shirt
                required property bool demo
                required property string watts
                required property string gap
                required property string cheerLabel
                objectName: "rider " + riderId
                spacing: 5
                Layout.fillWidth: true
                Ui.Symbol { name: "tshirt.fill"; size: 11; color: rider.shirt }
                Ui.PlainText { text: rider.name; font.pixelSize: 12; font.weight: Font.DemiBold; elide: Text.ElideRight; Layout.maximumWidth: 90 }
                Ui.Symbol {
                    visible: rider.demo
                    name: "play.circle"
                    size: 11
                    color: Ui.Palette.muted
                    ToolTip.text: SocialUiText.demoRider
                    ToolTip.visible: demoHover.hovered
                    HoverHandler { id: demoHover }
                }
                Item { Layout.fillWidth: true }
                Ui.PlainText { text: rider.watts; font.pixelSize: 11; font.bold: true; font.family: Ui.Fonts.rounded; color: Ui.Palette.muted }
                Ui.PlainText { objectName: "gap"; text: rider.gap; font.pixelSize: 11; font.bold: true; font.family: Ui.Fonts.rounded }
                Rectangle {
                    implicitWidth: 26
                    implicitHeight: 24
                    radius: 7
                    color: Ui.Palette.tint(Ui.Palette.accent, 0.13)
                    Accessible.name: rider.cheerLabel
                    Ui.Symbol { anchors.centerIn: parent; name: "hands.clap.fill"; size: 13; color: Ui.Palette.accent }
                    MouseArea { anchors.fill: parent; onClicked: card.hud.cheerRider(rider.riderId) }
                    ToolTip.text: rider.cheerLabel
                    ToolTip.visible: cheerHover.hovered
                    HoverHandler { id: cheerHover }
                }
            }
        }
    }
}
