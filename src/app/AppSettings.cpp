#include "app/AppSettings.h"

#include "base/FileRead.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

namespace pm::app {

namespace {

QString &unusable()
{
    static QString file;
    return file;
}

// Where QSettings keeps an application's settings in the native format of this system.
QString settingsFile(const QString &organization)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + (organization.isEmpty() ? QStringLiteral("Unknown Organization") : organization) + QLatin1Char('/')
           + applicationName + QStringLiteral(".conf");
}

// Whether QSettings may open the file: absent, or a regular file within the cap. The file is
// looked at by the descriptor it was opened on; QSettings opens it again by name, so one that is
// replaced in between is still read, as any program reads a file that changes under it.
bool usable(const QString &path)
{
    const FileRead read = readFile(path, maxSettingsBytes);
    return read.ok() || read.failure == FileRead::Failure::missing;
}

} // namespace

QString unusableSettingsFile() { return unusable(); }

void useSettingsFolder()
{
    QCoreApplication::setOrganizationName(organizationName);
    QCoreApplication::setApplicationName(applicationName);
    const QString old = settingsFile(QString());
    const QString current = settingsFile(organizationName);
    unusable().clear();
    if (!usable(current)) {
        // This run's settings go to a folder of their own, gone when the program ends.
        static std::unique_ptr<QTemporaryDir> elsewhere;
        elsewhere = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, elsewhere->path());
        unusable() = current;
        return;
    }
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));

    QSettings settings;
    if (old == settings.fileName() || !QFileInfo::exists(old) || QFileInfo::exists(settings.fileName())
        || !usable(old))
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
    if (const QString file = unusableSettingsFile(); !file.isEmpty()) {
        m_reported = true;
        QMetaObject::invokeMethod(this, [this, file] { emit failed(file); }, Qt::QueuedConnection);
    }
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
