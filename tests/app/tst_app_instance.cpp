// The windowed app runs once per library: a second start of the real executable hands its command
// line to the running one and ends with status 0 without touching the library; the running one
// comes to the front (from the desktop HUD, back to its window); a lock left by a killed app
// does not keep the next start from running; another library of the same user runs beside it. Under openbox, with trayer as the panel host.
#include "AppProcess.h"

#include <QGuiApplication>
#include <QRasterWindow>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using namespace pm::app::test;

class TestAppInstance : public QObject
{
    Q_OBJECT

    DesktopHost m_desktop;

private slots:
    void initTestCase()
    {
        if (const QString missing = DesktopHost::missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
        QVERIFY(m_desktop.start());
    }

    // A second start while the first is behind another window, minimised or in the desktop HUD.
    void secondStartBringsTheFirstBack_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("behind another window") << "behind";
        QTest::newRow("minimised") << "minimised";
        QTest::newRow("desktop HUD") << "desktop";
    }
    void secondStartBringsTheFirstBack()
    {
        QFETCH(QString, where);
        AppHome home;
        AppProcess first(home);
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        QVERIFY(first.activate());
        // Another application's window takes the front.
        QRasterWindow other;
        other.setTitle("Another application");
        other.setGeometry(100, 100, 600, 400);
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&other));
        const QString otherId = QString::number(other.winId());
        if (where == "desktop") {
            QVERIFY(first.activate());
            QVERIFY(AppProcess::keys({"o"}));
            QTRY_VERIFY_WITH_TIMEOUT(!first.windowShowing(), 20000);
        } else if (where == "minimised") {
            QVERIFY(xdotool({"windowminimize", "--sync", first.window()}));
        }
        QVERIFY(xdotool({"windowactivate", "--sync", otherId}));
        QTRY_COMPARE(AppProcess::activeWindow(), otherId);
        const QStringList library = home.dataFiles();

        AppProcess second(home);
        QCOMPARE(second.waitForExit(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(first.windowShowing(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(AppProcess::activeWindow(), first.window(), 20000);
        QCOMPARE(first.process().state(), QProcess::Running);
        QCOMPARE(home.dataFiles(), library);

        // A start with "--background" leaves the window where it is.
        QVERIFY(xdotool({"windowactivate", "--sync", otherId}));
        AppProcess quiet(home, {"--background"});
        QCOMPARE(quiet.waitForExit(), 0);
        QTest::qWait(500);
        QCOMPARE(AppProcess::activeWindow(), otherId);

        first.process().terminate();
        QCOMPARE(first.waitForExit(), 0);
    }

    // kill -9 leaves the lock and the socket behind; the next start runs the app.
    void staleLockAfterKill()
    {
        AppHome home;
        {
            AppProcess first(home);
            QVERIFY(!first.waitForWindow().isEmpty());
            ::kill(pid_t(first.pid()), SIGKILL);
            QCOMPARE(first.waitForExit(), -1);
        }
        const QDir locks(home.dir.filePath("run/pedalmoor"));
        const QStringList libraries = locks.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(libraries.size(), 1);
        QVERIFY(QFile::exists(locks.filePath(libraries.first() + "/instance.lock")));
        AppProcess next(home);
        QVERIFY2(!next.waitForWindow().isEmpty(), "the next start did not run");
        QCOMPARE(next.process().state(), QProcess::Running);
        // And it is the one a later start reaches.
        AppProcess later(home);
        QCOMPARE(later.waitForExit(), 0);
        QCOMPARE(next.process().state(), QProcess::Running);
        next.process().terminate();
        QCOMPARE(next.waitForExit(), 0);
    }

    // A rider with a library of their own (another data folder) starts a window of their own.
    void otherLibraryRunsBeside()
    {
        AppHome home;
        AppHome other;
        other.runtime = home.dir.filePath("run");
        AppProcess first(home);
        QVERIFY(!first.waitForWindow().isEmpty());
        AppProcess second(other);
        QVERIFY2(!second.waitForWindow().isEmpty(), "the other library's start did not run");
        QCOMPARE(first.process().state(), QProcess::Running);
        for (AppProcess *app : {&second, &first}) {
            app->process().terminate();
            QCOMPARE(app->waitForExit(), 0);
        }
    }
};

QTEST_MAIN(TestAppInstance)
#include "tst_app_instance.moc"
