import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.App
import Pedalmoor.Screens as Screens

// The group-ride entry of the setup panel's top row: the online session's status line; it
// opens the "Online" screen.
Screens.Chip {
    id: button
    required property Game game
    objectName: "onlineButton"
    help: AppText.rideOnline
    implicitHeight: 32
    selected: button.game.panel === Game.Online
    onClicked: button.game.openPanel(Game.Online)
    Row {
        spacing: 6
        Ui.Symbol {
            name: "person.2.fill"
            size: 14
            color: button.game.online.account.signedIn ? Ui.Palette.mint : Ui.Palette.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Ui.PlainText {
            objectName: "onlineStatus"
            text: button.game.online.statusLine
            font.pixelSize: 13
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
