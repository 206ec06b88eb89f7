pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Qt5Compat.GraphicalEffects as GE
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth as Earth
import Pedalmoor.SocialUi

// A course at a glance: its picture (a built-in world) or map (a GPX route), the title with length
// and climb, and the elevation profile. `world` is the course as RidePlanner.courseWorld hands it
// on; `thumbnailHeight` sizes the picture only (68 in the planner, 117 on the ride detail page).
ColumnLayout {
    id: preview
    property var world
    property real thumbnailHeight: 68
    spacing: 8

    RoutePreview {
        id: rules
        world: preview.world
    }

    Item {
        id: thumbnail
        objectName: "previewThumbnail"
        Layout.fillWidth: true
        Layout.preferredHeight: preview.thumbnailHeight
        // A built-in world without a picture shows no thumbnail at all.
        visible: rules.showsThumbnail
        layer.enabled: true
        layer.effect: GE.OpacityMask {
            maskSource: Rectangle { width: thumbnail.width; height: thumbnail.height; radius: 12 }
        }
        Image {
            objectName: "previewPicture"
            anchors.fill: parent
            visible: rules.showsPicture
            source: rules.picture
            fillMode: Image.PreserveAspectCrop
            asynchronous: false
        }
        Earth.TrackMapView {
            objectName: "previewMap"
            anchors.fill: parent
            visible: rules.showsMap
            route: rules.route
            distance: 0
            overview: true
        }
    }

    RowLayout {
        objectName: "previewTitleLine"
        Layout.fillWidth: true
        spacing: 8
        Ui.PlainText {
            objectName: "previewTitle"
            Layout.fillWidth: true
            text: rules.title
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 16
            font.bold: true
            font.family: Ui.Fonts.rounded
        }
        Ui.PlainText {
            objectName: "previewFigures"
            text: rules.figures
            color: Ui.Palette.muted
            font.pixelSize: 13
            font.bold: true
            font.family: Ui.Fonts.rounded
        }
    }

    CourseProfileView {
        objectName: "previewProfile"
        Layout.fillWidth: true
        Layout.preferredHeight: 40
        world: preview.world
    }
}
