import QtQuick
import QtQuick.Templates as T
import Qt5Compat.GraphicalEffects as GE
import Pedalmoor.Ui as Ui

// The text button of every screen: accent orange or translucent white, normal (44 high) or
// small (33 high). Lighter on hover, 95 % while pressed, faded when disabled. `symbol` puts an
// icon before the label.
T.Button {
    id: control
    property bool accent: false
    property bool small: false
    property string symbol: ""

    hoverEnabled: true
    font.family: Ui.Fonts.system
    font.pixelSize: small ? 13 : 15
    font.bold: true
    leftPadding: small ? 12 : 17
    rightPadding: small ? 12 : 17
    topPadding: 0
    bottomPadding: 0
    implicitHeight: small ? 33 : 44
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    opacity: enabled ? 1 : 0.38
    scale: pressed ? 0.95 : 1
    Accessible.role: Accessible.Button
    Accessible.name: text

    contentItem: Row {
        spacing: 6
        Ui.Symbol {
            visible: control.symbol !== ""
            name: control.symbol
            size: control.font.pixelSize + 2
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: Ui.Palette.light
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: control.small ? 9 : 12
        color: control.accent ? Ui.Palette.accent
                              : Ui.Palette.tint(Ui.Palette.light, control.hovered ? 0.18 : 0.09)
    }

    // An accent button brightens as a whole (fill and label) while hovered.
    layer.enabled: accent && hovered
    layer.effect: GE.BrightnessContrast { brightness: 0.075 }
}
