import QtQuick
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Hud

// The course: title, progress, grade, the profile with the rider's marker and the lap ghost.
Ui.PanelCard {
    id: card
    required property HudModel model
    radius: 18
    width: 262
    height: column.implicitHeight + 32

    ColumnLayout {
        id: column
        anchors { fill: parent; margins: 16 }
        spacing: 4
        RowLayout {
            ColumnLayout {
                spacing: 4
                Ui.PlainText {
                    objectName: "courseTitle"
                    text: card.model.courseTitle
                    font.family: Ui.Fonts.rounded; font.pixelSize: 17; font.bold: true
                    maximumLineCount: card.model.onRoute ? 2 : 1
                    wrapMode: card.model.onRoute ? Text.Wrap : Text.NoWrap
                    elide: Text.ElideRight
                    fontSizeMode: Text.Fit; minimumPixelSize: 14
                    Layout.maximumWidth: 150
                }
                Caption { objectName: "progress"; text: card.model.progress }
            }
            Item { Layout.fillWidth: true }
            Rectangle {
                radius: 9
                color: Ui.Palette.tint(Ui.Palette.light, 0.095)
                implicitWidth: gradeRow.implicitWidth + 18
                implicitHeight: gradeRow.implicitHeight + 12
                Row {
                    id: gradeRow
                    anchors.centerIn: parent
                    spacing: 4
                    Ui.Symbol { name: card.model.gradeSymbol; size: 14; font.bold: true; color: card.model.gradeDown ? Ui.Palette.mint : Ui.Palette.light; anchors.verticalCenter: parent.verticalCenter }
                    Ui.PlainText { objectName: "grade"; text: card.model.gradeText; font.family: Ui.Fonts.rounded; font.pixelSize: 19; font.bold: true; color: card.model.gradeDown ? Ui.Palette.mint : Ui.Palette.light; anchors.verticalCenter: parent.verticalCenter }
                }
            }
        }
        ProfileGraph {
            source: card.model
            marker: true
            Layout.fillWidth: true
            Layout.preferredHeight: 63
        }
        RowLayout {
            objectName: "ghostRow"
            visible: card.model.hasGhost
            Layout.topMargin: 5
            Row {
                spacing: 4
                Ui.Symbol { name: "person.2.fill"; size: 11; color: Ui.Palette.ghost; anchors.verticalCenter: parent.verticalCenter }
                Caption { text: HudText.ghost; color: Ui.Palette.ghost; anchors.verticalCenter: parent.verticalCenter }
            }
            Ui.PlainText { text: card.model.ghostLapTime; font.family: Ui.Fonts.rounded; font.pixelSize: 14; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.PlainText { objectName: "ghostGap"; text: card.model.ghostGap; font.family: Ui.Fonts.rounded; font.pixelSize: 13; font.bold: true; color: card.model.ghostGapMint ? Ui.Palette.mint : Ui.Palette.light }
        }
    }
}
