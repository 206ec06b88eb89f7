pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The ride calendar: the scheduled rides in the server's order, each opening its detail page.
ColumnLayout {
    id: calendar
    required property FriendsPane pane
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        Ui.HeavyText {
            text: SocialUiText.groupRides
            font.pixelSize: 22
        }
        Item { Layout.fillWidth: true }
        Ui.Press {
            objectName: "scheduleButton"
            accent: true
            small: true
            symbol: "plus"
            text: SocialUiText.schedule
            onClicked: calendar.pane.openPlan("")
        }
    }

    Ui.SelectableCard {
        visible: calendar.pane.noRides
        Layout.fillWidth: true
        Layout.fillHeight: true
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 35
            spacing: 12
            Item { Layout.fillHeight: true }
            Ui.Symbol { name: "calendar.badge.plus"; size: 34; color: Ui.Palette.mint; Layout.alignment: Qt.AlignHCenter }
            Ui.PlainText { text: SocialUiText.firstRide; font.pixelSize: 17; font.bold: true; Layout.alignment: Qt.AlignHCenter }
            Ui.PlainText {
                text: SocialUiText.firstRideNote
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                horizontalAlignment: Text.AlignHCenter
                Layout.fillWidth: true
            }
            Item { Layout.fillHeight: true }
        }
    }

    ListView {
        // Rows only as they come into view (ARCHITECTURE.md, item views).
        cacheBuffer: 0
        objectName: "rideRows"
        visible: !calendar.pane.noRides
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        spacing: 8
        model: calendar.pane.calendar
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AlwaysOn }
        delegate: Ui.SelectableCard {
            id: ride
            required property string rideId
            required property string title
            required property string month
            required property string day
            required property string time
            required property string host
            required property string course
            required property string courseSymbol
            required property color courseTint
            required property string status
            required property color statusColor
            objectName: "ride " + rideId
            width: ListView.view.width - 12
            height: 80
            MouseArea {
                anchors.fill: parent
                onClicked: calendar.pane.openEvent(ride.rideId)
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 12
                anchors.rightMargin: 12
                spacing: 11
                ColumnLayout {
                    spacing: 1
                    Layout.preferredWidth: 44
                    Ui.PlainText {
                        text: ride.month
                        color: ride.statusColor
                        font.pixelSize: 11
                        font.weight: Font.Black
                        font.letterSpacing: 1
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Ui.PlainText {
                        text: ride.day
                        font.pixelSize: 22
                        font.bold: true
                        font.family: Ui.Fonts.rounded
                        Layout.alignment: Qt.AlignHCenter
                    }
                }
                Rectangle { width: 1; height: 44; color: Ui.Palette.line }
                ColumnLayout {
                    spacing: 3
                    Layout.fillWidth: true
                    Ui.PlainText { text: ride.title; font.pixelSize: 15; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                    Ui.PlainText {
                        text: ride.time + " · " + ride.host
                        color: Ui.Palette.muted
                        font.pixelSize: 12
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        Layout.fillWidth: true
                    }
                    RowLayout {
                        spacing: 4
                        Ui.Symbol { name: ride.courseSymbol; size: 12; color: ride.courseTint }
                        Ui.PlainText { text: ride.course; color: ride.courseTint; font.pixelSize: 12; font.bold: true; elide: Text.ElideRight }
                    }
                }
                Rectangle {
                    objectName: "status " + ride.rideId
                    property string text: ride.status
                    implicitWidth: pill.implicitWidth + 16
                    implicitHeight: pill.implicitHeight + 8
                    radius: height / 2
                    color: Ui.Palette.tint(ride.statusColor, 0.13)
                    Ui.PlainText {
                        id: pill
                        anchors.centerIn: parent
                        text: ride.status
                        color: ride.statusColor
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
                Ui.Symbol { name: "chevron.right"; size: 12; color: Ui.Palette.muted }
            }
        }
    }

    RowLayout {
        spacing: 5
        Ui.Symbol { name: "clock"; size: 12; color: Ui.Palette.muted }
        Ui.PlainText { text: SocialUiText.calendarFooter; font.pixelSize: 12; color: Ui.Palette.muted }
    }
}
