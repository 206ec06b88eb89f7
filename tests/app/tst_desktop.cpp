#include "app/SystemDesktop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace pm::app;

// Stands in for the desktop's file manager on a private session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;
    QStringList startups;

public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        shown.append(uris);
        startups.append(startupId);
    }
    // Answered in turn with the calls before it, as every call here.
    void Ping() {}
};

// Catches what would go to the default browser or file manager.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

// A call to the file manager's name, made after the one under test: the file manager (or, without
// one, the bus) answers it after that one, and Qt hands the answers on in order, so once its answer
// is in, the earlier one has been acted on.
static bool answeredAfter()
{
    QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("Ping"));
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(ping));
    bool answered = false;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher, [&answered] { answered = true; });
    return pm::test::waitFor([&answered] { return answered; });
}

class TestDesktop : public QObject
{
    Q_OBJECT

    QProcess m_bus;
    QTemporaryDir m_dir;
    UrlCatcher m_catcher;
    FakeFileManager m_manager;

private slots:
    void initTestCase()
    {
        // A session bus of our own, before anything in this process touches one.
        m_bus.start("dbus-daemon", {"--session", "--nofork", "--print-address=1", "--address=unix:dir=" + m_dir.path()});
        QVERIFY2(m_bus.waitForStarted(), "dbus-daemon did not start");
        QByteArray address;
        while (!address.contains('\n')) {
            QVERIFY2(m_bus.waitForReadyRead(pm::test::waitLimitMs), "dbus-daemon printed no address");
            address += m_bus.readAllStandardOutput();
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.trimmed());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDesktopServices::setUrlHandler("file", &m_catcher, "open");
        QDesktopServices::setUrlHandler("https", &m_catcher, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler("file");
        QDesktopServices::unsetUrlHandler("https");
        m_bus.kill();
        m_bus.waitForFinished();
    }

    void revealWithFileManager()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject("/org/freedesktop/FileManager1", &m_manager, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService("org.freedesktop.FileManager1"));
        const auto leave = qScopeGuard([&] {
            bus.unregisterService("org.freedesktop.FileManager1");
            bus.unregisterObject("/org/freedesktop/FileManager1");
        });
        m_catcher.opened.clear();
        SystemDesktop desktop;
        const QString file = m_dir.filePath("rides/ABC 1.fit");
        bool unseen = false;
        desktop.revealFile(file, [&] { unseen = true; });
        QTRY_COMPARE(m_manager.shown.size(), 1);
        QCOMPARE(m_manager.shown.first(), QStringList{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)});
        QVERIFY(m_manager.shown.first().first().startsWith("file:///"));
        QVERIFY(m_manager.shown.first().first().contains("ABC%201.fit"));
        QVERIFY(answeredAfter());
        QVERIFY(m_catcher.opened.isEmpty()); // the folder is not opened as well
        QCOMPARE(desktop.revealed, QStringList{file});
        QVERIFY(!unseen);
    }

    void revealWithoutFileManager()
    {
        m_catcher.opened.clear();
        SystemDesktop desktop;
        const QString file = m_dir.filePath("rides/ride.fit");
        bool unseen = false;
        desktop.revealFile(file, [&] { unseen = true; });
        QTRY_COMPARE(m_catcher.opened.size(), 1);
        QCOMPARE(m_catcher.opened.first(), QUrl::fromLocalFile(m_dir.filePath("rides")));
        QVERIFY(answeredAfter());
        QCOMPARE(m_catcher.opened.size(), 1);
        QVERIFY(!unseen);
    }

    // Neither a file manager nor any program that opens folders: the caller hears of it.
    void revealWithNothingToShowIt()
    {
        QDesktopServices::unsetUrlHandler("file");
        const QByteArray path = qgetenv("PATH");
        QTemporaryDir empty;
        qputenv("PATH", empty.path().toLocal8Bit());
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            QDesktopServices::setUrlHandler("file", &m_catcher, "open");
        });
        SystemDesktop desktop;
        bool unseen = false;
        desktop.revealFile(m_dir.filePath("rides/ride.csv"), [&] { unseen = true; });
        QTRY_VERIFY(unseen);
    }

    void openPage()
    {
        m_catcher.opened.clear();
        SystemDesktop desktop;
        desktop.openUrl("https://import.example/data");
        QCOMPARE(m_catcher.opened, QList<QUrl>{QUrl("https://import.example/data")});
        QCOMPARE(desktop.opened, QStringList{"https://import.example/data"});
    }
};

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
