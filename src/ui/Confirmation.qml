import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Pedalmoor.Ui as Ui

// Every question and notice over the whole window, in the panels' colours: a title, a message
// and one or two buttons. It opens and closes with `shown`. The confirm button (accent) emits
// `confirmed`; the cancel button, Escape or any other way of closing emits `canceled`, so the
// host clears its state in both. Without `cancelText` it is a notice with one button.
C.Popup {
    id: alert
    property string title
    property string message
    property bool shown: false
    property string confirmText
    property string cancelText
    // The buttons' object names, for the hosts' tests.
    property string confirmName: "confirm"
    property string cancelName: "cancel"
    signal confirmed()
    signal canceled()

    property bool answered: false
    onShownChanged: shown ? open() : close()
    Component.onCompleted: if (shown) open()
    onAboutToShow: answered = false
    onClosed: if (!answered) canceled()
    function answer(confirm) {
        answered = true;
        close();
        if (confirm)
            confirmed();
        else
            canceled();
    }

    parent: C.Overlay.overlay
    anchors.centerIn: parent
    width: 420
    modal: true
    closePolicy: C.Popup.CloseOnEscape
    padding: 18
    C.Overlay.modal: Rectangle { color: Ui.Palette.tint(Ui.Palette.dark, 0.45) }
    background: Rectangle {
        radius: 14
        color: Ui.Palette.surface
        border.width: 1
        border.color: Ui.Palette.line
    }
    contentItem: ColumnLayout {
        spacing: 10
        Ui.PlainText {
            objectName: "confirmationTitle"
            text: alert.title
            font.pixelSize: 15
            font.bold: true
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        Ui.PlainText {
            objectName: "confirmationMessage"
            visible: text !== ""
            text: alert.message
            color: Ui.Palette.muted
            wrapMode: Text.WordWrap
            Layout.fillWidth: true
        }
        RowLayout {
            spacing: 8
            Layout.topMargin: 6
            Layout.fillWidth: true
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: alert.cancelName
                visible: alert.cancelText !== ""
                text: alert.cancelText
                small: true
                onClicked: alert.answer(false)
            }
            Ui.Press {
                objectName: alert.confirmName
                text: alert.confirmText
                small: true
                accent: true
                onClicked: alert.answer(true)
            }
        }
    }
}
