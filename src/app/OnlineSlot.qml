import QtQuick
import Pedalmoor.App
import Pedalmoor.SocialUi as Social

// The "Online" screen of the setup panel: the "Ride online" pane over the game's online session
// and the shown world.
Social.OnlinePane {
    required property Game game
    online: game.online
    world: game.onlineScreens.world
    preview: game.onlineScreens.preview
    test: game.onlineScreens.test
}
