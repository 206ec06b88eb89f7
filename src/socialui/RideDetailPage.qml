import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi

// The detail page of a friend or a scheduled ride: the course or the missing-route card, the
// friend or ride section and the join button.
ColumnLayout {
    id: page
    required property FriendsPane pane
    required property RideDetail detail
    spacing: 12

    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Ui.Press {
            small: true
            symbol: "chevron.left"
            text: Strings.get("friendsTitle")
            onClicked: page.pane.openOverview()
        }
        Ui.PlainText {
            objectName: "detailTitle"
            text: page.detail.title
            font.pixelSize: 21
            font.weight: Font.Black
            font.family: Ui.Fonts.rounded
            elide: Text.ElideRight
            Layout.fillWidth: true
        }
    }

    RowLayout {
        spacing: 18
        Layout.fillWidth: true
        Layout.fillHeight: true

        ColumnLayout {
            spacing: 9
            Layout.preferredWidth: 360
            Layout.maximumWidth: 360
            Layout.fillHeight: true
            Ui.SelectableCard {
                visible: page.detail.resolves
                Layout.fillWidth: true
                implicitHeight: 117
                Column {
                    anchors.centerIn: parent
                    spacing: 6
                    Ui.Symbol { name: "mountain.2.fill"; size: 30; color: Ui.Palette.mint; anchors.horizontalCenter: parent.horizontalCenter }
                    Ui.PlainText { objectName: "courseTitle"; text: page.detail.courseTitle; font.pixelSize: 17; font.bold: true }
                }
            }
            Ui.SelectableCard {
                objectName: "missingRoute"
                visible: page.detail.missingRoute
                Layout.fillWidth: true
                Layout.fillHeight: true
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 18
                    spacing: 12
                    Item { Layout.fillHeight: true }
                    Ui.Symbol { name: "map.fill"; size: 34; color: Ui.Palette.mint; Layout.alignment: Qt.AlignHCenter }
                    Ui.PlainText {
                        visible: page.detail.routeName !== ""
                        text: page.detail.routeName
                        font.pixelSize: 17
                        font.bold: true
                        maximumLineCount: 2
                        wrapMode: Text.WordWrap
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Ui.PlainText {
                        text: Strings.get("needSameGpx")
                        color: Ui.Palette.muted
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Ui.Press {
                        objectName: "useReverse"
                        visible: page.detail.offersReverse
                        small: true
                        text: Strings.get("useReverse")
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: page.detail.useReverseRoute()
                    }
                    Item { Layout.fillHeight: true }
                }
            }
            Item { Layout.fillHeight: true }
        }

        Ui.SelectableCard {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ColumnLayout {
                anchors.fill: parent
                anchors.margins: 16
                spacing: 10
                Repeater {
                    model: page.detail.lines
                    delegate: Ui.PlainText {
                        required property var modelData
                        text: modelData.text
                        Layout.fillWidth: true
                        wrapMode: Text.WordWrap
                        font.pixelSize: modelData.style.startsWith("heading") ? 20 : modelData.style === "headline" ? 17
                                      : modelData.style === "caption" ? 11 : 13
                        font.bold: modelData.style.startsWith("heading") || modelData.style === "headline"
                        font.weight: modelData.style === "caption" ? Font.Black : Font.Normal
                        font.letterSpacing: modelData.style === "caption" ? 1 : 0
                        color: modelData.style === "heading-mint" || modelData.style === "mint" ? Ui.Palette.mint
                             : modelData.style === "amber" ? FriendsTints.amber
                             : modelData.style === "muted" || modelData.style === "caption" ? Ui.Palette.muted : "white"
                    }
                }
                Item { Layout.fillHeight: true }
                Ui.Press {
                    objectName: "joinButton"
                    visible: page.detail.joinable && page.detail.resolves
                    accent: true
                    symbol: page.detail.joinSymbol
                    text: page.detail.joinTitle
                    enabled: !page.pane.online.socialBusy && !page.detail.joining
                    Layout.fillWidth: true
                    onClicked: page.detail.startJoin()
                }
            }
        }
    }

    Dialog {
        objectName: "sessionChanged"
        parent: Overlay.overlay
        anchors.centerIn: parent
        width: 380
        modal: true
        visible: page.detail.sessionChanged
        title: Strings.get("sessionChanged")
        standardButtons: Dialog.Ok
        onAccepted: page.detail.sessionChanged = false
        contentItem: Ui.PlainText { text: Strings.get("reviewSession"); color: "black"; wrapMode: Text.WordWrap }
    }
}
