#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QObject;
class QWindow;

namespace pm::ui {

// What an import asks the rider for: one file that exists, never a folder.
struct FileRequest
{
    // The dialog's title: the import's own words ("Import GPX"); empty for the dialog's own.
    QString title;
    // The accept button's text; empty for the dialog's own ("Open").
    QString acceptLabel;
    // Filters in Qt's form, "GPX files (*.gpx)"; the dialog matches them whatever the letter
    // case of a file name (caselessFilter).
    QStringList nameFilters;
    // The folder the dialog opens in.
    QUrl folder;
};

// A name filter whose patterns match names in any letter case: "GPX files (*.gpx)" becomes
// "GPX files (*.[gG][pP][xX])". The desktop's dialogs (GTK's, the portal's) match patterns
// case-sensitively, and a camera names its pictures IMG_0001.JPG. A filter without patterns in
// brackets is taken as patterns alone; letters already in a [set] stay as they are.
QString caselessFilter(const QString &filter);

// What came back from a dialog, as an import can take it: a regular file (or a link to one) that
// opens for reading, a folder, or anything else (a missing file, one without read permission,
// a pipe or a device, an address that is not a local file). The desktop's dialogs hand back what
// the rider typed: GTK's returns the folder it shows when its name is typed and Enter pressed.
// The file is opened to be told, without waiting (a pipe in its place would hold the interface),
// and what was opened is what counts, not what its name showed a moment before.
struct PickedFile
{
    enum class Kind { readable, folder, unreadable };
    Kind kind = Kind::unreadable;
    // Why an unreadable file can't be read, in the system's words ("No such file or
    // directory"); empty for an address that is not a local file.
    QString reason;
};
PickedFile checkPickedFile(const QUrl &file);

// The dialog that asks for the file: the desktop's own (DesktopFilePicker) or a test's.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // Shows the dialog modal over `window` and returns at once. `done` runs once, with the
    // chosen file or an empty address when the rider cancelled. The dialog lives no longer than
    // `owner`: it closes with it, and `done` then never runs.
    virtual void open(const FileRequest &request, QWindow *window, QObject *owner,
                      std::function<void(const QUrl &)> done) = 0;
};

} // namespace pm::ui
