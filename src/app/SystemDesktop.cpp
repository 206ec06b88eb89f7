#include "app/SystemDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace pm::app {

void SystemDesktop::revealFile(const QString &path, std::function<void()> unseen)
{
    DesktopServices::revealFile(path);
    const QFileInfo info(path);
    const QUrl folder = QUrl::fromLocalFile(info.absolutePath());
    // The folder in whatever opens folders; `unseen` when there is nothing to open it with.
    const auto openFolder = [folder, unseen] {
        if (!QDesktopServices::openUrl(folder) && unseen)
            unseen();
    };
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder();
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(info.absoluteFilePath()).toString(QUrl::FullyEncoded)} << QString();
    // Without a file manager on the bus the folder opens instead; the call never blocks.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [openFolder](QDBusPendingCallWatcher *w) {
        if (w->isError())
            openFolder();
        w->deleteLater();
    });
}

bool SystemDesktop::openUrl(const QString &url)
{
    DesktopServices::openUrl(url);
    return QDesktopServices::openUrl(QUrl(url));
}

} // namespace pm::app
