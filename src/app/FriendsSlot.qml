import QtQuick
import Pedalmoor.App
import Pedalmoor.SocialUi as Social

// The "Friends" screen of the setup panel over the game's friends pane.
Social.FriendsScreen {
    required property Game game
    pane: game.onlineScreens.friends
    onOpenMultiplayer: game.sheets.openPanel(Game.Online)
}
