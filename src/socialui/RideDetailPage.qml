pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls
import Pedalmoor.Ui as Ui
import Pedalmoor.Earth as Earth
import Pedalmoor.SocialUi

// The detail page of a friend or a scheduled ride: the course or the missing-route card with the
// ride setup under it, the friend or ride section with the answer row and the guests, and the
// join button or the way to end the ride that runs; the host may cancel the ride.
ColumnLayout {
    id: page
    required property FriendsPane pane
    required property RideDetail detail
    // How the missing-route card's "Import GPX" asks for a file (see ImportRouteButton.chooser);
    // none: the file dialog.
    property Ui.FileChooser gpxChooser: null
    spacing: 12

    Component.onDestruction: if (page.detail) page.detail.cancelJoin()

    component Line: Ui.PlainText {
        required property int lineStyle
        readonly property bool heading: lineStyle === RideDetail.Heading || lineStyle === RideDetail.HeadingMint
        Layout.fillWidth: true
        wrapMode: lineStyle === RideDetail.Guest ? Text.NoWrap : Text.WordWrap
        elide: Text.ElideRight
        font.pixelSize: heading ? 20 : lineStyle === RideDetail.Headline || lineStyle === RideDetail.Time ? 17
                      : lineStyle === RideDetail.Caption ? 11 : 13
        font.family: lineStyle === RideDetail.Time ? Ui.Fonts.rounded : Ui.Fonts.system
        font.weight: lineStyle === RideDetail.Caption ? Font.Black
                   : heading || lineStyle === RideDetail.Headline || lineStyle === RideDetail.Time ? Font.Bold
                   : lineStyle === RideDetail.Guest ? Font.Medium : Font.Normal
        font.letterSpacing: lineStyle === RideDetail.Caption ? 1 : 0
        color: lineStyle === RideDetail.HeadingMint ? Ui.Palette.mint
             : lineStyle === RideDetail.Amber ? FriendsTints.amber
             : lineStyle === RideDetail.Muted || lineStyle === RideDetail.Caption ? Ui.Palette.muted : Ui.Palette.light
    }

    RowLayout {
        spacing: 12
        Layout.fillWidth: true
        Ui.Press {
            objectName: "detailBack"
            small: true
            symbol: "chevron.left"
            text: page.pane.title
            onClicked: page.pane.openOverview()
        }
        Ui.HeavyText {
            objectName: "detailTitle"
            text: page.detail.title
            font.pixelSize: 21
            elide: Text.ElideRight
            Layout.fillWidth: true
            HoverHandler { id: titleHover }
            ToolTip.visible: titleHover.hovered
            ToolTip.text: text
        }
        Ui.Press {
            objectName: "cancelRide"
            visible: page.detail.showsCancel
            enabled: page.detail.cancelEnabled
            small: true
            text: SocialUiText.cancelRide
            onClicked: page.detail.confirmingCancel = true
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
            Layout.alignment: Qt.AlignTop
            SocialRoutePreview {
                objectName: "detailPreview"
                visible: page.detail.resolves
                Layout.fillWidth: true
                world: page.detail.courseWorld
                thumbnailHeight: 117
            }
            SheetSwitch {
                objectName: "liveScenery"
                visible: page.detail.showsLiveEarth
                small: true
                text: Earth.EarthText.liveSwitch
                checked: page.detail.liveEarth
                onToggled: {
                    page.detail.liveEarth = checked;
                    checked = Qt.binding(() => page.detail.liveEarth);
                }
                ToolTip.visible: hovered
                ToolTip.text: SocialUiText.liveSceneryHelp
                ToolTip.delay: 500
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
                        text: SocialUiText.needSameGpx
                        color: Ui.Palette.muted
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        Layout.fillWidth: true
                    }
                    Ui.Press {
                        objectName: "useReverse"
                        visible: page.detail.offersReverse
                        small: true
                        text: SocialUiText.useReverse
                        Layout.alignment: Qt.AlignHCenter
                        onClicked: page.detail.useReverseRoute()
                    }
                    ImportRouteButton {
                        objectName: "detailImport"
                        visible: !page.detail.offersReverse
                        importer: page.detail.importer
                        chooser: page.gpxChooser
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Item { Layout.fillHeight: true }
                }
            }
            Item { Layout.fillHeight: true; visible: !page.detail.missingRoute }

            // Ride setup: the input and the mode of the ride that joining starts.
            ColumnLayout {
                objectName: "rideSetup"
                visible: page.detail.showsSetup
                spacing: 8
                Layout.fillWidth: true
                RowLayout {
                    spacing: 10
                    Layout.fillWidth: true
                    Ui.PlainText { text: SocialUiText.input; font.pixelSize: 13; font.weight: Font.DemiBold; color: Ui.Palette.muted }
                    Rectangle {
                        objectName: "inputPicker"
                        enabled: page.detail.inputEnabled
                        opacity: enabled ? 1 : 0.45
                        Layout.fillWidth: true
                        implicitHeight: 28
                        radius: 8
                        color: Ui.Palette.tint(Ui.Palette.light, 0.09)
                        Row {
                            anchors.fill: parent
                            anchors.margins: 2
                            Repeater {
                                model: page.detail.inputs
                                delegate: Rectangle {
                                    id: segment
                                    required property string modelData
                                    objectName: "input " + modelData
                                    readonly property bool chosen: page.detail.source === modelData
                                    width: parent.width / page.detail.inputs.length
                                    height: parent.height
                                    radius: 6
                                    color: chosen ? Ui.Palette.mint : "transparent"
                                    Accessible.role: Accessible.RadioButton
                                    Accessible.name: modelData
                                    Ui.PlainText {
                                        anchors.centerIn: parent
                                        text: segment.modelData
                                        font.pixelSize: 12
                                        font.bold: true
                                        color: segment.chosen ? Ui.Palette.dark : Ui.Palette.light
                                    }
                                    TapHandler { onTapped: page.detail.source = segment.modelData }
                                }
                            }
                        }
                    }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Ui.PlainText { objectName: "modeTitle"; text: page.detail.modeTitle; font.bold: true }
                    Item { Layout.fillWidth: true }
                    Ui.Press {
                        objectName: "changeSetup"
                        small: true
                        text: SocialUiText.changeSetup
                        onClicked: page.detail.changeSetup()
                    }
                }
            }
            Ui.PlainText {
                objectName: "finishFirst"
                visible: page.detail.showsFinishNote
                text: SocialUiText.finishBeforeSwitching
                color: Ui.Palette.muted
                wrapMode: Text.WordWrap
                Layout.fillWidth: true
            }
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
                    // A line, a heading with its symbol before it in the same colour.
                    delegate: RowLayout {
                        id: lineRow
                        required property string text
                        required property int style
                        required property string symbol
                        spacing: 7
                        Layout.fillWidth: true
                        Ui.Symbol {
                            objectName: "symbol " + lineRow.text
                            visible: lineRow.symbol !== ""
                            name: lineRow.symbol
                            size: lineText.font.pixelSize
                            color: lineText.color
                        }
                        Line { id: lineText; text: lineRow.text; lineStyle: lineRow.style }
                    }
                }
                RowLayout {
                    objectName: "badgeRow"
                    visible: badgeRepeater.count > 0
                    spacing: 12
                    Repeater {
                        id: badgeRepeater
                        model: page.detail.badges
                        delegate: Row {
                            id: badge
                            required property string text
                            required property string symbol
                            objectName: "badge " + badge.text
                            spacing: 5
                            Ui.Symbol {
                                objectName: "symbol " + badge.text
                                name: badge.symbol
                                size: 13
                                color: Ui.Palette.mint
                                anchors.verticalCenter: parent.verticalCenter
                            }
                            Ui.PlainText { text: badge.text; font.pixelSize: 13; font.bold: true; color: Ui.Palette.mint }
                        }
                    }
                }
                RowLayout {
                    objectName: "answers"
                    visible: page.detail.showsAnswers
                    spacing: 10
                    Ui.Press {
                        objectName: "going"
                        small: true
                        accent: page.detail.goingAccent
                        enabled: page.detail.goingEnabled
                        text: page.detail.goingTitle
                        onClicked: page.detail.respond(true)
                    }
                    Ui.Press {
                        objectName: "decline"
                        small: true
                        enabled: page.detail.declineEnabled
                        text: page.detail.declineTitle
                        onClicked: page.detail.respond(false)
                    }
                }
                Rectangle { visible: page.detail.isEvent; Layout.fillWidth: true; implicitHeight: 1; color: Ui.Palette.line }
                ScrollView {
                    objectName: "guests"
                    visible: page.detail.isEvent
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    ScrollBar.vertical.policy: ScrollBar.AsNeeded
                    ListView {
                        // Rows only as they come into view (ARCHITECTURE.md, item views).
                        cacheBuffer: 0
                        spacing: 5
                        clip: true
                        model: page.detail.guestLines
                        // A caption or note, or a guest: "@username" (the name as hover help)
                        // and the answer, mint for going.
                        delegate: RowLayout {
                            id: guestLine
                            required property string text
                            required property int style
                            required property string name
                            required property string answer
                            required property bool going
                            width: ListView.view.width
                            Line {
                                text: guestLine.text
                                lineStyle: guestLine.style
                                HoverHandler { id: guestHover }
                                ToolTip.visible: guestHover.hovered && guestLine.style === RideDetail.Guest
                                ToolTip.text: guestLine.name
                            }
                            Ui.PlainText {
                                visible: guestLine.style === RideDetail.Guest
                                text: guestLine.answer
                                font.pixelSize: 13
                                font.weight: Font.Medium
                                color: guestLine.going ? Ui.Palette.mint : Ui.Palette.muted
                            }
                        }
                    }
                }
                Item { visible: !page.detail.isEvent; Layout.fillHeight: true }
                Ui.Press {
                    objectName: "joinButton"
                    visible: page.detail.showsJoin
                    accent: true
                    symbol: page.detail.joinSymbol
                    text: page.detail.joinTitle
                    enabled: page.detail.joinEnabled
                    Layout.fillWidth: true
                    onClicked: page.detail.pressJoin()
                }
                Ui.Press {
                    objectName: "endCurrentRide"
                    visible: page.detail.showsEndRide
                    small: true
                    text: SocialUiText.endCurrentRide
                    onClicked: page.detail.confirmingFinish = true
                }
            }
        }
    }

    Ui.Confirmation {
        objectName: "sessionChanged"
        shown: page.detail.sessionChanged
        title: SocialUiText.sessionChanged
        message: SocialUiText.reviewSession
        confirmText: SocialUiText.ok
        confirmName: "sessionChangedOK"
        onConfirmed: page.detail.sessionChanged = false
        onCanceled: page.detail.sessionChanged = false
    }
    Ui.Confirmation {
        objectName: "cancelQuestion"
        shown: page.detail.confirmingCancel
        title: SocialUiText.cancelQuestion
        message: SocialUiText.cancelNote
        cancelText: SocialUiText.keepRide
        cancelName: "keepRide"
        confirmText: SocialUiText.cancelRide
        confirmName: "confirmCancel"
        onConfirmed: page.detail.cancelRide()
        onCanceled: page.detail.confirmingCancel = false
    }
    Ui.Confirmation {
        objectName: "finishQuestion"
        shown: page.detail.confirmingFinish
        title: SocialUiText.finishQuestion
        message: SocialUiText.finishNote
        cancelText: SocialUiText.keepRiding
        cancelName: "keepRiding"
        confirmText: SocialUiText.endRide
        confirmName: "confirmEndRide"
        onConfirmed: page.detail.endRide()
        onCanceled: page.detail.confirmingFinish = false
    }
}
