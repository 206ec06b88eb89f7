pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Sound

// The freehub card of the garage's hub group: six hub cards, the chosen hub's line, Listen/Stop,
// the coasting speed and the sound button. Everything it shows and does goes through `audition`;
// the card going away stops a running preview.
Ui.SelectableCard {
    id: panel
    required property HubAudition audition

    selected: false
    implicitWidth: stack.implicitWidth + 26
    implicitHeight: stack.implicitHeight + 26
    palette.highlight: Ui.Palette.mint
    palette.dark: Ui.Palette.mint

    Component.onDestruction: if (audition) audition.disappear()
    onVisibleChanged: if (!visible && audition) audition.disappear()

    ColumnLayout {
        id: stack
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 13 }
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Ui.PlainText {
                text: SoundText.freehubCaption
                font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1
                color: Ui.Palette.mint
            }
            Item { Layout.fillWidth: true }
            Ui.PlainText {
                objectName: "hubEngagements"
                text: panel.audition.engagementLine
                font.pixelSize: 12; font.weight: Font.Medium
                color: Ui.Palette.muted
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 3
            columnSpacing: 5
            rowSpacing: 5
            Repeater {
                model: panel.audition.hubs
                delegate: Ui.SelectableCard {
                    id: hub
                    required property string modelData
                    required property int index
                    readonly property bool chosen: panel.audition.selected === index
                    objectName: "hub_" + index
                    selected: chosen
                    Layout.fillWidth: true
                    Layout.minimumWidth: 10
                    Layout.preferredWidth: 10
                    implicitHeight: 34
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData
                    Accessible.selected: chosen
                    Ui.PlainText {
                        anchors.fill: parent
                        anchors.margins: 4
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        text: parent.modelData
                        font.pixelSize: 13; font.weight: Font.DemiBold
                        fontSizeMode: Text.HorizontalFit; minimumPixelSize: 11
                        elide: Text.ElideRight
                        color: parent.chosen ? Ui.Palette.light : Ui.Palette.muted
                    }
                    TapHandler { onTapped: panel.audition.choose(hub.index) }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            Ui.Symbol {
                name: panel.audition.symbol
                size: 19
                color: Ui.Palette.mint
            }
            Ui.PlainText {
                objectName: "hubDescription"
                text: panel.audition.description
                font.pixelSize: 13; font.weight: Font.Medium
                wrapMode: Text.Wrap
                maximumLineCount: 2
                Layout.fillWidth: true
            }
            Rectangle {
                id: listen
                objectName: "listenButton"
                implicitWidth: 90
                implicitHeight: 34
                radius: 17
                color: Ui.Palette.accent
                enabled: panel.audition.canListen
                opacity: enabled ? 1 : 0.4
                Accessible.role: Accessible.Button
                Accessible.name: panel.audition.listenText
                Row {
                    anchors.centerIn: parent
                    spacing: 5
                    Ui.Symbol { name: panel.audition.listenSymbol; size: 14; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText {
                        text: panel.audition.listenText
                        font.pixelSize: 13; font.bold: true
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                HoverHandler { id: listenHover }
                C.ToolTip.text: SoundText.auditionHelp
                C.ToolTip.visible: listenHover.hovered
                C.ToolTip.delay: 600
                TapHandler { onTapped: panel.audition.toggleListen() }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            C.Slider {
                objectName: "speedSlider"
                from: 5
                to: 60
                stepSize: 1
                snapMode: C.Slider.SnapAlways
                value: panel.audition.audio.kmh
                Layout.fillWidth: true
                Accessible.name: SoundText.coastingSpeed
                onMoved: panel.audition.audio.kmh = value
            }
            Ui.PlainText {
                objectName: "speedText"
                text: panel.audition.speedText
                font.pixelSize: 13; font.bold: true
                horizontalAlignment: Text.AlignRight
                Layout.preferredWidth: 70
            }
            BikeSoundButton {
                audio: panel.audition.audio
                compact: true
            }
        }

        Ui.PlainText {
            objectName: "hubWarning"
            visible: panel.audition.warning !== ""
            text: panel.audition.warning
            font.pixelSize: 12
            color: Ui.Palette.gold
            wrapMode: Text.Wrap
            Layout.fillWidth: true
        }
    }
}
