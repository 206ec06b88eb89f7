import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.App
import Pedalmoor.Screens as Screens
import Pedalmoor.SocialUi

// The group-ride entry of the setup panel's top row: the online session's status line; it
// opens the "Online" screen. Its ideal size holds the whole line at its full size, in whole
// points (the row gives whole points: a fraction asked for is lost, and the fitted line would
// step down a size for it); where the row leaves less (a room code of 16 characters), the line
// shrinks to 0.77 of its size, then is cut.
Screens.Chip {
    id: button
    required property Game game
    objectName: "onlineButton"
    help: SocialUiText.rideOnline
    implicitWidth: Math.ceil(onlineSymbol.width + onlineRow.spacing + onlineStatus.implicitWidth + 2 * padding)
    implicitHeight: 32
    selected: button.game.sheets.panel === Game.Online
    onClicked: button.game.sheets.openPanel(Game.Online)
    Row {
        id: onlineRow
        spacing: 6
        Ui.Symbol {
            id: onlineSymbol
            name: "person.2.fill"
            size: 14
            color: button.game.online.account.signedIn ? Ui.Palette.mint : Ui.Palette.muted
            anchors.verticalCenter: parent.verticalCenter
        }
        Ui.PlainText {
            id: onlineStatus
            objectName: "onlineStatus"
            text: button.game.online.statusLine
            width: Math.max(0, Math.min(implicitWidth, button.width - 2 * button.padding - onlineSymbol.width - onlineRow.spacing))
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 10
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
