pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Career

// The Badges tab: the 24 medals in catalogue order, 6 a row, and the detail of the shown badge
// with its pin button. `selectedID` lives only as long as the tab.
Item {
    id: page
    required property CareerSession session
    readonly property careerGallery g: session.gallery
    Component.onCompleted: session.selectedBadge = "" // a new tab starts without a choice

    implicitWidth: 780
    implicitHeight: 392

    Row {
        anchors.centerIn: parent
        spacing: 16

        Column {
            width: 520
            spacing: 10
            anchors.verticalCenter: parent.verticalCenter
            Item {
                width: parent.width
                height: 22
                Row {
                    spacing: 8
                    anchors.verticalCenter: parent.verticalCenter
                    Text {
                        anchors.baseline: count.baseline
                        text: CareerText.collection
                        color: Ui.Palette.muted
                        font.family: Ui.Fonts.system
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 1
                    }
                    Text {
                        id: count
                        objectName: "galleryCount"
                        text: page.g.countText
                        color: Ui.Palette.light
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                Text {
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    text: page.g.xpText
                    color: Ui.Palette.gold
                    font.family: Ui.Fonts.rounded
                    font.pixelSize: 15
                    font.bold: true
                }
            }
            Grid {
                columns: 6
                spacing: 8
                Repeater {
                    model: page.session.galleryCells
                    delegate: Ui.SelectableCard {
                        id: cell
                        required property string badgeId
                        required property careerBadge badge
                        required selected // the card's own flag, filled from the row
                        required property string tooltip
                        objectName: "badgeCell_" + badgeId
                        width: 80
                        height: 84
                        Medal {
                            anchors.centerIn: parent
                            badge: cell.badge
                            size: 55
                        }
                        MouseArea {
                            id: cellArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: page.session.selectedBadge = cell.badgeId
                        }
                        ToolTip.visible: cellArea.containsMouse
                        ToolTip.text: tooltip
                        ToolTip.delay: 500
                    }
                }
            }
        }

        Ui.SelectableCard {
            width: 244
            height: 392
            anchors.verticalCenter: parent.verticalCenter
            Item {
                anchors.fill: parent
                anchors.margins: 17
                Item {
                    id: detailHead
                    width: parent.width
                    height: 20
                    Text {
                        objectName: "detailHeading"
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.g.heading
                        color: page.g.earned ? Ui.Palette.mint : Ui.Palette.muted
                        font.family: Ui.Fonts.system
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 1
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: page.g.rewardText
                        color: Ui.Palette.gold
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 15
                        font.bold: true
                    }
                }
                Column {
                    anchors.top: detailHead.bottom
                    anchors.topMargin: 24
                    width: parent.width
                    spacing: 12
                    Medal {
                        anchors.horizontalCenter: parent.horizontalCenter
                        badge: page.g.shown
                        size: 106
                    }
                    Ui.HeavyText {
                        objectName: "detailName"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: page.g.shown.name
                        color: Ui.Palette.light
                        font.pixelSize: 20
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: 16
                        elide: Text.ElideRight
                    }
                    Text {
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: page.g.shown.detail
                        color: Ui.Palette.muted
                        font.family: Ui.Fonts.system
                        font.pixelSize: 14
                        font.weight: Font.Medium
                    }
                }
                Column {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    spacing: 12
                    Ui.XPBar {
                        width: parent.width
                        fraction: page.g.fraction
                        tint: Ui.Palette.mint
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: page.g.progressText
                        color: Ui.Palette.light
                        font.family: Ui.Fonts.rounded
                        font.pixelSize: 14
                        font.bold: true
                    }
                    Ui.Press {
                        objectName: "pinButton"
                        visible: page.g.earned
                        anchors.horizontalCenter: parent.horizontalCenter
                        small: true
                        accent: page.g.pinAccent
                        text: page.g.pinLabel
                        symbol: page.g.pinSymbol
                        onClicked: page.session.togglePin(page.g.shown.id)
                    }
                    Row {
                        objectName: "lockLabel"
                        visible: !page.g.earned
                        height: 33
                        spacing: 6
                        anchors.horizontalCenter: parent.horizontalCenter
                        Ui.Symbol { name: "lock.fill"; size: 12; color: Ui.Palette.muted; anchors.verticalCenter: parent.verticalCenter }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            text: page.g.lockLabel
                            color: Ui.Palette.muted
                            font.family: Ui.Fonts.system
                            font.pixelSize: 12
                            font.weight: Font.Medium
                        }
                    }
                }
            }
        }
    }
}
