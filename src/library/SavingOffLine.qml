import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui

// The line the history and the finish card keep in sight while the library couldn't be read:
// that saving is off and where the file lies. Shown while it has a text; its text is the item
// named after the line with "Text" after it.
RowLayout {
    id: line
    property alias text: label.text
    property int symbolSize: 14
    visible: text !== ""
    spacing: 8
    Ui.Symbol { name: "exclamationmark.triangle.fill"; size: line.symbolSize; color: Ui.Palette.gold; Layout.alignment: Qt.AlignTop }
    Ui.PlainText {
        id: label
        objectName: line.objectName + "Text"
        color: Ui.Palette.gold
        wrapMode: Text.Wrap
        Layout.fillWidth: true
    }
}
