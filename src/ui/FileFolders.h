#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pm::ui {

// Where the file dialogs open: in the folder of the file last chosen for the same kind of file,
// kept in the settings so that it holds across runs, while that folder still exists; else in the
// home folder, or for pictures in the pictures folder (the home folder when there is none). The
// kinds are "routes" (GPX files) and "pictures". As the singleton `FileFolders` for QML; the
// imports use it through `Ui.FileChooser`.
class FileFolders : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    Q_INVOKABLE static QUrl startFolder(const QString &kind);
    // Remembers the folder of `file`, a local file chosen for `kind`; other addresses are ignored.
    Q_INVOKABLE static void remember(const QString &kind, const QUrl &file);

    // The settings key of a kind's last folder.
    static QString key(const QString &kind) { return QStringLiteral("fileDialogs.") + kind + QStringLiteral("Folder"); }

    // The path field of the chooser: a local address as its path, and a typed path (relative to
    // `folder` unless absolute) as the address of a folder or file that exists, else empty.
    Q_INVOKABLE static QString path(const QUrl &url);
    // The folder that holds a local folder; empty for the root.
    Q_INVOKABLE static QUrl parentOf(const QUrl &folder);
    Q_INVOKABLE static QUrl typed(const QString &text, const QUrl &folder);
    Q_INVOKABLE static bool isFolder(const QUrl &url);
};

} // namespace pm::ui
