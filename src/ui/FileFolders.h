#pragma once

#include "ui/FilePicker.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QSettings;

namespace pm::ui {

namespace filekinds {
Q_NAMESPACE
// The kinds of file the imports ask for, each opening in a folder of its own: GPX routes and
// pictures. QML has the values from OpenFileDialog (`Ui.OpenFileDialog.Routes`). None is no
// kind: what a misspelt name in QML arrives as, which the dialog and the folders refuse.
enum class FileKind { None, Routes, Pictures };
Q_ENUM_NS(FileKind)
} // namespace filekinds
using filekinds::FileKind;

// Where the file dialogs open: in the folder of the file last chosen for the same kind of file,
// kept in the session's settings so that it holds across runs, while that folder still exists;
// else in the kind's first folder (the home folder, or the pictures folder for pictures) while it
// exists, else in the home folder. Also which dialog asks: the desktop's (DesktopFilePicker)
// unless a test sets its own. As the singleton `FileFolders` for QML, one per engine; the imports
// use it through `Ui.OpenFileDialog`. Whoever loads the window hands its engine's instance the
// settings (`of`, `setSettings`); until then nothing is kept.
class FileFolders : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The engine's instance, made on first use; the engine must have loaded Pedalmoor.Ui.
    static FileFolders *of(QQmlEngine &engine);
    // The settings the folders are kept in; they outlive the engine's QML.
    void setSettings(QSettings *settings) { m_settings = settings; }
    // The dialog that asks for a file; a picker that is set must outlive the engine's dialogs,
    // and none (nullptr) goes back to the desktop's.
    FilePicker &picker() const;
    void setPicker(FilePicker *picker) { m_picker = picker; }

    // The folder a dialog for `kind` opens in; none for None, which is refused.
    QUrl startFolder(FileKind kind) const;
    // Remembers the folder of `file`, a local file chosen for `kind`; other addresses are
    // ignored, and None is refused.
    void remember(FileKind kind, const QUrl &file);

    // The settings key of a kind's last folder; empty for None.
    static QString key(FileKind kind);

private:
    QSettings *m_settings = nullptr;
    FilePicker *m_picker = nullptr;
};

} // namespace pm::ui
