pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The reward panel beside the saved ride's summary: the ride's XP and its split, the level bar,
// one line per traffic bonus, unlock, badge, mission and record (or the next badge to earn), and
// the buttons to the career screen and the garage. On its first appearance the shield grows and
// the bar fills along a spring, unless reduce motion is on.
Item {
    id: root
    required property RideCareerCards cards
    readonly property rewardPanel p: root.cards.rewardPanel
    property bool entered: false
    readonly property bool shown: entered || root.cards.reduceMotion

    implicitWidth: 304
    implicitHeight: 492
    Component.onCompleted: entered = true

    component Caption: Text {
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        font.weight: Font.Black
        font.letterSpacing: 1
    }
    component RewardRow: RowLayout {
        id: rewardRow
        property string symbol
        property color tint
        property string caption
        property string title
        spacing: 10
        Rectangle {
            width: 37; height: 37; radius: 18.5
            color: Ui.Palette.tint(rewardRow.tint, 0.14)
            Ui.Symbol { anchors.centerIn: parent; name: rewardRow.symbol; size: 19; color: rewardRow.tint }
        }
        ColumnLayout {
            spacing: 2
            Layout.fillWidth: true
            Caption { text: rewardRow.caption; color: rewardRow.tint }
            Ui.PlainText { text: rewardRow.title; font.weight: Font.DemiBold; elide: Text.ElideRight; Layout.fillWidth: true }
        }
    }

    Ui.PanelCard {
        anchors.fill: parent
        radius: 22
    }
    ColumnLayout {
        anchors { fill: parent; margins: 20 }
        spacing: 15

        // Header.
        RowLayout {
            spacing: 14
            RankShield {
                objectName: "shield"
                level: root.p.level || 1
                size: 62
                scale: root.shown ? 1 : 0.76
                Behavior on scale { enabled: !root.cards.reduceMotion; NumberAnimation { duration: 550; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
            }
            ColumnLayout {
                spacing: 2
                Caption { objectName: "heading"; text: root.p.heading || ""; color: Ui.Palette.gold }
                Text {
                    objectName: "total"
                    text: root.p.totalText || ""
                    color: Ui.Palette.light
                    font.family: Ui.Fonts.rounded
                    font.pixelSize: 29
                    font.bold: true
                }
            }
            Item { Layout.fillWidth: true }
        }

        // Level progress.
        ColumnLayout {
            spacing: 7
            Layout.fillWidth: true
            Ui.XPBar {
                objectName: "levelBar"
                Layout.fillWidth: true
                tint: Ui.Palette.gold
                fraction: root.shown ? (root.p.fraction || 0) : 0
                Behavior on fraction { enabled: !root.cards.reduceMotion; NumberAnimation { duration: 550; easing.type: Easing.OutBack; easing.overshoot: 0.6 } }
            }
            RowLayout {
                Layout.fillWidth: true
                Ui.PlainText { text: root.p.levelTitle || ""; font.pixelSize: 12; font.bold: true }
                Item { Layout.fillWidth: true }
                Text { text: root.p.toNextText || ""; font.family: Ui.Fonts.system; font.pixelSize: 12; color: Ui.Palette.muted }
            }
        }

        // XP split.
        Ui.SelectableCard {
            Layout.fillWidth: true
            implicitHeight: split.implicitHeight + 24
            RowLayout {
                id: split
                anchors { fill: parent; margins: 12 }
                Repeater {
                    model: [[CareerText.rideColumn, root.p.rideText], [CareerText.badgesColumn, root.p.badgeText], [CareerText.missionsColumn, root.p.missionText]]
                    delegate: RowLayout {
                        id: splitColumn
                        required property var modelData
                        required property int index
                        Item { visible: splitColumn.index > 0; Layout.fillWidth: true }
                        ColumnLayout {
                            spacing: 3
                            Caption { objectName: "splitCaption" + splitColumn.index; text: splitColumn.modelData[0]; color: Ui.Palette.muted; Layout.alignment: Qt.AlignHCenter }
                            Text {
                                text: splitColumn.modelData[1] || ""
                                color: Ui.Palette.light
                                font.family: Ui.Fonts.rounded
                                font.pixelSize: 18
                                font.bold: true
                                Layout.alignment: Qt.AlignHCenter
                            }
                        }
                    }
                }
            }
        }

        // Reward list.
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentWidth: availableWidth
            ColumnLayout {
                objectName: "rewardList"
                width: scroll.availableWidth
                spacing: 9
                Item { implicitHeight: 1 }
                Repeater {
                    model: root.cards.rewardRows
                    delegate: Ui.BoundLoader {
                        id: line
                        required property bool badgeRow
                        required property string symbol
                        required property color tint
                        required property string caption
                        required property string title
                        required property careerBadge badge
                        Layout.fillWidth: true
                        sourceComponent: badgeRow ? badgeLine : iconLine
                        Component {
                            id: iconLine
                            RewardRow { symbol: line.symbol; tint: line.tint; caption: line.caption; title: line.title }
                        }
                        Component {
                            id: badgeLine
                            RowLayout {
                                spacing: 10
                                Medal { badge: line.badge; size: 37 }
                                ColumnLayout {
                                    spacing: 2
                                    Caption { text: line.caption; color: Ui.Palette.gold }
                                    Ui.PlainText { text: line.title; font.weight: Font.DemiBold }
                                }
                                Item { Layout.fillWidth: true }
                            }
                        }
                    }
                }
                // Next badge.
                Caption { visible: !!root.p.showsNextBadge; text: CareerText.nextBadgeCaption; color: Ui.Palette.muted }
                RowLayout {
                    visible: !!root.p.showsNextBadge
                    Medal { badge: root.p.nextBadge; size: 40 }
                    ColumnLayout {
                        Ui.PlainText { text: root.p.nextBadge.name; font.bold: true }
                        Text { text: root.p.nextBadge.progressText; font.family: Ui.Fonts.system; color: Ui.Palette.muted }
                    }
                }
                Ui.PlainText {
                    visible: !!root.p.showsNextBadge
                    text: root.p.nextBadge.detail
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    Layout.fillWidth: true
                }
                Row {
                    objectName: "allCollected"
                    visible: !!root.p.showsAllCollected
                    spacing: 6
                    Ui.Symbol { name: "trophy.fill"; color: Ui.Palette.gold; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { text: CareerText.allBadgesCollected; color: Ui.Palette.gold; anchors.verticalCenter: parent.verticalCenter }
                }
                Item { implicitHeight: 1 }
            }
        }

        // Buttons.
        RowLayout {
            spacing: 9
            Ui.Press { objectName: "careerButton"; text: CareerText.careerButton; small: true; onClicked: root.cards.openCareer(CareerSession.Overview) }
            Ui.Press {
                objectName: "garageButton"
                text: CareerText.garageButton
                symbol: "tshirt.fill"
                small: true
                accent: !!root.p.garageAccent
                onClicked: root.cards.openCareer(CareerSession.Garage)
            }
        }
    }
}
