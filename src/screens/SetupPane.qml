import QtQuick
import QtQuick.Layouts
import Pedalmoor.Screens

// The ride setup screen: the ride column (mode, course, workout or test) beside the input column
// (source and trainer), top-aligned, 22 apart.
RowLayout {
    id: pane
    required property SetupModel setup
    spacing: 22

    RideColumn {
        objectName: "rideColumn"
        setup: pane.setup
        Layout.minimumWidth: 452
        Layout.preferredWidth: 452
        Layout.maximumWidth: 452
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
    InputColumn {
        objectName: "inputColumn"
        setup: pane.setup
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.alignment: Qt.AlignTop
    }
}
