#include "app/AppSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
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

SettingsCheck::SettingsCheck(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &SettingsCheck::check);
    m_timer.start();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

SettingsCheck::~SettingsCheck()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

bool SettingsCheck::check()
{
    m_queued = false;
    m_settings.sync();
    if (m_settings.status() == QSettings::NoError)
        return true;
    if (!m_reported) {
        m_reported = true;
        emit failed(m_settings.fileName());
    }
    return false;
}

bool SettingsCheck::eventFilter(QObject *watched, QEvent *event)
{
    // Another settings object is about to write its changes: check once it has.
    if (event->type() == QEvent::UpdateRequest && watched != &m_settings && !m_queued
        && qobject_cast<QSettings *>(watched)) {
        m_queued = true;
        QMetaObject::invokeMethod(this, &SettingsCheck::check, Qt::QueuedConnection);
    }
    return false;
}

} // namespace pm::app
