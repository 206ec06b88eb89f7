import QtQuick
import QtQuick.Templates as T
import Pedalmoor.Ui as Ui

// The one look of single-line entry fields on panels: no bezel, 12 on each side, 37 high, on
// the background colour at 70 % with a hairline border drawn inside the frame. Placeholder,
// font and accessibility label are the caller's.
//
// A field shows the start of a text it did not get from the keyboard: a text its owner sets,
// focused or not, and leaving the field, put the cursor back before the first character, which
// scrolls a text wider than the field back to its start. While the rider types (keys, an input
// method, a paste), Qt's own scrolling follows the cursor; a window sent to the back leaves the
// cursor where the rider had it, as the field is still the one being edited when the window
// comes back.
T.TextField {
    id: field
    implicitWidth: Math.max(implicitBackgroundWidth, contentWidth + leftPadding + rightPadding)
    implicitHeight: 37
    height: 37
    leftPadding: 12
    rightPadding: 12
    topPadding: 0
    bottomPadding: 0
    verticalAlignment: TextInput.AlignVCenter
    color: Ui.Palette.light
    placeholderTextColor: Ui.Palette.muted
    selectionColor: Ui.Palette.accent
    selectedTextColor: Ui.Palette.light
    font.family: Ui.Fonts.system
    font.pixelSize: 14

    // An edit of the rider's, and what the field's owner sets in answer to it before the event
    // that made it is done (a text it cut or tidied), is typing: Qt announces the edit before it
    // changes the text, and the edit ends once the events of the moment are handled.
    Timer {
        id: edit
        interval: 0
    }
    onTextEdited: edit.restart()
    onTextChanged: {
        if (!edit.running)
            cursorPosition = 0
    }
    onActiveFocusChanged: {
        if (!activeFocus && focusReason !== Qt.ActiveWindowFocusReason)
            cursorPosition = 0
    }
    Component.onCompleted: cursorPosition = 0

    Text {
        x: field.leftPadding
        width: field.width - field.leftPadding - field.rightPadding
        height: field.height
        verticalAlignment: Text.AlignVCenter
        text: field.placeholderText
        textFormat: Text.PlainText
        font: field.font
        color: field.placeholderTextColor
        elide: Text.ElideRight
        visible: !field.length && !field.preeditText
    }

    background: Rectangle {
        radius: 8
        color: Ui.Palette.tint(Ui.Palette.background, 0.7)
        border.width: 1
        border.color: Ui.Palette.line
    }
}
