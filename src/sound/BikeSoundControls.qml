pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Sound

// The bike-sound mixer: the master switch, five levels, the desktop-HUD switch, the output
// warning, a note and the reset. It changes nothing but the mix of `audio`.
Rectangle {
    id: panel
    required property BikeAudio audio

    width: 352
    implicitHeight: column.implicitHeight + 36
    color: Ui.Palette.background
    palette.highlight: Ui.Palette.accent
    palette.dark: Ui.Palette.accent
    palette.windowText: Ui.Palette.light
    palette.text: Ui.Palette.light

    // The level labels share one column, 104 wide, or as wide as the widest label where the
    // interface font needs more, so that no label runs into its slider.
    readonly property var levelLabels: [SoundText.overall, SoundText.freehub, SoundText.drivetrain, SoundText.tyres, SoundText.wind]
    FontMetrics {
        id: labelMetrics
        font.family: Ui.Fonts.system
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    readonly property real labelWidth: Math.max(104, ...levelLabels.map((label) => Math.ceil(labelMetrics.advanceWidth(label))))

    component LevelRow: RowLayout {
        id: row
        required property string label
        required property real level
        signal moved(real value)
        Layout.fillWidth: true
        enabled: panel.audio.soundOn
        opacity: enabled ? 1 : 0.4
        Ui.PlainText {
            text: row.label
            font.pixelSize: labelMetrics.font.pixelSize
            font.weight: labelMetrics.font.weight
            Layout.preferredWidth: panel.labelWidth
        }
        C.Slider {
            objectName: "level" + row.label
            from: 0
            to: 1
            value: row.level
            Layout.fillWidth: true
            Accessible.name: row.label
            onMoved: row.moved(value)
        }
        Ui.PlainText {
            text: panel.audio.percent(row.level)
            font.pixelSize: 12
            color: Ui.Palette.muted
            horizontalAlignment: Text.AlignRight
            Layout.preferredWidth: 40
        }
    }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 18 }
        spacing: 13

        RowLayout {
            Layout.fillWidth: true
            Ui.Symbol { name: "waveform"; size: 17 }
            Ui.PlainText { text: SoundText.bikeSounds; font.pixelSize: 17; font.weight: Font.DemiBold }
            Item { Layout.fillWidth: true }
            Ui.Toggle {
                objectName: "soundSwitch"
                checked: panel.audio.soundOn
                Accessible.name: SoundText.bikeSounds
                onToggled: panel.audio.soundOn = checked
            }
        }
        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }

        LevelRow { label: SoundText.overall; level: panel.audio.master; onMoved: (v) => panel.audio.master = v }
        LevelRow { label: SoundText.freehub; level: panel.audio.hub; onMoved: (v) => panel.audio.hub = v }
        LevelRow { label: SoundText.drivetrain; level: panel.audio.drivetrain; onMoved: (v) => panel.audio.drivetrain = v }
        LevelRow { label: SoundText.tyres; level: panel.audio.tyres; onMoved: (v) => panel.audio.tyres = v }
        LevelRow { label: SoundText.wind; level: panel.audio.wind; onMoved: (v) => panel.audio.wind = v }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }

        C.CheckBox {
            id: desktopBox
            objectName: "desktopSwitch"
            text: SoundText.playOnDesktop
            checked: panel.audio.desktopSound
            onToggled: panel.audio.desktopSound = checked
            Layout.fillWidth: true
            indicator: Rectangle {
                x: desktopBox.leftPadding
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                radius: 4
                color: desktopBox.checked ? Ui.Palette.accent : Ui.Palette.tint(Ui.Palette.light, 0.06)
                border.color: desktopBox.checked ? Ui.Palette.accent : Ui.Palette.muted
                Ui.Symbol { anchors.centerIn: parent; visible: desktopBox.checked; name: "checkmark"; size: 14 }
            }
        }
        Ui.PlainText {
            objectName: "unavailableLine"
            visible: panel.audio.unavailable
            text: SoundText.outputUnavailable
            font.pixelSize: 12
            color: Ui.Palette.accent
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Ui.PlainText {
            text: SoundText.otherControls
            font.pixelSize: 12
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Ui.PlainText {
            objectName: "restoreDefaults"
            text: SoundText.restoreDefaults
            font.pixelSize: 12
            font.bold: true
            color: Ui.Palette.mint
            Accessible.role: Accessible.Button
            Accessible.name: text
            MouseArea { anchors.fill: parent; cursorShape: Qt.PointingHandCursor; onClicked: panel.audio.restoreDefaults() }
        }
    }
}
