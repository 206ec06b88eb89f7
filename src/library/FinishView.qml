pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Library

// The summary card after a ride: title and course, six numbers, the best sprint, the trainer
// release, the FTP estimate and the ways on. Everything it shows comes from `finish`.
Item {
    id: screen
    required property FinishScreen finish
    implicitWidth: 580
    implicitHeight: cardColumn.implicitHeight + 56

    Ui.PanelCard {
        anchors.fill: parent
        radius: 22
    }

    ColumnLayout {
        id: cardColumn
        anchors.fill: parent
        anchors.margins: 28
        spacing: 22

        RowLayout {
            Layout.fillWidth: true
            Ui.Brand {}
            Item { Layout.fillWidth: true }
            Caption { objectName: "finishInput"; text: screen.finish.input; color: Ui.Palette.mint }
        }

        Column {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            spacing: 7
            Ui.Symbol { name: "flag.checkered"; size: 35; color: Ui.Palette.accent; anchors.horizontalCenter: parent.horizontalCenter }
            Ui.HeavyText {
                objectName: "finishTitle"
                anchors.horizontalCenter: parent.horizontalCenter
                text: screen.finish.title
                font.pixelSize: 28
                elide: Text.ElideRight
                width: Math.min(implicitWidth, parent.width)
            }
            Ui.PlainText {
                objectName: "finishSubtitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: screen.finish.subtitle
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Row {
            visible: screen.finish.sprint !== ""
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            Ui.Symbol { name: "flag.checkered"; size: 14; color: Ui.Palette.mint }
            Ui.PlainText { objectName: "finishSprint"; text: screen.finish.sprint; font.bold: true; color: Ui.Palette.mint }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 3
            rowSpacing: 12
            columnSpacing: 12
            Repeater {
                model: 6
                Ui.SelectableCard {
                    id: tile
                    required property int index
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    Layout.preferredHeight: tileColumn.implicitHeight + 28
                    Column {
                        id: tileColumn
                        anchors.centerIn: parent
                        spacing: 6
                        Caption { text: screen.finish.tileLabels[tile.index] ?? ""; anchors.horizontalCenter: parent.horizontalCenter }
                        Ui.PlainText {
                            objectName: "tileValue" + tile.index
                            text: screen.finish.tileValues[tile.index] ?? ""
                            font.family: Ui.Fonts.rounded
                            font.pixelSize: 21
                            font.bold: true
                            anchors.horizontalCenter: parent.horizontalCenter
                        }
                    }
                }
            }
        }

        Row {
            objectName: "finishRelease"
            visible: screen.finish.release !== FinishScreen.Hidden
            Layout.alignment: Qt.AlignHCenter
            spacing: 6
            BusyIndicator { visible: screen.finish.release === FinishScreen.Releasing; running: visible; width: 18; height: 18 }
            Ui.Symbol {
                visible: screen.finish.showsReleaseSymbol
                name: screen.finish.release === FinishScreen.Acknowledged ? "checkmark.circle.fill" : "exclamationmark.triangle"
                size: 14
                color: screen.finish.release === FinishScreen.Acknowledged ? Ui.Palette.mint : Ui.Palette.gold
            }
            Ui.PlainText {
                objectName: "finishReleaseText"
                text: screen.finish.releaseText
                color: screen.finish.release === FinishScreen.Acknowledged ? Ui.Palette.mint
                     : screen.finish.release === FinishScreen.Unconfirmed ? Ui.Palette.gold : Ui.Palette.muted
                maximumLineCount: 2
                wrapMode: Text.WordWrap
            }
        }

        SavingOffLine { objectName: "finishSavingOff"; text: screen.finish.savingOff; Layout.fillWidth: true }
        Ui.PlainText {
            objectName: "finishOutcome"
            visible: screen.finish.showsOutcomeNote
            Layout.alignment: Qt.AlignHCenter
            text: screen.finish.outcomeText
            color: Ui.Palette.muted
        }
        RowLayout {
            visible: screen.finish.outcome === FinishScreen.Estimate
            Layout.fillWidth: true
            Ui.PlainText {
                objectName: "finishEstimate"
                text: screen.finish.outcomeText
                font.family: Ui.Fonts.rounded
                font.pixelSize: 19
                font.bold: true
                color: Ui.Palette.mint
            }
            Item { Layout.fillWidth: true }
            Ui.Press {
                objectName: "useFTP"
                visible: screen.finish.ftpButton
                small: true
                text: screen.finish.ftpButtonText
                enabled: screen.finish.ftpButtonEnabled
                onClicked: screen.finish.applyEstimatedFTP()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Ui.Press { objectName: "finishStrava"; visible: screen.finish.strava; text: LibraryText.strava; onClicked: screen.finish.shareToStrava() }
            Ui.Press { objectName: "finishCsv"; visible: screen.finish.csv; text: LibraryText.csv; onClicked: screen.finish.revealSampleLog() }
            GarminExport {
                objectName: "finishGarmin"
                visible: screen.finish.garmin
                realLife: screen.finish.realLife
                onExported: kind => screen.finish.exportToGarmin(kind)
            }
            Ui.Press { objectName: "finishCareer"; visible: screen.finish.career; text: LibraryText.careerSheet; onClicked: screen.finish.openCareer() }
            Item { Layout.fillWidth: true }
            Ui.Press { objectName: "finishNewRide"; text: LibraryText.newRide; accent: true; onClicked: screen.finish.startNewRide() }
        }
    }
}
