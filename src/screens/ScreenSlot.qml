import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.Screens

// A place for a screen or control that another folder provides, found in the slot table by
// `sheet` (a sheet's screen, `SetupModel.History`) or by `key` (a control's name). Until one is
// registered, a screen slot shows `placeholder` as its heading with a short note; a control slot
// (no placeholder) stays empty.
Item {
    id: slot
    property int sheet: -1
    property string key
    property QtObject session
    property string placeholder: ""
    // A change of identity builds the slot's item afresh, with new state.
    property string identity: ""
    readonly property bool filled: sheet >= 0 ? ScreenSlots.sheetFilled(sheet) : ScreenSlots.filled(key)
    readonly property Item item: loader.item as Item

    implicitWidth: item ? item.implicitWidth : (placeholder !== "" ? note.implicitWidth : 0)
    implicitHeight: item ? item.implicitHeight : (placeholder !== "" ? note.implicitHeight : 0)

    function reload() {
        loader.source = "";
        if (sheet >= 0 && ScreenSlots.sheetFilled(sheet))
            loader.setSource(ScreenSlots.sheetUrl(sheet), ScreenSlots.sheetProperties(sheet, session));
        else if (sheet < 0 && ScreenSlots.filled(key))
            loader.setSource(ScreenSlots.url(key), ScreenSlots.initialProperties(key, session));
    }
    onSheetChanged: reload()
    onKeyChanged: reload()
    onSessionChanged: reload()
    onIdentityChanged: reload()
    Component.onCompleted: reload()

    Loader {
        id: loader
        anchors.fill: parent
    }

    Column {
        id: note
        objectName: "seam"
        visible: !slot.filled && slot.placeholder !== ""
        anchors.centerIn: parent
        spacing: 8
        Ui.PlainText {
            objectName: "seamTitle"
            anchors.horizontalCenter: parent.horizontalCenter
            text: slot.placeholder
            font.pixelSize: 20
            font.bold: true
        }
        Ui.PlainText {
            anchors.horizontalCenter: parent.horizontalCenter
            text: SetupText.notYetAvailable
            color: Ui.Palette.muted
        }
    }
}
