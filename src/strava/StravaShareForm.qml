import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Strava

// What the "Share to Strava" sheet shows of its pane: the title row, the activity's name and
// facts, the upload area (the activity link, the account actions or the connect card), the note
// and the ways to the FIT file. `closeRequested` asks the sheet to close.
ColumnLayout {
    id: form
    required property StravaPane pane
    signal closeRequested()
    spacing: 16

    RowLayout {
        Layout.fillWidth: true
        Ui.HeavyText {
            text: StravaText.shareTitle
            font.pixelSize: 24
        }
        Item { Layout.fillWidth: true }
        BusyIndicator {
            objectName: "stravaBusy"
            visible: form.pane.busy
            running: visible
            implicitWidth: 22
            implicitHeight: 22
        }
        Ui.Press {
            objectName: "stravaCancelLogin"
            visible: form.pane.waiting
            small: true
            text: StravaText.cancelLogin
            onClicked: form.pane.cancelSignIn()
        }
        Ui.IconButton {
            objectName: "stravaClose"
            visible: !form.pane.waiting
            enabled: !form.pane.busy
            icon: "xmark"
            label: StravaText.close
            size: 33
            opacity: enabled ? 1 : 0.38
            onClicked: form.closeRequested()
        }
    }

    Ui.PanelField {
        objectName: "stravaTitle"
        Layout.fillWidth: true
        placeholderText: StravaText.activityName
        text: form.pane.title
        enabled: !form.pane.titleLocked
        opacity: enabled ? 1 : 0.6
        onTextEdited: form.pane.title = text
    }

    Ui.PlainText {
        objectName: "stravaFacts"
        Layout.fillWidth: true
        text: form.pane.facts
        color: Ui.Palette.mint
        font.pixelSize: 15
        font.weight: Font.DemiBold
    }

    RowLayout {
        visible: form.pane.showRouteSwitch
        Layout.fillWidth: true
        Ui.Symbol { name: "map.fill"; size: 14 }
        Ui.PlainText {
            Layout.fillWidth: true
            text: StravaText.includeRoute
            font.weight: Font.DemiBold
        }
        Ui.Toggle {
            objectName: "stravaRoute"
            checked: form.pane.includeRoute
            enabled: !form.pane.busy
            onToggled: form.pane.includeRoute = checked
        }
    }

    Ui.PlainText {
        objectName: "stravaExplanation"
        Layout.fillWidth: true
        text: form.pane.explanation
        color: Ui.Palette.muted
        wrapMode: Text.WordWrap
    }

    // The upload area: the activity link, the account actions or the connect card.
    Ui.PlainText {
        objectName: "stravaViewActivity"
        visible: form.pane.area === StravaPane.Link
        text: StravaText.viewActivity
        color: Ui.Palette.accent
        font.underline: linkArea.containsMouse
        MouseArea {
            id: linkArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: Qt.openUrlExternally(form.pane.activityUrl)
        }
    }
    RowLayout {
        objectName: "stravaAccountActions"
        visible: form.pane.area === StravaPane.Account
        enabled: !form.pane.busy
        Layout.fillWidth: true
        Ui.Press {
            objectName: "stravaForget"
            small: true
            text: StravaText.forgetAccount
            onClicked: form.pane.forgetAccount()
        }
        Item { Layout.fillWidth: true }
        Ui.Press {
            objectName: "stravaPrimary"
            accent: true
            text: form.pane.primaryLabel
            enabled: form.pane.canUpload
            onClicked: form.pane.uploadOrCheck()
        }
    }
    Ui.SelectableCard {
        objectName: "stravaConnectForm"
        visible: form.pane.area === StravaPane.Connect
        enabled: !form.pane.busy
        Layout.fillWidth: true
        implicitHeight: connectColumn.implicitHeight + 32
        ColumnLayout {
            id: connectColumn
            anchors { fill: parent; margins: 16 }
            spacing: 10
            RowLayout {
                Layout.fillWidth: true
                Ui.PlainText {
                    text: StravaText.directUpload
                    color: Ui.Palette.muted
                    font.pixelSize: 11
                    font.weight: Font.Black
                    font.letterSpacing: 1
                }
                Item { Layout.fillWidth: true }
                Ui.PlainText {
                    objectName: "stravaApiSettings"
                    text: StravaText.apiSettings
                    color: Ui.Palette.accent
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: Qt.openUrlExternally(form.pane.apiSettingsUrl)
                    }
                }
            }
            Ui.PlainText {
                Layout.fillWidth: true
                text: StravaText.connectHelp
                color: Ui.Palette.muted
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
            RowLayout {
                Layout.fillWidth: true
                Ui.PanelField {
                    objectName: "stravaClientID"
                    Layout.preferredWidth: 105
                    placeholderText: StravaText.clientIDPlaceholder
                    text: form.pane.clientID
                    onTextEdited: form.pane.clientID = text
                }
                Ui.PanelField {
                    objectName: "stravaSecret"
                    Layout.fillWidth: true
                    placeholderText: StravaText.secretPlaceholder
                    echoMode: TextInput.Password
                    text: form.pane.secret
                    onTextEdited: form.pane.secret = text
                }
                Ui.Press {
                    objectName: "stravaConnect"
                    accent: true
                    small: true
                    text: StravaText.connect
                    enabled: form.pane.canConnect
                    onClicked: form.pane.connectAccount()
                }
            }
        }
    }

    Ui.PlainText {
        objectName: "stravaNote"
        visible: form.pane.note !== ""
        Layout.fillWidth: true
        text: form.pane.note
        color: Ui.Palette.mint
        wrapMode: Text.WordWrap
        maximumLineCount: 4
        elide: Text.ElideRight
    }

    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }

    RowLayout {
        objectName: "stravaFallback"
        enabled: !form.pane.busy
        Layout.fillWidth: true
        Ui.Press {
            objectName: "stravaShowFit"
            small: true
            text: StravaText.showFitFile
            onClicked: form.pane.revealFile(false)
        }
        Item { Layout.fillWidth: true }
        Ui.Press {
            objectName: "stravaManual"
            small: true
            text: form.pane.manualLabel
            onClicked: form.pane.revealFile(true)
        }
    }
}
