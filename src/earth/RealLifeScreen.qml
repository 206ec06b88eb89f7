pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth

// The Real Life sheet: import a GPX by the file dialog, by drop or the sample route, pick a
// route on this computer and ride it. The pane's state lives as long as the sheet is shown.
Item {
    id: screen
    required property EarthSession session
    readonly property RealLifePane pane: pane
    // How "Import GPX" asks for a file: none, the file dialog; tests put a chooser of their own
    // here, that calls pane.importFile(url).
    property Ui.FileChooser chooser: null

    RealLifePane {
        id: pane
        session: screen.session
    }
    Component.onCompleted: pane.loadRoutes()

    Ui.OpenFileDialog {
        id: fileDialog
        objectName: "routeChooser"
        kind: Ui.OpenFileDialog.Routes
        title: EarthText.importGPX
        acceptLabel: EarthText.importPrompt
        nameFilters: [EarthText.gpxFilter]
        onChosen: (file) => pane.importFile(file)
        onRefused: (file, folder, reason) => pane.refuseFile(file, folder, reason)
    }

    DropArea {
        id: drop
        objectName: "routeDrop"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onContainsDragChanged: pane.targeted = containsDrag
        onDropped: (event) => {
            if (pane.handleDrop(event.urls))
                event.accept(Qt.CopyAction)
        }
    }

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: "transparent"
        border.width: 2
        border.color: pane.targeted ? Ui.Palette.mint : "transparent"
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 4
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Ui.Symbol { name: "map.fill"; size: 20; color: Ui.Palette.mint }
            Ui.PlainText { text: pane.title; font.pixelSize: 20; font.bold: true }
            Item { Layout.fillWidth: true }
            Ui.Press { objectName: "worldsButton"; text: pane.worldsTitle; small: true; onClicked: pane.showWorlds() }
            Ui.Press {
                objectName: "trySampleButton"
                text: EarthText.trySample
                small: true
                enabled: !pane.busy
                onClicked: pane.trySample()
            }
            Ui.Press {
                objectName: "importButton"
                text: EarthText.importGPX
                symbol: "square.and.arrow.down"
                accent: true
                small: true
                enabled: !pane.busy
                onClicked: screen.chooser ? screen.chooser.choose() : fileDialog.choose()
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 14

            ColumnLayout {
                Layout.preferredWidth: 263
                Layout.maximumWidth: 263
                Layout.fillHeight: true
                Layout.alignment: Qt.AlignTop
                spacing: 8
                RowLayout {
                    Layout.fillWidth: true
                    Ui.PlainText {
                        text: EarthText.routesHeading
                        font.pixelSize: 11; font.weight: Font.Black; font.letterSpacing: 1
                        color: Ui.Palette.muted
                    }
                    Item { Layout.fillWidth: true }
                    BusyIndicator { objectName: "busySpinner"; running: pane.busy; visible: pane.busy; implicitWidth: 18; implicitHeight: 18 }
                }
                ListView {
                    id: list
                    // Rows only as they come into view (ARCHITECTURE.md, item views).
                    cacheBuffer: 0
                    objectName: "routeList"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    spacing: 5
                    model: pane.routes
                    ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
                    // At the top of the list, which is empty while it shows: in the list's
                    // content rather than its header, a component that Qt 6.4's ListView cannot
                    // make in a file whose components are bound to it.
                    Ui.SelectableCard {
                        objectName: "emptyHint"
                        width: list.width
                        visible: pane.isEmpty
                        height: visible ? hint.implicitHeight + 20 : 0
                        Ui.PlainText {
                            id: hint
                            // Its height is the text's own: the card takes it, not the other way round.
                            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
                            text: EarthText.emptyHint
                            color: Ui.Palette.muted
                            wrapMode: Text.WordWrap
                        }
                    }
                    delegate: Ui.SelectableCard {
                        id: row
                        required property int index
                        required property string name
                        required property string subtitle
                        required property string routeId
                        required property bool current
                        objectName: "route_" + index
                        width: list.width
                        height: 52
                        selected: current
                        Column {
                            anchors.left: parent.left; anchors.right: check.left
                            anchors.verticalCenter: parent.verticalCenter
                            anchors.margins: 10
                            spacing: 2
                            Ui.PlainText { text: row.name; font.weight: Font.DemiBold; elide: Text.ElideRight; width: parent.width }
                            Ui.PlainText { text: row.subtitle; font.bold: true; color: Ui.Palette.muted; font.pixelSize: 12 }
                        }
                        Ui.Symbol {
                            id: check
                            anchors.right: parent.right; anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            name: "checkmark.circle.fill"; size: 18; color: Ui.Palette.accent
                            visible: row.current
                        }
                        MouseArea { anchors.fill: parent; onClicked: pane.selectRow(row.index) }
                    }
                }
                RowLayout {
                    spacing: 6
                    Ui.Toggle {
                        objectName: "liveSwitch"
                        checked: screen.session ? screen.session.liveEarth : false
                        enabled: !pane.busy
                        Accessible.name: EarthText.liveSwitch
                        onToggled: {
                            screen.session.liveEarth = checked;
                            checked = Qt.binding(() => screen.session ? screen.session.liveEarth : false);
                        }
                    }
                    Ui.PlainText { text: EarthText.liveSwitch; font.weight: Font.DemiBold }
                }
                Ui.PlainText {
                    Layout.fillWidth: true
                    text: EarthText.privacyNote
                    font.pixelSize: 11
                    color: Ui.Palette.muted
                    wrapMode: Text.WordWrap
                }
            }

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true

                ColumnLayout {
                    objectName: "routeDetail"
                    anchors.fill: parent
                    visible: pane.hasSelection
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Ui.PlainText { objectName: "selectedName"; text: pane.selectedName; font.bold: true; font.pixelSize: 17; elide: Text.ElideRight; Layout.fillWidth: true }
                        Ui.Press { objectName: "reverseButton"; text: EarthText.reverse; small: true; onClicked: pane.reverse() }
                        Ui.IconButton { objectName: "removeButton"; icon: "trash"; label: EarthText.removeLabel; size: 30; color: Ui.Palette.light; onClicked: pane.askRemove() }
                    }
                    TrackMapView {
                        objectName: "routeMap"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        route: pane.selectedRoute
                        distance: 0
                        overview: true
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Ui.PlainText { objectName: "selectedStats"; text: pane.selectedStats; font.bold: true }
                        Item { Layout.fillWidth: true }
                        Ui.PlainText {
                            objectName: "selectedNote"
                            text: pane.selectedNote; font.pixelSize: 11; color: Ui.Palette.muted
                            maximumLineCount: 2; wrapMode: Text.WordWrap; horizontalAlignment: Text.AlignRight
                            Layout.maximumWidth: 260
                        }
                    }
                    RouteProfile {
                        objectName: "routeProfile"
                        Layout.fillWidth: true
                        Layout.preferredHeight: 44
                        route: pane.selectedRoute
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Ui.PlainText { text: EarthText.onePass; color: Ui.Palette.muted }
                        Item { Layout.fillWidth: true }
                        Ui.Press {
                            objectName: "useRouteButton"
                            text: EarthText.useRoute
                            accent: true
                            small: true
                            enabled: !pane.busy
                            onClicked: pane.useRoute()
                        }
                    }
                }

                Ui.SelectableCard {
                    objectName: "emptyState"
                    anchors.fill: parent
                    visible: !pane.hasSelection
                    selected: pane.targeted
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 16
                        spacing: 10
                        EarthMap {
                            objectName: "emptyWorldMap"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                        }
                        Ui.PlainText { Layout.alignment: Qt.AlignHCenter; text: EarthText.bringRoute; font.bold: true; font.pixelSize: 16 }
                        Ui.PlainText {
                            Layout.fillWidth: true
                            text: EarthText.bringRouteBody
                            color: Ui.Palette.muted
                            wrapMode: Text.WordWrap
                            horizontalAlignment: Text.AlignHCenter
                        }
                    }
                }
            }
        }

        Ui.PlainText {
            objectName: "footerMessage"
            Layout.fillWidth: true
            visible: pane.hasMessage
            text: pane.message
            font.weight: Font.Medium
            color: Ui.Palette.gold
            maximumLineCount: 2
            wrapMode: Text.WordWrap
        }
        EarthCredits {
            objectName: "footerCredits"
            Layout.fillWidth: true
            visible: !pane.hasMessage
        }
    }

    Ui.Confirmation {
        objectName: "removeAlert"
        shown: pane.confirm
        title: EarthText.removeTitle
        message: EarthText.removeMessage
        cancelText: EarthText.cancel
        cancelName: "removeCancel"
        confirmText: EarthText.remove
        confirmName: "removeConfirm"
        onConfirmed: pane.removeSelected()
        onCanceled: pane.cancelRemove()
    }
}
