pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth

// The live map sheet of a ride on a route: Nearby, Route and World maps, the riders sharing
// their position (the rider first, as "You"), what is left of the route and the power.
Item {
    id: atlas
    required property EarthSession session

    EarthRide { id: ride; session: atlas.session }

    // Made afresh at each opening: Nearby, with the rider selected.
    Ui.BoundLoader {
        anchors.centerIn: parent
        active: ride.expandedMap
        sourceComponent: sheetCard
    }

    Component {
    id: sheetCard
    Ui.PanelCard {
        id: sheet
        objectName: "liveMapSheet"
        property int tab: 0
        property string selected: "me"
        width: 792
        height: 452
        radius: 22

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 18
            spacing: 13

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Ui.Symbol { name: "map.fill"; size: 20; color: Ui.Palette.mint }
                Ui.HeavyText { text: EarthText.liveMap; font.pixelSize: 20 }
                Item { Layout.fillWidth: true }
                Repeater {
                    model: [EarthText.nearby, EarthText.routeTab, EarthText.world]
                    Ui.SelectableCard {
                        required property int index
                        required property string modelData
                        objectName: "tab_" + index
                        selected: sheet.tab === index
                        implicitWidth: tabText.implicitWidth + 30
                        implicitHeight: 30
                        Ui.PlainText { id: tabText; anchors.centerIn: parent; text: parent.modelData; font.weight: Font.DemiBold }
                        MouseArea { anchors.fill: parent; onClicked: sheet.tab = parent.index }
                    }
                }
                Item { Layout.fillWidth: true }
                Ui.IconButton {
                    objectName: "closeMap"
                    icon: "xmark"
                    label: EarthText.backToRide
                    size: 30
                    color: Ui.Palette.light
                    onClicked: atlas.session.setExpandedMap(false)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 14
                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    TrackMapView {
                        objectName: "atlasRouteMap"
                        anchors.fill: parent
                        visible: sheet.tab !== 2
                        route: ride.route
                        distance: ride.position
                        overview: sheet.tab === 1
                        streets: ride.streets
                        others: ride.others
                    }
                    EarthMap {
                        objectName: "atlasWorldMap"
                        anchors.fill: parent
                        visible: sheet.tab === 2
                        markers: ride.markers
                        selected: sheet.selected
                    }
                }
                ColumnLayout {
                    Layout.preferredWidth: 193
                    Layout.maximumWidth: 193
                    Layout.fillHeight: true
                    spacing: 9
                    Ui.PlainText {
                        objectName: "atlasHeading"
                        text: ride.roomHeading
                        font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1
                        color: Ui.Palette.mint
                    }
                    ListView {
                        // Rows only as they come into view (ARCHITECTURE.md, item views).
                        cacheBuffer: 0
                        objectName: "riderList"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 6
                        model: ride.riderRows
                        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
                        delegate: Ui.SelectableCard {
                            id: row
                            required property string riderId
                            required property string name
                            required property string coordinates
                            required property string route
                            required property bool me
                            objectName: me ? "riderMe" : "rider_" + riderId
                            width: ListView.view.width - 8
                            selected: sheet.selected === riderId
                            implicitHeight: riderColumn.implicitHeight + 18
                            ColumnLayout {
                                id: riderColumn
                                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 9 }
                                spacing: 4
                                RowLayout {
                                    Rectangle { width: 8; height: 8; radius: 4; color: row.me ? Ui.Palette.accent : Ui.Palette.mint }
                                    Ui.PlainText { text: row.name; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                                }
                                Ui.PlainText { objectName: row.me ? "riderCoordinates" : ""; text: row.coordinates; font.pixelSize: 12; font.bold: true; color: Ui.Palette.muted }
                                Ui.PlainText { objectName: row.me ? "riderRoute" : ""; text: row.route; font.pixelSize: 11; elide: Text.ElideRight; Layout.fillWidth: true }
                            }
                            MouseArea { anchors.fill: parent; onClicked: { sheet.selected = row.riderId; sheet.tab = 2 } }
                        }
                    }
                    Item {
                        objectName: "shareRow"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 24
                        RowLayout {
                        id: shareRow
                        visible: ride.canShare
                        anchors.fill: parent
                        spacing: 6
                        Ui.Toggle {
                            id: shareSwitch
                            objectName: "shareSwitch"
                            // Fits the row's 24 points.
                            small: true
                            verticalPadding: 0
                            checked: ride.shareLocation
                            Accessible.name: EarthText.shareMyPosition
                            onToggled: {
                                ride.shareLocation = checked;
                                checked = Qt.binding(() => ride.shareLocation);
                            }
                        }
                        Ui.PlainText { text: EarthText.shareMyPosition; font.pixelSize: 12; font.weight: Font.DemiBold }
                        }
                    }
                    Ui.PlainText {
                        objectName: "shareCaption"
                        Layout.fillWidth: true
                        text: ride.shareCaption
                        font.pixelSize: 11
                        color: Ui.Palette.muted
                        wrapMode: Text.WordWrap
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Ui.PlainText { text: ride.routeName; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                Ui.PlainText { objectName: "atlasRemaining"; text: ride.remaining; font.pixelSize: 14; font.bold: true }
            }
            RouteProfile {
                objectName: "atlasProfile"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                route: ride.route
                distance: ride.position
                marker: true
            }
        }
    }
    }
}
