import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth as Earth
import Pedalmoor.SocialUi

// "Import GPX": asks for a GPX file and hands it to the importer; a refused file shows under
// "Can’t use this route" until the alert is dismissed.
Ui.Press {
    id: button
    required property ImportSocialRoute importer
    // How the button asks for a file: none, the file dialog; tests put a chooser of their own,
    // asked about the importer, that calls importer.importFile(url).
    property Ui.FileChooser chooser: null

    small: true
    symbol: "square.and.arrow.down"
    text: importer.label
    enabled: !importer.busy
    onClicked: {
        if (chooser)
            chooser.choose(importer)
        else
            fileDialog.choose()
    }

    Ui.OpenFileDialog {
        id: fileDialog
        objectName: "routeChooser"
        kind: Ui.OpenFileDialog.Routes
        title: Earth.EarthText.importGPX
        acceptLabel: Earth.EarthText.importGPX
        nameFilters: [Earth.EarthText.gpxFilter]
        onChosen: (file) => button.importer.importFile(file)
        onRefused: (file, folder, reason) => button.importer.refuseFile(file, folder, reason)
    }

    // The alert follows the importer's message; dismissing it in any way clears the message.
    Connections {
        target: button.importer
        function onChanged() {
            if (button.importer.hasError && !alert.opened)
                alert.open()
        }
    }

    Dialog {
        id: alert
        objectName: "importAlert"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 420
        modal: true
        title: SocialUiText.importFailedTitle
        padding: 16
        background: Rectangle { radius: 12; color: Ui.Palette.surface; border.width: 1; border.color: Ui.Palette.line }
        header: Ui.PlainText {
            text: alert.title
            font.bold: true
            font.pixelSize: 15
            topPadding: 16; leftPadding: 16; rightPadding: 16
        }
        contentItem: Ui.PlainText {
            objectName: "importAlertMessage"
            color: Ui.Palette.muted
            text: button.importer.error
            wrapMode: Text.WordWrap
        }
        footer: RowLayout {
            spacing: 8
            Item { Layout.fillWidth: true }
            Ui.Press { objectName: "importAlertOK"; text: SocialUiText.ok; small: true; accent: true; onClicked: alert.close() }
            Item { width: 8 }
        }
        onClosed: button.importer.dismissError()
    }
}
