#include "app/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace pm::app {

void useSettingsFolder()
{
    QCoreApplication::setOrganizationName(QString());
    QCoreApplication::setApplicationName(applicationName);
    const QString old = QSettings().fileName();
    QCoreApplication::setOrganizationName(organizationName);

    QSettings settings;
    if (old == settings.fileName() || !QFileInfo::exists(old) || QFileInfo::exists(settings.fileName()))
        return;
    QSettings earlier(old, QSettings::NativeFormat);
    const QStringList keys = earlier.allKeys();
    for (const QString &key : keys)
        settings.setValue(key, earlier.value(key));
    settings.sync();
    if (settings.status() != QSettings::NoError || !QFileInfo::exists(settings.fileName()))
        return;
    QFile::remove(old);
    QDir().rmdir(QFileInfo(old).absolutePath()); // only when nothing else lives there
}

} // namespace pm::app
