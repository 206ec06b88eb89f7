import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The rider card of the ride overlay: level shield, rider name, featured badge, the ride's XP
// estimate, the XP bar towards the next level and the control line. The whole card is a button
// that opens the career overview.
Item {
    id: root
    required property RideCareerCards cards
    readonly property riderCard c: root.cards.riderCard

    implicitWidth: 262
    implicitHeight: 65
    Accessible.role: Accessible.Button
    Accessible.name: c.name || ""

    Ui.PanelCard {
        anchors.fill: parent
        radius: 16
    }
    RowLayout {
        anchors { fill: parent; leftMargin: 14; rightMargin: 14 }
        spacing: 10
        RankShield { level: root.c.level || 1; size: 41; Layout.alignment: Qt.AlignVCenter }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 4
            // The card keeps its size: the name gives way to the rest of the row, down to
            // nothing, and is elided on its one line.
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                Ui.PlainText {
                    objectName: "riderName"
                    text: root.c.name || ""
                    font.pixelSize: 14
                    font.bold: true
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    // Whole pixels, as the layout places its items: a name that fits shows whole.
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    Layout.preferredWidth: Math.ceil(implicitWidth)
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                }
                Ui.Symbol {
                    objectName: "featuredBadge"
                    visible: (root.c.badgeIcon || "") !== ""
                    name: root.c.badgeIcon || ""
                    color: Ui.Palette.gold
                    size: 13
                }
                Item { Layout.fillWidth: true }
                Text {
                    objectName: "xpText"
                    text: root.c.xpText || ""
                    font.family: Ui.Fonts.rounded
                    font.pixelSize: 13
                    font.bold: true
                    color: Ui.Palette.gold
                }
                Ui.Symbol { objectName: "chevron"; name: "chevron.right"; size: 11; color: Ui.Palette.muted }
            }
            Ui.XPBar {
                Layout.fillWidth: true
                fraction: root.c.fraction || 0
                tint: Ui.Palette.gold
                transform: Scale { yScale: 0.65; origin.y: 3.5 }
            }
            Text {
                text: root.c.controlLine || ""
                font.family: Ui.Fonts.system
                font.pixelSize: 12
                font.weight: Font.Medium
                color: Ui.Palette.muted
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
    }
    HoverHandler { id: hover }
    ToolTip.visible: hover.hovered
    ToolTip.delay: 500
    ToolTip.text: CareerText.riderCardTooltip
    TapHandler {
        onTapped: root.cards.openCareer(CareerSession.Overview)
    }
}
