#include "ui/FileFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace pm::ui {

QUrl FileFolders::startFolder(const QString &kind)
{
    const QString last = QSettings().value(key(kind)).toString();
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
    if (!file.isLocalFile())
        return;
    QSettings().setValue(key(kind), QFileInfo(file.toLocalFile()).absolutePath());
}

} // namespace pm::ui
