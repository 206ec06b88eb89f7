pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Garage

// The body editor: height, weight and the body-fat source with its fields, the readout and one
// hint line. It edits the host's draft in place and has no buttons of its own; the compact form
// leaves out the privacy note and the link.
ColumnLayout {
    id: editor
    required property BodyDraftModel draft
    property bool compact: false

    spacing: compact ? 9 : 14

    component SectionLabel: Text {
        color: Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        font.weight: Font.Black
        font.letterSpacing: 1
    }
    component Field: ColumnLayout {
        id: field
        property string title
        property string placeholder
        property string value
        signal edited(string text)
        spacing: 6
        SectionLabel { text: field.title }
        Ui.PanelField {
            objectName: "field_" + field.title
            Layout.fillWidth: true
            text: field.value
            placeholderText: field.placeholder
            font.weight: Font.Medium
            Accessible.name: field.title
            onTextEdited: field.edited(text)
        }
    }

    // Measurements.
    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Field {
            Layout.fillWidth: true
            title: GarageText.heightTitle
            placeholder: GarageText.heightUnit
            value: editor.draft.height
            onEdited: (text) => editor.draft.height = text
        }
        Field {
            Layout.fillWidth: true
            title: GarageText.weightTitle
            placeholder: GarageText.weightUnit
            value: editor.draft.weight
            onEdited: (text) => editor.draft.weight = text
        }
    }

    // Body fat.
    ColumnLayout {
        spacing: 6
        Layout.fillWidth: true
        RowLayout {
            Layout.fillWidth: true
            SectionLabel { text: GarageText.bodyFatTitle }
            Item { Layout.fillWidth: true }
            Text {
                objectName: "readout"
                visible: text !== ""
                text: editor.draft.readout
                font.family: Ui.Fonts.rounded
                font.pixelSize: 15
                font.bold: true
                color: Ui.Palette.mint
            }
        }
        // Segmented picker "Body fat".
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 32
            radius: 8
            color: Ui.Palette.tint(Ui.Palette.background, 0.7)
            border.width: 1
            border.color: Ui.Palette.line
            Accessible.role: Accessible.PageTabList
            Accessible.name: GarageText.bodyFatName
            RowLayout {
                anchors { fill: parent; margins: 2 }
                spacing: 2
                Repeater {
                    model: editor.draft.sources
                    delegate: Rectangle {
                        required property int source
                        required property string title
                        readonly property bool chosen: editor.draft.source === source
                        objectName: "source_" + title
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        radius: 6
                        color: chosen ? Ui.Palette.tint(Ui.Palette.accent, 0.9) : "transparent"
                        Accessible.role: Accessible.PageTab
                        Accessible.name: title
                        Accessible.selected: chosen
                        Text {
                            anchors.centerIn: parent
                            text: parent.title
                            color: Ui.Palette.light
                            font.family: Ui.Fonts.system
                            font.pixelSize: 13
                            font.weight: Font.Medium
                        }
                        TapHandler { onTapped: editor.draft.source = parent.source }
                    }
                }
            }
        }
    }

    // The source's fields.
    RowLayout {
        visible: editor.draft.source === BodyDraftModel.Estimate
        spacing: 14
        Layout.fillWidth: true
        Field {
            Layout.preferredWidth: 105
            Layout.alignment: Qt.AlignTop
            title: GarageText.ageTitle
            placeholder: GarageText.agePlaceholder
            value: editor.draft.age
            onEdited: (text) => editor.draft.age = text
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 6
            SectionLabel { text: GarageText.sexTitle }
            Ui.ChoiceBox {
                objectName: "sexPicker"
                Layout.fillWidth: true
                model: editor.draft.sexes
                currentIndex: editor.draft.sexIndex
                Accessible.name: GarageText.sexName
                onActivated: (index) => editor.draft.sex = editor.draft.sexes[index]
            }
        }
    }
    Field {
        visible: editor.draft.source === BodyDraftModel.Entered
        Layout.fillWidth: true
        title: GarageText.percentTitle
        placeholder: GarageText.percentPlaceholder
        value: editor.draft.percent
        onEdited: (text) => editor.draft.percent = text
    }

    // Hint line.
    Text {
        objectName: "hint"
        Layout.fillWidth: true
        text: editor.draft.hint
        color: editor.draft.hintIsProblem ? Ui.Palette.gold : Ui.Palette.muted
        font.family: Ui.Fonts.system
        font.pixelSize: editor.compact ? 12 : 13
        font.weight: Font.Medium
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.2 + 2
        wrapMode: Text.WordWrap
    }

    // Privacy note and the equation's link (full form only).
    RowLayout {
        objectName: "privacyNote"
        visible: !editor.compact
        Layout.fillWidth: true
        spacing: 6
        Ui.Symbol { name: "lock.fill"; size: 12; color: Ui.Palette.muted; Layout.alignment: Qt.AlignTop }
        Text {
            Layout.fillWidth: true
            text: GarageText.bodyNote
            color: Ui.Palette.muted
            font.family: Ui.Fonts.system
            font.pixelSize: 12
            wrapMode: Text.WordWrap
        }
    }
    Text {
        objectName: "equationLink"
        visible: !editor.compact && editor.draft.source === BodyDraftModel.Estimate
        text: GarageText.equationLink
        color: Ui.Palette.mint
        font.family: Ui.Fonts.system
        font.pixelSize: 11
        Accessible.role: Accessible.Link
        Accessible.name: text
        TapHandler { onTapped: editor.draft.openEquationLink() }
        HoverHandler { cursorShape: Qt.PointingHandCursor }
    }
}
