import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Strava

// The "Share to Strava" sheet over the ride: a modal popup around one StravaPane. It cannot be
// dismissed while the pane is busy. `dismissed` asks the host to drop the sheet.
Popup {
    id: sheet
    required property StravaPane pane
    signal dismissed()

    modal: true
    anchors.centerIn: parent
    width: 550
    padding: 24
    closePolicy: pane.busy ? Popup.NoAutoClose : (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
    onClosed: sheet.dismissed()
    Component.onCompleted: pane.prepare()

    background: Rectangle { color: Ui.Palette.surface; radius: 14 }

    contentItem: ColumnLayout {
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
                visible: sheet.pane.busy
                running: visible
                implicitWidth: 22
                implicitHeight: 22
            }
            Ui.Press {
                objectName: "stravaCancelLogin"
                visible: sheet.pane.waiting
                small: true
                text: StravaText.cancelLogin
                onClicked: sheet.pane.cancelSignIn()
            }
            Ui.IconButton {
                objectName: "stravaClose"
                visible: !sheet.pane.waiting
                enabled: !sheet.pane.busy
                icon: "xmark"
                label: StravaText.close
                size: 33
                opacity: enabled ? 1 : 0.38
                onClicked: sheet.close()
            }
        }

        Ui.PanelField {
            objectName: "stravaTitle"
            Layout.fillWidth: true
            placeholderText: StravaText.activityName
            text: sheet.pane.title
            enabled: !sheet.pane.titleLocked
            opacity: enabled ? 1 : 0.6
            onTextEdited: sheet.pane.title = text
        }

        Ui.PlainText {
            objectName: "stravaFacts"
            Layout.fillWidth: true
            text: sheet.pane.facts
            color: Ui.Palette.mint
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }

        RowLayout {
            visible: sheet.pane.showRouteSwitch
            Layout.fillWidth: true
            Ui.Symbol { name: "map.fill"; size: 14 }
            Ui.PlainText {
                Layout.fillWidth: true
                text: StravaText.includeRoute
                font.weight: Font.DemiBold
            }
            Ui.Toggle {
                objectName: "stravaRoute"
                checked: sheet.pane.includeRoute
                enabled: !sheet.pane.busy
                onToggled: sheet.pane.includeRoute = checked
            }
        }

        Ui.PlainText {
            objectName: "stravaExplanation"
            Layout.fillWidth: true
            text: sheet.pane.explanation
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
        }

        // The upload area: the activity link, the account actions or the connect card.
        Ui.PlainText {
            objectName: "stravaViewActivity"
            visible: sheet.pane.area === StravaPane.Link
            text: StravaText.viewActivity
            color: Ui.Palette.accent
            font.underline: linkArea.containsMouse
            MouseArea {
                id: linkArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: Qt.openUrlExternally(sheet.pane.activityUrl)
            }
        }
        RowLayout {
            objectName: "stravaAccountActions"
            visible: sheet.pane.area === StravaPane.Account
            enabled: !sheet.pane.busy
            Layout.fillWidth: true
            Ui.Press {
                objectName: "stravaForget"
                small: true
                text: StravaText.forgetAccount
                onClicked: sheet.pane.forgetAccount()
            }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "stravaPrimary"
                accent: true
                text: sheet.pane.primaryLabel
                enabled: sheet.pane.canUpload
                onClicked: sheet.pane.uploadOrCheck()
            }
        }
        Ui.SelectableCard {
            objectName: "stravaConnectForm"
            visible: sheet.pane.area === StravaPane.Connect
            enabled: !sheet.pane.busy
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
                            onClicked: Qt.openUrlExternally(sheet.pane.apiSettingsUrl)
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
                        text: sheet.pane.clientID
                        onTextEdited: sheet.pane.clientID = text
                    }
                    Ui.PanelField {
                        objectName: "stravaSecret"
                        Layout.fillWidth: true
                        placeholderText: StravaText.secretPlaceholder
                        echoMode: TextInput.Password
                        text: sheet.pane.secret
                        onTextEdited: sheet.pane.secret = text
                    }
                    Ui.Press {
                        objectName: "stravaConnect"
                        accent: true
                        small: true
                        text: StravaText.connect
                        enabled: sheet.pane.canConnect
                        onClicked: sheet.pane.connectAccount()
                    }
                }
            }
        }

        Ui.PlainText {
            objectName: "stravaNote"
            visible: sheet.pane.note !== ""
            Layout.fillWidth: true
            text: sheet.pane.note
            color: Ui.Palette.mint
            wrapMode: Text.WordWrap
            maximumLineCount: 4
            elide: Text.ElideRight
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }

        RowLayout {
            objectName: "stravaFallback"
            enabled: !sheet.pane.busy
            Layout.fillWidth: true
            Ui.Press {
                objectName: "stravaShowFit"
                small: true
                text: StravaText.showFitFile
                onClicked: sheet.pane.revealFile(false)
            }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "stravaManual"
                small: true
                text: sheet.pane.manualLabel
                onClicked: sheet.pane.revealFile(true)
            }
        }
    }
}
