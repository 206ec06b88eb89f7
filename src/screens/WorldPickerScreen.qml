pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The Worlds sheet: eight cards, shortest lap first, and the way to the Real Life import.
// Cards and button work only while no ride is in progress.
Item {
    id: screen
    required property WorldPicker picker

    ColumnLayout {
        anchors.fill: parent
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            Ui.PlainText { text: SheetText.chooseWorld; font.pixelSize: 20; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "realLifeButton"
                text: SheetText.realLifeImport
                symbol: "map.fill"
                accent: true
                small: true
                enabled: screen.picker.enabled
                onClicked: screen.picker.openRealLife()
            }
        }

        GridLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            columns: 4
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: screen.picker
                Item {
                    id: worldCard
                    required property int index
                    required property string worldId
                    required property string name
                    required property color cardColor
                    required property string km
                    required property string ascent
                    required property string picture
                    required property bool current
                    required property string accessibleName
                    objectName: "world_" + worldId
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: 1
                    opacity: screen.picker.enabled ? 1 : 0.55
                    Accessible.role: Accessible.Button
                    Accessible.name: accessibleName

                    Rectangle {
                        id: frame
                        anchors.fill: parent
                        radius: 12
                        clip: true
                        color: Ui.Palette.tint(Ui.Palette.background, 0.55)
                        Item {
                            id: pictureArea
                            width: parent.width
                            height: parent.height - 52
                            clip: true
                            Rectangle {
                                anchors.fill: parent
                                visible: worldCard.picture === ""
                                gradient: Gradient {
                                    GradientStop { position: 0; color: Ui.Palette.tint(worldCard.cardColor, 0.65) }
                                    GradientStop { position: 1; color: Ui.Palette.surface }
                                }
                            }
                            Image {
                                anchors.fill: parent
                                visible: worldCard.picture !== ""
                                source: worldCard.picture
                                fillMode: Image.PreserveAspectCrop
                                asynchronous: false
                            }
                            Rectangle {
                                visible: worldCard.current
                                width: 24; height: 24; radius: 12
                                anchors.top: parent.top; anchors.right: parent.right; anchors.margins: 8
                                color: Ui.Palette.accent
                                Ui.Symbol { anchors.centerIn: parent; name: "checkmark.circle.fill"; size: 20 }
                            }
                        }
                        Column {
                            anchors.top: pictureArea.bottom
                            anchors.left: parent.left; anchors.right: parent.right
                            anchors.margins: 8
                            spacing: 2
                            Ui.PlainText { text: worldCard.name; font.bold: true; elide: Text.ElideRight; width: parent.width }
                            Item {
                                width: parent.width; height: 16
                                Ui.PlainText { text: worldCard.km; color: Ui.Palette.muted; font.pixelSize: 12 }
                                Row {
                                    anchors.right: parent.right
                                    spacing: 3
                                    Ui.Symbol { name: "mountain.2.fill"; size: 12; color: Ui.Palette.muted }
                                    Ui.PlainText { text: worldCard.ascent; color: Ui.Palette.muted; font.pixelSize: 12 }
                                }
                            }
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 12
                            color: mouse.containsMouse ? Ui.Palette.tint(Ui.Palette.light, 0.06) : "transparent"
                            border.width: worldCard.current ? 2 : 1
                            border.color: worldCard.current ? Ui.Palette.accent
                                        : mouse.containsMouse ? worldCard.cardColor : Ui.Palette.line
                        }
                    }
                    MouseArea {
                        id: mouse
                        anchors.fill: parent
                        hoverEnabled: true
                        enabled: screen.picker.enabled
                        onClicked: screen.picker.pick(worldCard.index)
                    }
                }
            }
        }
    }
}
