pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Career
import Pedalmoor.Screens as Screens

// The career sheet: header with rank shield, name, level and XP; the five tabs; the page of
// the current tab; and the action row for idle, riding and results. Every page starts fresh
// when its tab is chosen. The host keeps the tab: it gives it as `careerTab` and sets it on
// tabChosen. With the Garage tab the host shows the garage instead.
Item {
    id: panel
    required property CareerSession session
    // The tab shown, a tab value (`CareerSession.Missions`).
    required property int careerTab
    signal tabChosen(int tab)
    readonly property careerHeader h: session.header
    readonly property careerActionRow actions: session.actionRow

    width: 828
    height: 610

    Ui.PanelCard {
        anchors.fill: parent
        radius: 25
    }

    Column {
        anchors.fill: parent
        anchors.leftMargin: 24
        anchors.rightMargin: 24
        anchors.topMargin: 21
        anchors.bottomMargin: 21
        spacing: 13

        // Header.
        Item {
            objectName: "careerHeader"
            width: parent.width
            height: 58
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 14
                RankShield {
                    objectName: "rankShield"
                    anchors.verticalCenter: parent.verticalCenter
                    level: panel.h.level
                    size: 56
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    Row {
                        spacing: 8
                        Ui.HeavyText {
                            objectName: "riderName"
                            width: Math.min(implicitWidth, 320)
                            text: panel.h.name
                            font.pixelSize: 24
                            elide: Text.ElideRight
                        }
                        Ui.Symbol {
                            objectName: "featuredSymbol"
                            visible: panel.h.hasFeatured
                            anchors.verticalCenter: parent.verticalCenter
                            name: panel.h.featuredIcon
                            size: 17
                            font.weight: Font.DemiBold
                            color: Ui.Palette.gold
                            HoverHandler { id: featuredHover }
                            ToolTip.visible: featuredHover.hovered
                            ToolTip.text: panel.h.featuredName
                        }
                    }
                    Text {
                        objectName: "levelLine"
                        text: panel.h.levelLine
                        color: Ui.Palette.gold
                        font.family: Ui.Fonts.system
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 1
                    }
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Column {
                    width: 290
                    spacing: 7
                    anchors.verticalCenter: parent.verticalCenter
                    // The XP on the left and the way to the next level on the right; when the two
                    // do not fit side by side (the largest careers), the way goes under the XP.
                    Item {
                        id: figures
                        readonly property real line: 18
                        readonly property bool stacked: xpText.implicitWidth + 8 + toNextText.implicitWidth > width
                        width: parent.width
                        height: stacked ? 2 * line : line
                        Text {
                            id: xpText
                            objectName: "xpText"
                            y: (figures.line - height) / 2
                            text: panel.h.xpText
                            color: Ui.Palette.light
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 15
                            font.bold: true
                        }
                        Text {
                            id: toNextText
                            objectName: "toNextText"
                            anchors.right: parent.right
                            y: (figures.stacked ? figures.line : 0) + (figures.line - height) / 2
                            text: panel.h.toNextText
                            color: Ui.Palette.muted
                            font.family: Ui.Fonts.system
                            font.pixelSize: 11
                            font.weight: Font.Black
                            font.letterSpacing: 1
                        }
                    }
                    Ui.XPBar { width: parent.width; fraction: panel.h.fraction; tint: Ui.Palette.gold }
                }
                Item { width: 0; height: 1 }
                Ui.IconButton {
                    objectName: "closeButton"
                    anchors.verticalCenter: parent.verticalCenter
                    icon: "xmark"
                    label: CareerText.closeCareer
                    size: 33
                    onClicked: panel.session.trigger(CareerSession.BackToRide)
                }
            }
        }

        // Tabs.
        Row {
            id: tabBar
            spacing: 7
            readonly property real cell: (parent.width - 4 * spacing) / 5
            Repeater {
                model: panel.session.tabCards
                delegate: Ui.SelectableCard {
                    id: tab
                    required property int tabValue
                    required property string title
                    required property string symbol
                    objectName: "tab_" + title
                    readonly property bool current: panel.careerTab === tabValue
                    width: tabBar.cell
                    height: 40
                    selected: current
                    Row {
                        anchors.centerIn: parent
                        spacing: 6
                        Ui.Symbol {
                            anchors.verticalCenter: parent.verticalCenter
                            name: tab.symbol
                            size: 15
                            color: tab.current ? Ui.Palette.light : Ui.Palette.muted
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tab.title
                            color: tab.current ? Ui.Palette.light : Ui.Palette.muted
                            font.family: Ui.Fonts.system
                            font.pixelSize: 14
                            font.bold: true
                        }
                    }
                    MouseArea { anchors.fill: parent; onClicked: panel.tabChosen(tab.tabValue) }
                    Accessible.role: Accessible.PageTab
                    Accessible.name: title
                }
            }
        }

        // Content: a fresh page whenever the tab changes.
        Ui.BoundLoader {
            id: content
            objectName: "content"
            width: 780
            height: 392
            sourceComponent: {
                switch (panel.careerTab) {
                case CareerSession.Overview: return overviewPage;
                case CareerSession.Badges: return badgesPage;
                case CareerSession.Missions: return missionsPage;
                case CareerSession.Stats: return statsPage;
                default: return emptyPage;
                }
            }
        }

        // Action row.
        Item {
            width: parent.width
            height: 39
            Row {
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Repeater {
                    model: panel.session.leadingActions
                    delegate: actionButton
                }
            }
            Row {
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                Text {
                    objectName: "savedNote"
                    visible: panel.actions.savedNote
                    anchors.verticalCenter: parent.verticalCenter
                    text: panel.actions.note
                    color: Ui.Palette.muted
                    font.family: Ui.Fonts.system
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
                Repeater {
                    model: panel.session.trailingActions
                    delegate: actionButton
                }
            }
        }
    }

    Component {
        id: actionButton
        Ui.Press {
            required property int actionValue
            required property string key
            required property string label
            required symbol // the button's own properties, filled from the row
            required accent
            objectName: "action_" + key
            small: true
            text: label
            onClicked: panel.session.trigger(actionValue)
        }
    }
    Component { id: overviewPage; OverviewPage { session: panel.session; onTabChosen: (tab) => panel.tabChosen(tab) } }
    Component { id: badgesPage; BadgeGallery { session: panel.session } }
    Component { id: missionsPage; MissionsPage { session: panel.session } }
    Component { id: statsPage; Screens.Stats { objectName: "statsPage"; stats: panel.session.stats } }
    Component { id: emptyPage; Item {} }
}
