pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The Missions tab: the weekly goal with its ±5 min steps, the six mission cards (a click
// tracks or untracks one on the ride HUD) and the XP earned from missions.
Item {
    id: page
    required property CareerSession session
    readonly property careerMissions m: session.missions

    implicitWidth: 780
    implicitHeight: 392

    Column {
        anchors.centerIn: parent
        spacing: 12
        width: 3 * 252 + 2 * 12

        Item {
            width: parent.width
            height: 34
            Row {
                spacing: 8
                anchors.verticalCenter: parent.verticalCenter
                Ui.Symbol { name: "timer"; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: CareerText.weeklyGoalTitle
                    color: Ui.Palette.light
                    font.family: Ui.Fonts.system
                    font.pixelSize: 14
                    font.bold: true
                }
                Ui.IconButton {
                    objectName: "goalDown"
                    icon: "minus"
                    label: CareerText.decreaseGoal
                    size: 32
                    enabled: page.m.canDecrease
                    opacity: enabled ? 1 : 0.35
                    onClicked: page.session.stepGoal(-5)
                }
                Text {
                    objectName: "goalText"
                    width: 79
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: page.m.goalText
                    color: Ui.Palette.light
                    font.family: Ui.Fonts.rounded
                    font.pixelSize: 15
                    font.bold: true
                }
                Ui.IconButton {
                    objectName: "goalUp"
                    icon: "plus"
                    label: CareerText.increaseGoal
                    size: 32
                    enabled: page.m.canIncrease
                    onClicked: page.session.stepGoal(5)
                }
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: page.m.hint
                color: Ui.Palette.muted
                font.family: Ui.Fonts.system
                font.pixelSize: 13
            }
        }

        Grid {
            columns: 3
            spacing: 12
            Repeater {
                model: page.session.missionCards
                delegate: Ui.SelectableCard {
                    id: card
                    required property string missionId
                    required property string name
                    required property string detail
                    required property bool tracked
                    required property color tint
                    required property string symbol
                    required property string heading
                    required property bool personal
                    required property string reward
                    required property string tooltip
                    required property string progressText
                    required property double fraction
                    required property string trackLabel
                    required property string trackSymbol
                    objectName: "mission_" + missionId
                    width: 252
                    height: 152
                    selected: tracked
                    Column {
                        anchors.fill: parent
                        anchors.margins: 14
                        spacing: 6
                        Item {
                            width: parent.width
                            height: 21
                            Row {
                                spacing: 6
                                anchors.verticalCenter: parent.verticalCenter
                                Ui.Symbol { name: card.symbol; size: 16; font.bold: true; color: card.tint }
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: card.heading
                                    color: card.tint
                                    font.family: Ui.Fonts.system
                                    font.pixelSize: 11
                                    font.weight: Font.Black
                                    font.letterSpacing: 1
                                }
                            }
                            Text {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.reward
                                color: card.personal ? Ui.Palette.muted : Ui.Palette.gold
                                font.family: card.personal ? Ui.Fonts.system : Ui.Fonts.rounded
                                font.pixelSize: card.personal ? 12 : 14
                                font.bold: !card.personal
                                font.weight: card.personal ? Font.Medium : Font.Bold
                            }
                        }
                        Text {
                            text: card.name
                            color: Ui.Palette.light
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 17
                            font.bold: true
                        }
                        Text {
                            width: parent.width
                            text: card.detail
                            color: Ui.Palette.muted
                            font.family: Ui.Fonts.system
                            font.pixelSize: 13
                            font.weight: Font.Medium
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 11
                            elide: Text.ElideRight
                        }
                        Item { width: 1; height: 10 }
                        Ui.XPBar {
                            width: parent.width
                            fraction: card.fraction
                            tint: card.tint
                        }
                        Item {
                            width: parent.width
                            height: 18
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: card.progressText
                                color: Ui.Palette.light
                                font.family: Ui.Fonts.rounded
                                font.pixelSize: 14
                                font.bold: true
                            }
                            Row {
                                anchors.right: parent.right
                                anchors.verticalCenter: parent.verticalCenter
                                spacing: 4
                                readonly property color shade: card.tracked ? Ui.Palette.accent : Ui.Palette.muted
                                Ui.Symbol { name: card.trackSymbol; size: 12; color: parent.shade }
                                Text {
                                    text: card.trackLabel
                                    color: parent.shade
                                    font.family: Ui.Fonts.system
                                    font.pixelSize: 12
                                    font.bold: true
                                }
                            }
                        }
                    }
                    MouseArea {
                        id: cardArea
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: page.session.toggleTracking(card.missionId)
                    }
                    ToolTip.visible: cardArea.containsMouse
                    ToolTip.text: tooltip
                    ToolTip.delay: 500
                }
            }
        }

        Item {
            width: parent.width
            height: 18
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: page.m.resetRule
                color: Ui.Palette.muted
                font.family: Ui.Fonts.system
                font.pixelSize: 12
            }
            Text {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: page.m.xpText
                color: Ui.Palette.gold
                font.family: Ui.Fonts.rounded
                font.pixelSize: 14
                font.bold: true
            }
        }
    }
}
