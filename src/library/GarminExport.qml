import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Library

// The Garmin Connect export of one saved ride: one button for a virtual ride; for a Real Life
// ride the road-cycling button and a menu that also offers the virtual file. `exported` carries
// the kind asked for ("" for the ride's own kind, "virtual").
Row {
    id: control
    property bool realLife: false
    property bool small: false
    signal exported(string kind)
    spacing: 3

    Ui.Press {
        objectName: "garminButton"
        anchors.verticalCenter: parent.verticalCenter
        text: LibraryText.garmin
        symbol: control.realLife ? "map.fill" : ""
        small: control.small
        ToolTip.visible: hovered
        ToolTip.text: control.realLife ? LibraryText.garminRealHelp : LibraryText.garminHelp
        onClicked: control.exported("")
    }
    ToolButton {
        id: menuButton
        objectName: "garminMenuButton"
        visible: control.realLife
        width: 24
        height: control.small ? 33 : 44
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: LibraryText.garminOptions
        background: Item {}
        contentItem: Ui.Symbol { name: "chevron.down"; size: 12 }
        onClicked: garminMenu.popup(menuButton, 0, menuButton.height)
        Ui.Menu {
            id: garminMenu
            objectName: "garminMenu"
            Ui.MenuItem { objectName: "garminRoad"; text: LibraryText.garminRoad; onTriggered: control.exported("") }
            Ui.MenuItem { objectName: "garminVirtual"; text: LibraryText.garminVirtual; onTriggered: control.exported("virtual") }
        }
    }
}
