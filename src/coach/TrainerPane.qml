pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import Pedalmoor.Ui as Ui
import Pedalmoor.Coach

// The "AI Trainer" screen of the setup panel: coaching for this ride, the Codex schedule and
// the spoken cues. Everything it shows comes from the coach through `view`.
Item {
    id: pane
    required property Trainer coach
    readonly property TrainerView view: TrainerView { coach: pane.coach }
    implicitWidth: 780
    implicitHeight: 365

    // Shown: the voice list is brought up to date; hidden: a sample still playing ends.
    Component.onCompleted: if (visible && coach) coach.refreshVoices()
    onVisibleChanged: {
        if (!coach)
            return;
        if (visible)
            coach.refreshVoices();
        else
            coach.stopSpeaking();
    }
    Component.onDestruction: if (coach) coach.stopSpeaking()

    component Caption: Ui.PlainText {
        color: Ui.Palette.muted
        font.pixelSize: 13
        wrapMode: Text.WordWrap
        width: parent ? parent.width : 0
    }

    Column {
        anchors.fill: parent
        spacing: 12

        // Header card.
        Ui.SelectableCard {
            id: header
            objectName: "header"
            width: parent.width
            height: 74
            selected: pane.coach.enabled
            Row {
                anchors { left: parent.left; leftMargin: 16; verticalCenter: parent.verticalCenter }
                spacing: 12
                Ui.Symbol { name: "waveform.circle.fill"; size: 35; color: Ui.Palette.mint; anchors.verticalCenter: parent.verticalCenter }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Ui.HeavyText { text: pane.coach.title; font.pixelSize: 21 }
                    Ui.PlainText { objectName: "subtitle"; text: pane.view.subtitle; color: Ui.Palette.muted; font.pixelSize: 13 }
                    Ui.PlainText {
                        objectName: "status"
                        text: pane.view.statusLine
                        color: pane.view.statusLive ? Ui.Palette.mint : Ui.Palette.muted
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                }
            }
            Ui.Toggle {
                objectName: "enableSwitch"
                anchors { right: parent.right; rightMargin: 16; verticalCenter: parent.verticalCenter }
                checked: pane.coach.enabled
                Accessible.name: CoachText.enableLabel
                onToggled: pane.coach.enabled = checked
            }
        }

        Row {
            width: parent.width
            height: parent.height - header.height - parent.spacing
            spacing: 12

            // Request card.
            Ui.SelectableCard {
                width: parent.width - voiceCard.width - parent.spacing
                height: parent.height
                Column {
                    anchors { fill: parent; margins: 16 }
                    spacing: 9
                    Item {
                        width: parent.width
                        height: automaticSwitch.height
                        Ui.PlainText { text: CoachText.automatic; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                        Ui.Toggle {
                            id: automaticSwitch
                            objectName: "automaticSwitch"
                            anchors.right: parent.right
                            checked: pane.coach.automatic
                            Accessible.name: CoachText.automatic
                            onToggled: pane.coach.automatic = checked
                        }
                    }
                    Row {
                        spacing: 10
                        enabled: pane.coach.automatic
                        opacity: enabled ? 1 : 0.38
                        Ui.PlainText { text: CoachText.checkEvery; font.pixelSize: 13; anchors.verticalCenter: parent.verticalCenter }
                        Row {
                            spacing: 4
                            Repeater {
                                model: pane.view.minuteChoices.length
                                delegate: Ui.SelectableCard {
                                    required property int index
                                    objectName: "minutes" + pane.view.minuteChoices[index]
                                    width: 62; height: 28
                                    selected: pane.coach.minutes === pane.view.minuteChoices[index]
                                    Ui.PlainText { anchors.centerIn: parent; text: pane.view.minuteLabels[parent.index]; font.pixelSize: 13; font.bold: true }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: pane.coach.minutes = pane.view.minuteChoices[parent.index]
                                    }
                                }
                            }
                        }
                    }
                    Caption { text: CoachText.requestNote }
                    Rectangle { width: parent.width; height: 1; color: Ui.Palette.line }
                    Row {
                        spacing: 6
                        Ui.Symbol { name: "bubble.left.and.bubble.right.fill"; size: 15; anchors.verticalCenter: parent.verticalCenter }
                        Ui.PlainText { text: CoachText.liveTitle; font.bold: true; anchors.verticalCenter: parent.verticalCenter }
                    }
                    Caption { text: CoachText.liveNote }
                    Caption { text: CoachText.liveLimit; color: Ui.Palette.mint; font.weight: Font.Medium }
                }
            }

            // Voice card.
            Ui.SelectableCard {
                id: voiceCard
                width: 362
                height: parent.height
                Column {
                    anchors { fill: parent; margins: 16 }
                    spacing: 9
                    Item {
                        width: parent.width
                        height: speechSwitch.height
                        Row {
                            spacing: 6
                            anchors.verticalCenter: parent.verticalCenter
                            Ui.Symbol { name: "waveform"; size: 16; anchors.verticalCenter: parent.verticalCenter }
                            Ui.PlainText { text: CoachText.spokenCues; font.bold: true; font.pixelSize: 16 }
                        }
                        Ui.Toggle {
                            id: speechSwitch
                            objectName: "speechSwitch"
                            anchors.right: parent.right
                            checked: pane.coach.speechEnabled
                            Accessible.name: CoachText.spokenCues
                            onToggled: pane.coach.speechEnabled = checked
                        }
                    }
                    Caption { text: CoachText.voiceNote }
                    Ui.PlainText { text: CoachText.voiceCaption; color: Ui.Palette.muted; font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1 }
                    Ui.ChoiceBox {
                        objectName: "voicePicker"
                        width: parent.width
                        model: pane.view.voiceLabels
                        currentIndex: pane.view.voiceIndex
                        Accessible.name: CoachText.voicePicker
                        onActivated: (index) => pane.view.chooseVoice(index)
                    }
                    Row {
                        spacing: 8
                        width: parent.width
                        Ui.Symbol {
                            objectName: "volumeSymbol"
                            name: pane.view.volumeSymbol
                            width: 18
                            color: Ui.Palette.muted
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        C.Slider {
                            objectName: "volumeSlider"
                            width: parent.width - 18 - 43 - 2 * parent.spacing
                            from: 0; to: 1; stepSize: 0.05
                            snapMode: C.Slider.SnapAlways
                            value: pane.coach.volume
                            palette.dark: Ui.Palette.mint
                            Accessible.name: CoachText.volumeLabel
                            onMoved: pane.coach.volume = value
                        }
                        Ui.PlainText {
                            objectName: "volumeText"
                            text: pane.view.volumeText
                            width: 43
                            horizontalAlignment: Text.AlignRight
                            font.family: Ui.Fonts.rounded
                            font.bold: true
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                    Row {
                        spacing: 12
                        width: parent.width
                        Ui.Press {
                            id: sampleButton
                            objectName: "sampleButton"
                            small: true
                            accent: pane.coach.canPreview
                            enabled: pane.coach.canPreview
                            text: pane.view.sampleButton
                            symbol: pane.view.sampleSymbol
                            onClicked: pane.view.pressSample()
                        }
                        Ui.PlainText {
                            objectName: "sampleLine"
                            width: parent.width - sampleButton.width - parent.spacing
                            wrapMode: Text.WordWrap
                            text: pane.view.sampleLine
                            color: pane.view.sampleWarning ? Ui.Palette.gold : Ui.Palette.muted
                            font.pixelSize: 12
                            font.weight: Font.Medium
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
            }
        }
    }
}
