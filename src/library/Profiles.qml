pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Library

// The rider profiles sheet: the riders on the left, the editor of the rider being edited on
// the right, stored with "Save and use". Each showing starts from the active rider.
Item {
    id: screen
    required property ProfilesScreen profiles
    implicitWidth: 780
    implicitHeight: 365

    Component.onCompleted: profiles.loadActiveRider()

    RowLayout {
        anchors.fill: parent
        spacing: 20

        ColumnLayout {
            Layout.preferredWidth: 264
            Layout.maximumWidth: 264
            Layout.fillHeight: true
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Caption { text: LibraryText.riders }
                Item { Layout.fillWidth: true }
                Ui.Press { objectName: "newRider"; text: LibraryText.newRider; small: true; onClicked: screen.profiles.newRider() }
            }
            ListView {
                id: riderList
                // Rows only as they come into view (ARCHITECTURE.md, item views).
                cacheBuffer: 0
                objectName: "riderList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 7
                model: screen.profiles.rows
                ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                delegate: Ui.SelectableCard {
                    id: riderRow
                    required property int index
                    required property string name
                    required property color jersey
                    required property bool active
                    required selected // the card's own flag, filled from the row
                    objectName: "rider" + index
                    width: riderList.width - 10
                    height: 48
                    RowLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        Ui.Symbol { name: "tshirt.fill"; size: 22; color: riderRow.jersey }
                        Ui.PlainText { text: riderRow.name; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                        Caption { visible: riderRow.active; text: LibraryText.active; color: Ui.Palette.mint }
                    }
                    MouseArea { anchors.fill: parent; onClicked: screen.profiles.select(riderRow.index) }
                }
            }
            Row {
                spacing: 5
                Ui.Symbol { name: "lock.fill"; size: 12; color: Ui.Palette.muted }
                Ui.PlainText { text: LibraryText.privacy; font.pixelSize: 12; color: Ui.Palette.muted }
            }
            Ui.PlainText {
                Layout.preferredWidth: 264
                text: LibraryText.profilesNote
                font.pixelSize: 12
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                lineHeight: 1.15
            }
        }

        Ui.SelectableCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 15
                spacing: 10
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 6
                        Layout.fillWidth: true
                        Layout.preferredWidth: 0 // the space FTP leaves, whatever the name's length
                        Caption { text: LibraryText.displayName }
                        Ui.PanelField {
                            objectName: "nameField"
                            Layout.fillWidth: true
                            placeholderText: LibraryText.namePlaceholder
                            Accessible.name: LibraryText.displayName
                            text: screen.profiles.name
                            onTextEdited: screen.profiles.name = text
                        }
                    }
                    ColumnLayout {
                        spacing: 6
                        Layout.minimumWidth: 120
                        Layout.maximumWidth: 120
                        Caption { text: LibraryText.ftpTitle }
                        Ui.PanelField {
                            objectName: "ftpField"
                            Layout.fillWidth: true
                            placeholderText: LibraryText.ftpPlaceholder
                            Accessible.name: LibraryText.ftpTitle
                            text: screen.profiles.ftpText
                            onTextEdited: screen.profiles.ftpText = text
                        }
                    }
                }
                RowLayout {
                    spacing: 12
                    Layout.fillWidth: true
                    ColumnLayout {
                        spacing: 6
                        Layout.fillWidth: true
                        Caption { text: LibraryText.heightTitle }
                        Ui.PanelField {
                            objectName: "heightField"
                            Layout.fillWidth: true
                            placeholderText: LibraryText.heightUnit
                            Accessible.name: LibraryText.heightTitle
                            text: screen.profiles.height
                            onTextEdited: screen.profiles.height = text
                        }
                    }
                    ColumnLayout {
                        spacing: 6
                        Layout.fillWidth: true
                        Caption { text: LibraryText.weightTitle }
                        Ui.PanelField {
                            objectName: "weightField"
                            Layout.fillWidth: true
                            placeholderText: LibraryText.weightUnit
                            Accessible.name: LibraryText.weightTitle
                            text: screen.profiles.weight
                            onTextEdited: screen.profiles.weight = text
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Caption { text: LibraryText.bodyFatTitle }
                    Item { Layout.fillWidth: true }
                    Ui.PlainText {
                        objectName: "bodyFat"
                        text: screen.profiles.bodyFat
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 15
                        font.bold: true
                        color: Ui.Palette.mint
                    }
                }
                Row {
                    spacing: 2
                    Repeater {
                        model: screen.profiles.sources
                        Ui.Press {
                            required property int index
                            required property string modelData
                            objectName: "bodySource" + index
                            text: modelData
                            small: true
                            accent: index === screen.profiles.source
                            onClicked: screen.profiles.source = index
                        }
                    }
                }
                RowLayout {
                    visible: screen.profiles.source === 1
                    spacing: 14
                    Layout.fillWidth: true
                    Ui.PanelField {
                        objectName: "ageField"
                        Layout.preferredWidth: 105
                        placeholderText: LibraryText.agePlaceholder
                        Accessible.name: LibraryText.ageTitle
                        text: screen.profiles.age
                        onTextEdited: screen.profiles.age = text
                    }
                    Row {
                        spacing: 2
                        Repeater {
                            model: screen.profiles.sexes
                            Ui.Press {
                                required property int index
                                required property string modelData
                                objectName: "bodySex" + index
                                text: modelData
                                small: true
                                accent: index === screen.profiles.sex
                                onClicked: screen.profiles.sex = index
                            }
                        }
                    }
                }
                Ui.PanelField {
                    objectName: "percentField"
                    visible: screen.profiles.source === 2
                    Layout.fillWidth: true
                    placeholderText: LibraryText.percentPlaceholder
                    Accessible.name: LibraryText.percentTitle
                    text: screen.profiles.percent
                    onTextEdited: screen.profiles.percent = text
                }
                Ui.PlainText {
                    objectName: "bodyMessage"
                    text: screen.profiles.bodyHint
                    font.pixelSize: 12
                    color: screen.profiles.bodyMessage !== "" ? Ui.Palette.gold : Ui.Palette.muted
                    wrapMode: Text.WordWrap
                    lineHeight: 1.1
                    Layout.fillWidth: true
                }
                Item { Layout.fillHeight: true }
                RowLayout {
                    Layout.fillWidth: true
                    Ui.PlainText {
                        objectName: "profileStatus"
                        text: screen.profiles.statusText
                        color: screen.profiles.statusColor
                        font.family: screen.profiles.statusIsRatio ? Ui.Fonts.rounded : Ui.Fonts.system
                        font.pixelSize: screen.profiles.statusIsRatio ? 18 : 13
                        font.bold: screen.profiles.statusIsRatio
                        wrapMode: Text.WordWrap
                        Layout.fillWidth: true
                    }
                    Ui.Press {
                        objectName: "saveAndUse"
                        text: LibraryText.saveAndUse
                        accent: true
                        small: true
                        enabled: screen.profiles.canSave
                        onClicked: screen.profiles.saveAndUse()
                    }
                }
            }
        }
    }
}
