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

    contentItem: StravaShareForm {
        pane: sheet.pane
        onCloseRequested: sheet.close()
    }
}
