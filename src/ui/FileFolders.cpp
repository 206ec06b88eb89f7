#include "ui/FileFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QSettings>
#include <QStandardPaths>

namespace pm::ui {

FileFolders *FileFolders::of(QQmlEngine &engine)
{
    return engine.singletonInstance<FileFolders *>(qmlTypeId("Pedalmoor.Ui", 1, 0, "FileFolders"));
}

QUrl FileFolders::startFolder(const QString &kind) const
{
    const QString last = m_settings ? m_settings->value(key(kind)).toString() : QString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return QUrl::fromLocalFile(last);
    if (kind == QStringLiteral("pictures")) {
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (!pictures.isEmpty() && QFileInfo(pictures).isDir())
            return QUrl::fromLocalFile(pictures);
    }
    return QUrl::fromLocalFile(QDir::homePath());
}

void FileFolders::remember(const QString &kind, const QUrl &file)
{
    if (!file.isLocalFile() || !m_settings)
        return;
    m_settings->setValue(key(kind), QFileInfo(file.toLocalFile()).absolutePath());
}

QString FileFolders::path(const QUrl &url)
{
    return url.isLocalFile() ? QDir::toNativeSeparators(url.toLocalFile()) : QString();
}

QUrl FileFolders::parentOf(const QUrl &folder)
{
    QDir dir(folder.toLocalFile());
    return folder.isLocalFile() && !dir.isRoot() && dir.cdUp() ? QUrl::fromLocalFile(dir.absolutePath()) : QUrl();
}

QUrl FileFolders::typed(const QString &text, const QUrl &folder)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    const QFileInfo info(QDir(folder.toLocalFile()).filePath(QDir::fromNativeSeparators(trimmed)));
    return info.exists() ? QUrl::fromLocalFile(QDir::cleanPath(info.absoluteFilePath())) : QUrl();
}

bool FileFolders::isFolder(const QUrl &url)
{
    return url.isLocalFile() && QFileInfo(url.toLocalFile()).isDir();
}

} // namespace pm::ui
