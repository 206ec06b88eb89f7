#pragma once

#include "ui/FileFolders.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pm::ui {

// The file dialog of an import, for QML: `choose()` asks the rider for one file through the
// engine's file picker (FileFolders::picker: the desktop's dialog), modal over the window of the
// item that holds it, in the folder of the file last chosen for the same `kind`
// (`Ui.OpenFileDialog.Routes` or `.Pictures`, FileFolders::startFolder), titled by the import's
// own words. A dialog has no kind until QML gives it one: `kind` refuses None, and so does
// `choose()` while the dialog has none. A chosen file's
// folder is remembered for the next time before `chosen` hands the file on; a cancel does
// nothing. What is not a readable regular file never reaches the import as a file: `refused`
// names it instead (`folder` when it is a folder) with why it can't be read in the system's words
// (`reason`, empty for an address that is not a local file), and the import says so in its own
// way.
class OpenFileDialog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_EXTENDED_NAMESPACE(pm::ui::filekinds)
    Q_PROPERTY(pm::ui::filekinds::FileKind kind READ kind WRITE setKind NOTIFY requestChanged)
    Q_PROPERTY(QString title MEMBER m_title NOTIFY requestChanged)
    Q_PROPERTY(QString acceptLabel MEMBER m_acceptLabel NOTIFY requestChanged)
    Q_PROPERTY(QStringList nameFilters MEMBER m_nameFilters NOTIFY requestChanged)
    // The dialog is open, waiting for the rider.
    Q_PROPERTY(bool showing READ showing NOTIFY showingChanged)

public:
    using QObject::QObject;
    FileKind kind() const { return m_kind; }
    void setKind(FileKind kind);
    bool showing() const { return m_showing; }
    Q_INVOKABLE void choose();

signals:
    void requestChanged();
    void showingChanged();
    void chosen(const QUrl &file);
    void refused(const QUrl &file, bool folder, const QString &reason);

private:
    FileKind m_kind = FileKind::None;
    QString m_title;
    QString m_acceptLabel;
    QStringList m_nameFilters;
    bool m_showing = false;
};

// What asks for a file in an import's dialog's place, where a test hands the file over itself:
// an import that is given a chooser calls `choose` instead of opening its dialog, and whoever
// answers `asked` hands the import its file. `about` is what the import says it asks for (the
// route importer of "Import GPX"), or nothing.
class FileChooser : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;
    Q_INVOKABLE void choose(QObject *about = nullptr) { emit asked(about); }

signals:
    void asked(QObject *about);
};

} // namespace pm::ui
