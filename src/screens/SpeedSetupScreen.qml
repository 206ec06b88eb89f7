pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// The speed-model sheet: position, surface and power meter, the optional calibration values,
// and the steady speed the draft gives on four grades. Everything comes from `speed`.
Item {
    id: screen
    required property SpeedSetup speed
    implicitWidth: 780
    implicitHeight: 365

    component Segments: Row {
        id: seg
        property var labels: []
        property int current: 0
        property string name: ""
        signal chosen(int index)
        spacing: 2
        Repeater {
            model: seg.labels
            Ui.Press {
                required property int index
                required property string modelData
                objectName: seg.name + index
                text: modelData
                small: true
                leftPadding: 8
                rightPadding: 8
                font.pixelSize: 12
                accent: index === seg.current
                onClicked: seg.chosen(index)
            }
        }
    }

    component CalibrationField: ColumnLayout {
        id: cf
        property string title
        property string placeholder
        property string value
        property string name
        signal edited(string text)
        spacing: 5
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Ui.PlainText { text: cf.title; color: Ui.Palette.muted; font.pixelSize: 12 }
        Ui.PanelField {
            objectName: cf.name
            Layout.fillWidth: true
            placeholderText: cf.placeholder
            Accessible.name: cf.title
            text: cf.value
            onTextEdited: cf.edited(text)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Ui.Symbol { name: "speedometer"; size: 22; color: Ui.Palette.mint }
            Column {
                Ui.PlainText { text: screen.speed.title; font.pixelSize: 17; font.bold: true }
                Ui.PlainText { objectName: "speedSubtitle"; text: screen.speed.subtitle; color: Ui.Palette.muted; font.pixelSize: 12 }
            }
            Item { Layout.fillWidth: true }
            Ui.Press { objectName: "speedDefaults"; text: SheetText.defaults; small: true; onClicked: screen.speed.resetToDefaults() }
            Ui.Press {
                objectName: "speedSave"
                text: SheetText.saveSettings
                small: true
                accent: true
                enabled: !screen.speed.hasProblem
                onClicked: screen.speed.save()
            }
        }

        RowLayout {
            spacing: 16
            Layout.fillWidth: true
            Layout.fillHeight: true

            Ui.SelectableCard {
                Layout.preferredWidth: 444
                Layout.maximumWidth: 444
                Layout.fillHeight: true
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 15
                    spacing: 10
                    Column {
                        spacing: 6
                        SectionTitle { text: SheetText.ridingPosition }
                        Segments {
                            name: "position"
                            labels: screen.speed.positions
                            current: screen.speed.position
                            onChosen: index => screen.speed.position = index
                        }
                    }
                    Row {
                        spacing: 12
                        Column {
                            spacing: 6
                            SectionTitle { text: SheetText.roadSurface }
                            Segments {
                                name: "surface"
                                labels: screen.speed.surfaces
                                current: screen.speed.surface
                                onChosen: index => screen.speed.surface = index
                            }
                        }
                        Column {
                            spacing: 6
                            SectionTitle { text: SheetText.bluetoothPower }
                            Segments {
                                name: "meter"
                                labels: screen.speed.meters
                                current: screen.speed.meter
                                onChosen: index => screen.speed.meter = index
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Ui.Palette.line }
                    SectionTitle { text: SheetText.calibration }
                    RowLayout {
                        spacing: 10
                        Layout.fillWidth: true
                        CalibrationField {
                            name: "bikeField"; title: SheetText.bikeTitle
                            placeholder: screen.speed.bikePlaceholder; value: screen.speed.bike
                            onEdited: text => screen.speed.bike = text
                        }
                        CalibrationField {
                            name: "areaField"; title: SheetText.areaTitle
                            placeholder: screen.speed.areaPlaceholder; value: screen.speed.area
                            onEdited: text => screen.speed.area = text
                        }
                        CalibrationField {
                            name: "rollingField"; title: SheetText.rollingTitle
                            placeholder: screen.speed.rollingPlaceholder; value: screen.speed.rolling
                            onEdited: text => screen.speed.rolling = text
                        }
                    }
                    Ui.PlainText {
                        objectName: "speedNote"
                        Layout.fillWidth: true
                        text: screen.speed.note
                        color: screen.speed.hasProblem ? Ui.Palette.gold : Ui.Palette.muted
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                    Item { Layout.fillHeight: true }
                }
            }

            Ui.SelectableCard {
                Layout.fillWidth: true
                Layout.fillHeight: true

                Row {
                    objectName: "checkCalibration"
                    visible: screen.speed.hasProblem
                    anchors.centerIn: parent
                    spacing: 6
                    Ui.Symbol { name: "exclamationmark.triangle"; size: 15; color: Ui.Palette.gold }
                    Ui.PlainText { text: SheetText.checkCalibration; color: Ui.Palette.gold; font.bold: true }
                }

                ColumnLayout {
                    objectName: "speedPreview"
                    visible: !screen.speed.hasProblem
                    anchors.fill: parent
                    anchors.margins: 15
                    spacing: 10
                    RowLayout {
                        Layout.fillWidth: true
                        SectionTitle { text: SheetText.steadySpeed }
                        Item { Layout.fillWidth: true }
                        Ui.PlainText { objectName: "speedWatts"; text: screen.speed.wattsText; color: Ui.Palette.mint; font.bold: true }
                    }
                    Slider {
                        objectName: "wattsSlider"
                        Layout.fillWidth: true
                        from: 50; to: 800; stepSize: 5
                        value: screen.speed.watts
                        Accessible.name: SheetText.previewPower
                        onMoved: screen.speed.watts = value
                    }
                    Repeater {
                        model: screen.speed.grades
                        RowLayout {
                            id: grade
                            required property string label
                            required property string speed
                            required property real fraction
                            required property color color
                            required property int index
                            Layout.fillWidth: true
                            spacing: 8
                            Ui.PlainText { text: grade.label; Layout.preferredWidth: 42 }
                            Rectangle {
                                id: track
                                Layout.fillWidth: true
                                height: 8
                                radius: 4
                                color: Ui.Palette.line
                                Rectangle {
                                    height: parent.height
                                    radius: 4
                                    width: track.width * grade.fraction
                                    color: grade.color
                                }
                            }
                            Ui.PlainText {
                                objectName: "gradeSpeed" + grade.index
                                text: grade.speed
                                horizontalAlignment: Text.AlignRight
                                Layout.preferredWidth: 83
                            }
                        }
                    }
                    Rectangle { Layout.fillWidth: true; height: 1; color: Ui.Palette.line }
                    Ui.PlainText { objectName: "speedTotal"; text: screen.speed.total; font.pixelSize: 12 }
                    Ui.PlainText {
                        text: screen.speed.powerNote; color: Ui.Palette.muted; font.pixelSize: 12
                        wrapMode: Text.WordWrap; Layout.fillWidth: true
                    }
                    SectionTitle { text: SheetText.conditions }
                    Item { Layout.fillHeight: true }
                }
            }
        }
    }
}
