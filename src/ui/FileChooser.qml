import QtQuick
import QtQuick.Controls as C
import QtQuick.Layouts
import Qt.labs.folderlistmodel
import Pedalmoor.Ui as Ui

// The file chooser of the imports, over the whole window in the panels' look. `choose()` opens it
// in the folder of the file last chosen for the same `kind` ("routes" or "pictures",
// Ui.FileFolders), and a chosen file's folder is remembered for the next time before `chosen`
// hands the file on. It lists the folders of `currentFolder`, then its files that match
// `nameFilters` ("GPX files (*.gpx *.GPX)": the patterns in the brackets), by name as typed. A
// click selects, a double click opens a folder or chooses a file, as the accept button does with
// the selection. The path field (Ctrl+L) opens a typed folder or chooses a typed file.
C.Popup {
    id: chooser
    property string kind: "routes"
    property list<string> nameFilters
    property string acceptLabel
    property url currentFolder
    signal chosen(url file)

    // The row picked by a click or the arrow keys; -1 for none.
    property int selected: -1

    function choose() {
        currentFolder = Ui.FileFolders.startFolder(kind);
        open();
    }
    function take(file) {
        Ui.FileFolders.remember(kind, file);
        close();
        chosen(file);
    }
    function activate(index) {
        if (index < 0 || index >= folder.count)
            return;
        if (folder.get(index, "fileIsDir"))
            currentFolder = folder.get(index, "fileUrl");
        else
            take(folder.get(index, "fileUrl"));
    }
    function openTyped() {
        const url = Ui.FileFolders.typed(path.text, currentFolder);
        if (url.toString() === "")
            return;
        if (Ui.FileFolders.isFolder(url)) {
            currentFolder = url;
            list.forceActiveFocus();
        } else {
            take(url);
        }
    }
    function patterns() {
        let all = [];
        for (const filter of nameFilters) {
            const inBrackets = /\(([^)]*)\)\s*$/.exec(filter);
            all = all.concat((inBrackets ? inBrackets[1] : filter).split(/\s+/).filter(p => p !== ""));
        }
        return all;
    }

    onCurrentFolderChanged: {
        selected = -1;
        path.text = Ui.FileFolders.path(currentFolder);
    }
    onAboutToShow: {
        selected = -1;
        path.text = Ui.FileFolders.path(currentFolder);
        list.forceActiveFocus();
    }

    parent: C.Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(640, parent ? parent.width - 48 : 640)
    height: Math.min(480, parent ? parent.height - 48 : 480)
    modal: true
    focus: true
    closePolicy: C.Popup.CloseOnEscape
    padding: 18
    C.Overlay.modal: Rectangle { color: Ui.Palette.tint(Ui.Palette.dark, 0.45) }
    background: Ui.PanelCard { radius: 14 }

    FolderListModel {
        id: folder
        folder: chooser.currentFolder
        nameFilters: chooser.patterns()
        showDirsFirst: true
        showDotAndDotDot: false
        sortCaseSensitive: false
    }

    contentItem: ColumnLayout {
        spacing: 12

        Shortcut {
            sequence: "Ctrl+L"
            enabled: chooser.opened
            onActivated: {
                path.forceActiveFocus();
                path.selectAll();
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Ui.IconButton {
                objectName: "fileChooserUp"
                icon: "arrow.up"
                label: Ui.UiText.parentFolder
                size: 37
                readonly property url parentFolder: Ui.FileFolders.parentOf(chooser.currentFolder)
                enabled: parentFolder.toString() !== ""
                opacity: enabled ? 1 : 0.38
                onClicked: chooser.currentFolder = parentFolder
            }
            Ui.PanelField {
                id: path
                objectName: "fileChooserPath"
                placeholderText: Ui.UiText.pathHint
                Accessible.name: Ui.UiText.pathHint
                Layout.fillWidth: true
                onAccepted: chooser.openTyped()
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 10
            color: Ui.Palette.tint(Ui.Palette.background, 0.7)
            border.width: 1
            border.color: Ui.Palette.line

            ListView {
                id: list
                objectName: "fileChooserList"
                anchors.fill: parent
                anchors.margins: 5
                clip: true
                model: folder
                boundsBehavior: Flickable.StopAtBounds
                C.ScrollBar.vertical: C.ScrollBar { policy: C.ScrollBar.AsNeeded }
                Keys.onUpPressed: if (chooser.selected > 0) chooser.selected -= 1
                Keys.onDownPressed: if (chooser.selected < count - 1) chooser.selected += 1
                Keys.onReturnPressed: chooser.activate(chooser.selected)
                onCountChanged: if (chooser.selected >= count) chooser.selected = -1
                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string fileName
                    required property bool fileIsDir
                    objectName: "fileChooserRow" + index
                    width: ListView.view.width
                    height: 34
                    radius: 7
                    color: chooser.selected === index ? Ui.Palette.tint(Ui.Palette.accent, 0.6)
                         : area.containsMouse ? Ui.Palette.tint(Ui.Palette.light, 0.055) : "transparent"
                    Ui.Symbol {
                        id: symbol
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        name: row.fileIsDir ? "folder.fill" : "doc"
                        size: 17
                        color: row.fileIsDir ? Ui.Palette.accent : Ui.Palette.muted
                    }
                    Ui.PlainText {
                        objectName: "fileChooserName"
                        anchors.left: symbol.right
                        anchors.leftMargin: 10
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        text: row.fileName
                        elide: Text.ElideMiddle
                    }
                    MouseArea {
                        id: area
                        anchors.fill: parent
                        hoverEnabled: true
                        onClicked: {
                            chooser.selected = row.index;
                            list.forceActiveFocus();
                        }
                        onDoubleClicked: chooser.activate(row.index)
                    }
                }
            }
        }

        RowLayout {
            spacing: 8
            Layout.fillWidth: true
            Ui.PlainText {
                text: chooser.nameFilters.join("  ")
                color: Ui.Palette.muted
                font.pixelSize: 12
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Ui.Press {
                objectName: "fileChooserCancel"
                text: Ui.UiText.cancel
                small: true
                onClicked: chooser.close()
            }
            Ui.Press {
                objectName: "fileChooserAccept"
                text: chooser.acceptLabel !== "" ? chooser.acceptLabel : Ui.UiText.open
                small: true
                accent: true
                enabled: chooser.selected >= 0
                onClicked: chooser.activate(chooser.selected)
            }
        }
    }
}
