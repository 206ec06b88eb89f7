pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The sign-in card: guest, sign in or sign up, handed to the session's sign-in.
Ui.SelectableCard {
    id: card
    property Multiplayer online
    property bool membersOnly: false
    readonly property OnlineSignIn sheet: form

    OnlineSignIn {
        id: form
        online: card.online
        membersOnly: card.membersOnly
    }
    Component.onDestruction: form.dismissed()

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 7

        RowLayout {
            spacing: 6
            enabled: !form.connecting
            Layout.fillWidth: true
            Repeater {
                model: form.tabs
                delegate: Ui.SelectableCard {
                    required property string modelData
                    objectName: "tab " + modelData
                    selected: form.mode === modelData
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    implicitHeight: 34
                    Ui.PlainText {
                        anchors.centerIn: parent
                        text: parent.modelData
                        font.pixelSize: 14
                        font.bold: true
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: form.mode = parent.modelData
                    }
                }
            }
        }
        Item { Layout.fillHeight: true }

        ColumnLayout {
            visible: form.guestMode
            spacing: 9
            Layout.fillWidth: true
            Layout.leftMargin: 12
            Layout.rightMargin: 12
            Ui.Symbol {
                name: "person.2.wave.2.fill"
                size: 35
                color: Ui.Palette.mint
                Layout.alignment: Qt.AlignHCenter
            }
            Ui.HeavyText {
                text: SocialUiText.joinAsGuestTitle
                font.pixelSize: 21
                Layout.alignment: Qt.AlignHCenter
            }
            Ui.PlainText {
                text: SocialUiText.guestNote
                font.pixelSize: 14
                font.weight: Font.Medium
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
        }

        ColumnLayout {
            visible: !form.guestMode
            enabled: !form.connecting
            spacing: 5
            Layout.fillWidth: true
            SheetCaption { text: SocialUiText.usernameCaption }
            Ui.PanelField {
                objectName: "usernameField"
                Layout.fillWidth: true
                placeholderText: SocialUiText.usernamePlaceholder
                text: form.username
                onTextEdited: form.username = text
                onAccepted: form.submit()
            }
            SheetCaption { text: SocialUiText.passwordCaption; Layout.topMargin: 2 }
            Ui.PanelField {
                objectName: "passwordField"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                placeholderText: SocialUiText.passwordPlaceholder
                text: form.password
                onTextEdited: form.password = text
                onAccepted: form.submit()
            }
            SheetCaption { visible: form.showsName; text: SocialUiText.nameCaption; Layout.topMargin: 2 }
            Ui.PanelField {
                objectName: "nameField"
                visible: form.showsName
                Layout.fillWidth: true
                placeholderText: SocialUiText.namePlaceholder
                text: form.name
                onTextEdited: form.name = text
                onAccepted: form.submit()
            }
        }
        Item { Layout.fillHeight: true }

        Ui.PlainText {
            objectName: "signInMessage"
            text: form.message
            color: form.messageAccent ? Ui.Palette.accent : Ui.Palette.muted
            font.pixelSize: form.messageAccent ? 13 : 12
            font.weight: form.messageAccent ? Font.DemiBold : Font.Medium
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            Layout.fillWidth: true
        }
        Ui.Press {
            objectName: "signInButton"
            accent: true
            enabled: !form.connecting
            text: form.buttonLabel
            Layout.fillWidth: true
            onClicked: form.submit()
            BusyIndicator {
                visible: form.connecting
                running: visible
                width: 22
                height: 22
                anchors.verticalCenter: parent.verticalCenter
                x: 12
            }
        }
    }
}
