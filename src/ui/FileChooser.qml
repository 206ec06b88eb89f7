import QtQuick
import QtQuick.Dialogs as D
import Pedalmoor.Ui as Ui

// The file dialog of the imports. `choose()` opens it in the folder of the file last chosen for
// the same `kind` ("routes" or "pictures", Ui.FileFolders), and a chosen file's folder is
// remembered for the next time before `chosen` hands the file on.
D.FileDialog {
    id: chooser
    property string kind: "routes"
    signal chosen(url file)

    fileMode: D.FileDialog.OpenFile
    function choose() {
        currentFolder = Ui.FileFolders.startFolder(kind);
        open();
    }
    onAccepted: {
        Ui.FileFolders.remember(kind, selectedFile);
        chosen(selectedFile);
    }
}
