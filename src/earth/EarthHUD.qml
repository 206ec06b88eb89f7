import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth

// The chips of a ride on a route: the map button, the weather with its wind, the elevation.
Ui.PanelCard {
    id: card
    required property EarthSession session
    width: 262
    implicitHeight: column.implicitHeight + 26

    EarthRide { id: ride; session: card.session }

    ColumnLayout {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 13 }
        spacing: 9

        // The map button: the header and the small map; a tap opens or closes the live map.
        Item {
            objectName: "mapButton"
            Layout.fillWidth: true
            implicitHeight: mapColumn.implicitHeight
            Accessible.role: Accessible.Button
            Accessible.name: EarthText.mapHelp
            ToolTip.visible: mapArea.containsMouse
            ToolTip.text: EarthText.mapHelp
            ToolTip.delay: 500
            ColumnLayout {
                id: mapColumn
                anchors { left: parent.left; right: parent.right }
                spacing: 7
                RowLayout {
                    objectName: "mapChip"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 22
                    spacing: 6
                    Ui.Symbol { name: "map.fill"; size: 14; color: Ui.Palette.mint }
                    Ui.PlainText { objectName: "areaLabel"; text: ride.area; font.pixelSize: 14; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                    RowLayout {
                        objectName: "ridersChip"
                        visible: ride.showRiders
                        spacing: 3
                        Ui.Symbol { name: "person.2.fill"; size: 13; color: Ui.Palette.mint }
                        Ui.PlainText { objectName: "ridersCount"; text: ride.riders; font.pixelSize: 13; font.bold: true; color: Ui.Palette.mint }
                    }
                    Ui.Symbol { name: "arrow.up.left.and.arrow.down.right"; size: 12 }
                }
                TrackMapView {
                    objectName: "miniMap"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 105
                    route: ride.route
                    distance: ride.position
                    overview: false
                    streets: ride.streets
                    others: ride.others
                }
            }
            MouseArea { id: mapArea; anchors.fill: parent; hoverEnabled: true; onClicked: ride.toggleMap() }
        }

        RowLayout {
            objectName: "weatherRow"
            Layout.fillWidth: true
            visible: ride.reading
            spacing: 6
            Ui.Symbol { objectName: "weatherSymbol"; name: ride.symbol; size: 18; color: Ui.Palette.gold }
            Ui.PlainText { objectName: "temperature"; text: ride.temperature; font.pixelSize: 15; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.Symbol { name: "arrow.up"; size: 14; color: Ui.Palette.mint; rotation: ride.windRotation }
            Ui.PlainText { objectName: "windChip"; text: ride.wind; font.pixelSize: 14; font.bold: true }
        }
        RowLayout {
            Layout.fillWidth: true
            visible: ride.reading
            Ui.PlainText { objectName: "windWord"; text: ride.windWord; font.pixelSize: 12; font.weight: Font.DemiBold; color: Ui.Palette.mint }
            Item { Layout.fillWidth: true }
            Ui.PlainText { text: ride.clock; font.pixelSize: 12; font.weight: Font.DemiBold; color: Ui.Palette.muted }
        }
        Ui.PlainText {
            objectName: "weatherStatus"
            visible: ride.showStatus
            text: ride.status
            font.pixelSize: 12
            color: Ui.Palette.muted
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 5
            Rectangle { objectName: "sceneryDot"; width: 6; height: 6; radius: 3; color: ride.sceneryDot }
            Ui.PlainText {
                objectName: "sceneryStatus"
                text: ride.sceneryStatus
                font.pixelSize: 11
                font.weight: Font.Medium
                color: Ui.Palette.muted
                maximumLineCount: 1
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: 8
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Ui.PlainText { objectName: "elevation"; text: ride.elevation; font.pixelSize: 11; font.weight: Font.Medium; color: Ui.Palette.muted }
        }
    }
}
