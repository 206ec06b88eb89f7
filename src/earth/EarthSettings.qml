import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth

// The route card of the ride setup on a Real Life route: the route, the live-scenery switch and
// the way to a private room for sharing positions.
Ui.SelectableCard {
    id: card
    required property EarthSession session
    implicitHeight: column.implicitHeight + 32

    EarthRide { id: ride; session: card.session }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
        spacing: 10
        RowLayout {
            Layout.fillWidth: true
            Ui.PlainText { objectName: "settingsRouteName"; text: ride.routeName; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
            Ui.Press {
                objectName: "routesButton"
                visible: ride.preview
                text: EarthText.routes
                small: true
                onClicked: card.session.openRoutes()
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 15
            TrackMapView {
                objectName: "settingsMap"
                Layout.preferredWidth: 171
                Layout.preferredHeight: 84
                route: ride.route
                distance: 0
                overview: true
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 4
                Ui.PlainText { objectName: "settingsStats"; text: ride.routeStats; font.bold: true }
                RouteProfile {
                    objectName: "settingsProfile"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 45
                    route: ride.route
                }
                Ui.PlainText { text: EarthText.endsAtLast; font.pixelSize: 11; color: Ui.Palette.muted }
            }
        }
        RowLayout {
            spacing: 6
            Ui.Toggle {
                objectName: "settingsLiveSwitch"
                checked: card.session ? card.session.liveEarth : false
                Accessible.name: EarthText.liveSwitch
                ToolTip.visible: hovered
                ToolTip.text: EarthText.liveHelp
                onToggled: {
                    card.session.liveEarth = checked;
                    checked = Qt.binding(() => card.session ? card.session.liveEarth : false);
                }
            }
            Ui.PlainText { text: EarthText.liveSwitch; font.weight: Font.DemiBold }
        }
        RowLayout {
            visible: ride.canShare
            spacing: 6
            Ui.Toggle {
                objectName: "settingsShareSwitch"
                checked: ride.shareLocation
                Accessible.name: ride.shareLabel
                ToolTip.visible: hovered
                ToolTip.text: EarthText.shareHelp
                onToggled: {
                    ride.shareLocation = checked;
                    checked = Qt.binding(() => ride.shareLocation);
                }
            }
            Ui.PlainText { objectName: "settingsShareLabel"; text: ride.shareLabel; font.weight: Font.DemiBold; maximumLineCount: 1; elide: Text.ElideRight; Layout.fillWidth: true }
        }
        Item {
            objectName: "joinRoomButton"
            Layout.fillWidth: true
            visible: !ride.canShare
            implicitHeight: 22
            enabled: ride.preview
            opacity: enabled ? 1 : 0.45
            Row {
                spacing: 6
                anchors.verticalCenter: parent.verticalCenter
                Ui.Symbol { name: "person.2.fill"; size: 14; color: Ui.Palette.mint }
                Ui.PlainText { text: EarthText.joinRoom; color: Ui.Palette.mint; font.weight: Font.DemiBold }
            }
            MouseArea { anchors.fill: parent; onClicked: card.session.openOnline() }
        }
    }
}
