#include "ui/FileFolders.h"

#include "ui/DesktopFilePicker.h"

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

FilePicker &FileFolders::picker() const
{
    static DesktopFilePicker desktop;
    return m_picker ? *m_picker : desktop;
}

} // namespace pm::ui
