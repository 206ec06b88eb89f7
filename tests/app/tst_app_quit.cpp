// Quitting the real executable from every screen the keys reach, in the three ways a rider
// quits: Ctrl+Q, the window manager's close (Alt+F4 under openbox, as its close button does) and
// SIGTERM (the system's shutdown). The app ends with status 0 and, the ride on screen being a
// demo or the idle preview, saves no ride.
#include "AppProcess.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

using namespace pm::app::test;

class TestAppQuit : public QObject
{
    Q_OBJECT

    DesktopHost m_desktop;

    void table()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<bool>("windowStays"); // false: the screen hides the main window
        const QList<std::pair<const char *, QStringList>> screens{
            {"ride", {}},
            {"ride setup", {"m"}},
            {"devices", {"d"}},
            {"career", {"p"}},
            {"garage", {"g"}},
            {"bikes", {"b"}},
            {"online", {"l"}},
            {"friends", {"j"}},
            {"worlds", {"r"}},
            {"real life", {"i"}},
            {"ride results", {"f"}},
            {"career over the results", {"f", "p"}},
        };
        for (const auto &[name, keys] : screens)
            QTest::newRow(name) << keys << true;
    }

    // Starts the app, shows the screen, quits in `way`: status 0 and no ride saved.
    void quitFrom(const QString &way)
    {
        QFETCH(QStringList, keys);
        QFETCH(bool, windowStays);
        AppHome home;
        AppProcess app(home);
        QVERIFY2(!app.waitForWindow().isEmpty(), "the main window did not show");
        QVERIFY(app.activate());
        const QStringList before = home.dataFiles();
        QVERIFY(AppProcess::keys(keys));
        if (!windowStays)
            QTRY_VERIFY_WITH_TIMEOUT(!app.windowShowing(), 20000);

        // Full screen on and off again shows that the app has handled the keys, so the quit comes
        // from the screen they opened (a loaded machine may still be opening it).
        if (windowStays) {
            const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
            QVERIFY(AppProcess::keys({"F11"}));
            QTRY_VERIFY_WITH_TIMEOUT(app.geometry().size() == screen, 20000);
            QVERIFY(AppProcess::keys({"F11"}));
            QTRY_VERIFY_WITH_TIMEOUT(app.geometry().size() != screen, 20000);
        }
        if (way == "Ctrl+Q")
            QVERIFY(AppProcess::keys({"ctrl+q"}));
        else if (way == "close")
            QVERIFY(AppProcess::keys({"alt+F4"}));
        else
            app.process().terminate();
        const int status = app.waitForExit();
        QVERIFY2(status == 0, qPrintable(QStringLiteral("exit status %1, %2")
                                             .arg(app.process().exitCode())
                                             .arg(app.process().exitStatus() == QProcess::CrashExit ? "crashed" : "ended")));
        QCOMPARE(home.dataFiles(), before);
    }

private slots:
    void initTestCase()
    {
        if (const QString missing = DesktopHost::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(m_desktop.start());
    }

    void quitByKey_data() { table(); }
    void quitByKey() { quitFrom("Ctrl+Q"); }

    void quitByClose_data() { table(); }
    void quitByClose() { quitFrom("close"); }

    void quitBySignal_data()
    {
        table();
        QTest::newRow("desktop HUD") << QStringList{"o"} << false;
    }
    void quitBySignal() { quitFrom("SIGTERM"); }
};

QTEST_MAIN(TestAppQuit)
#include "tst_app_quit.moc"
