pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The card that frames every settings screen: the top row (wordmark, bike and career chips, the
// rider and the close button), the seven section buttons, the open screen, and the action bar
// of the idle preview or of the ride under the card. Everything comes from `setup`.
FocusScope {
    id: panel
    required property SetupModel setup

    implicitWidth: 828
    implicitHeight: 610

    Ui.PanelCard {
        anchors.fill: parent
        radius: 25
    }

    ColumnLayout {
        anchors { fill: parent; margins: 24 }
        spacing: 18

        // Top row.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Ui.Brand {}
            Chip {
                objectName: "bikeChip"
                Layout.leftMargin: 4
                help: SetupText.chooseBikeHelp
                implicitHeight: 32
                onClicked: panel.setup.chooseBike()
                Row {
                    spacing: 6
                    Ui.Symbol { name: "bicycle"; size: 15; color: panel.setup.bikeColor; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText {
                        objectName: "bikeTitle"
                        text: panel.setup.bikeTitle
                        width: Math.min(implicitWidth, 106)
                        // Shrinks to 0.77 of its size before it truncates.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 10
                        elide: Text.ElideRight
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Ui.Symbol { name: "chevron.down"; size: 12; color: Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
                }
            }
            // At its ideal size where the row has room; else it alone gives way, so that a long
            // status line never pushes the row past the card.
            ScreenSlot {
                key: "OnlineButton"
                session: panel.setup.game
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.preferredWidth: implicitWidth
                Layout.maximumWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
            }
            Item { Layout.fillWidth: true }
            Item {
                objectName: "careerChip"
                implicitWidth: careerRow.implicitWidth
                implicitHeight: 32
                Row {
                    id: careerRow
                    spacing: 6
                    anchors.verticalCenter: parent.verticalCenter
                    ScreenSlot {
                        key: "RankShield"
                        session: panel.setup.game
                        width: implicitWidth
                        height: implicitHeight
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    Ui.PlainText { text: panel.setup.sheetTitle(SetupModel.Career); font.pixelSize: 14; font.bold: true; color: panel.setup.careerColor; anchors.verticalCenter: parent.verticalCenter }
                    Ui.Symbol { name: "chevron.right"; size: 12; color: panel.setup.careerColor; anchors.verticalCenter: parent.verticalCenter }
                }
                MouseArea {
                    id: careerArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: panel.setup.openCareer()
                }
                ToolTip.visible: careerArea.containsMouse
                ToolTip.text: SetupText.careerHelp
                ToolTip.delay: 500
            }
            Ui.PlainText {
                objectName: "riderName"
                text: panel.setup.riderName
                font.pixelSize: 14
                font.bold: true
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
                Layout.maximumWidth: 82
            }
            Ui.PlainText {
                objectName: "ftpText"
                text: panel.setup.ftpText
                font.pixelSize: 13
                font.weight: Font.Medium
                color: Ui.Palette.muted
            }
            Ui.IconButton {
                objectName: "closeButton"
                Layout.leftMargin: 4
                icon: "xmark"
                label: SetupText.closeHelp
                size: 32
                onClicked: panel.setup.close()
            }
        }

        // Section buttons.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: panel.setup.sections
                delegate: Ui.SelectableCard {
                    id: section
                    required property int screen
                    required property string title
                    required property string symbol
                    readonly property bool open: panel.setup.openIndex === screen
                    objectName: "section" + screen
                    selected: open
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 39
                    Row {
                        anchors.centerIn: parent
                        width: Math.min(implicitWidth, parent.width - 8)
                        spacing: 5
                        Ui.Symbol {
                            id: sectionSymbol
                            name: section.symbol
                            size: 14
                            color: section.open ? Ui.Palette.light : Ui.Palette.muted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Ui.PlainText {
                            text: section.title
                            width: Math.min(implicitWidth, section.width - sectionSymbol.width - 13)
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 11
                            elide: Text.ElideRight
                            font.pixelSize: 13
                            font.bold: true
                            color: section.open ? Ui.Palette.light : Ui.Palette.muted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: panel.setup.showScreen(section.screen)
                    }
                    ScreenSlot {
                        key: section.screen === SetupModel.Friends && !section.open ? "FriendsBadge" : ""
                        session: panel.setup.game
                        width: implicitWidth
                        height: implicitHeight
                        anchors { top: parent.top; right: parent.right; margins: -5 }
                    }
                }
            }
        }

        // The open screen. It is built once the card has given the area its size: a card opened
        // on a screen (a key) builds both at once, and a screen laid out first at no width keeps
        // the heights of texts wrapped at that width.
        Item {
            id: area
            objectName: "screenArea"
            readonly property bool sized: width > 0 && height > 0
            Layout.fillWidth: true
            Layout.fillHeight: true

            Ui.BoundLoader {
                anchors.fill: parent
                active: area.sized && panel.setup.shownScreen === SetupModel.Setup
                sourceComponent: SetupPane { setup: panel.setup }
            }
            Ui.BoundLoader {
                anchors.fill: parent
                active: area.sized && panel.setup.shownScreen === SetupModel.Workouts && panel.setup.builder !== null
                sourceComponent: BuilderScreen { builder: panel.setup.builder }
            }
            Ui.BoundLoader {
                anchors.fill: parent
                active: area.sized && panel.setup.shownScreen !== SetupModel.Setup && panel.setup.shownScreen !== SetupModel.Workouts
                sourceComponent: ScreenSlot {
                    objectName: "screenSlot"
                    sheet: panel.setup.shownScreen
                    session: panel.setup.game
                    placeholder: panel.setup.seamTitle
                    identity: panel.setup.shownIdentity
                }
            }
        }

        // Action bar: A, idle with Ride setup open.
        RowLayout {
            objectName: "idleSetupBar"
            visible: panel.setup.actionForm === SetupModel.IdleSetup
            Layout.fillWidth: true
            spacing: 12
            Ui.Toggle {
                id: desktopSwitch
                objectName: "desktopSwitch"
                text: SetupText.desktopHud
                checked: panel.setup.startOnDesktop
                onToggled: {
                    panel.setup.startOnDesktop = checked;
                    checked = Qt.binding(() => panel.setup.startOnDesktop);
                }
                ToolTip.visible: hovered
                ToolTip.text: SetupText.desktopHudHelp
                ToolTip.delay: 500
            }
            Rectangle { implicitWidth: 1; implicitHeight: 22; color: Ui.Palette.line }
            ScreenSlot {
                key: "TrafficControls"
                session: panel.setup.game
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
            }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "startButton"
                accent: true
                text: panel.setup.startTitle
                symbol: panel.setup.startSymbol
                onClicked: panel.setup.start()
            }
        }
        // B, idle with another screen or none.
        RowLayout {
            objectName: "idleOtherBar"
            visible: panel.setup.actionForm === SetupModel.IdleOther
            Layout.fillWidth: true
            spacing: 12
            Ui.PlainText { text: SetupText.backToDemo; color: Ui.Palette.muted }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "rideSetupButton"
                text: panel.setup.sheetTitle(SetupModel.Setup)
                onClicked: panel.setup.showScreen(SetupModel.Setup)
            }
        }
        // C, a ride under the card.
        RowLayout {
            objectName: "ridingBar"
            visible: panel.setup.actionForm === SetupModel.Riding
            Layout.fillWidth: true
            spacing: 12
            Ui.Press {
                objectName: "finishButton"
                text: panel.setup.finishTitle
                onClicked: panel.setup.finish()
            }
            Item { Layout.fillWidth: true }
            ScreenSlot {
                key: "TrafficControls"
                visible: panel.setup.middleText === ""
                session: panel.setup.game
                Layout.preferredWidth: implicitWidth
                Layout.preferredHeight: implicitHeight
            }
            Ui.PlainText {
                objectName: "middleText"
                visible: panel.setup.middleText !== ""
                text: panel.setup.middleText
                color: Ui.Palette.muted
            }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "backToRide"
                accent: true
                text: SetupText.backToRide
                onClicked: panel.setup.close()
            }
        }
    }
}
