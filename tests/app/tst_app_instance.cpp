// The windowed app runs once per library: a second start of the real executable hands its command
// line to the running one and ends with status 0 without touching the library; the running one
// comes to the front (from the desktop HUD, back to its window); the library is the folder, not
// its spelling (a symlink to it, another runtime folder); a stopped app that takes no command line
// makes the second start fail with a message; a lock left by a killed app does not keep the next
// start from running; another library of the same user runs beside it. Under openbox, with trayer
// as the panel host.
#include "AppProcess.h"

#include <QFile>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>

using namespace pm::app::test;

namespace {

// The state letter of a process ("T" when stopped), from /proc.
QByteArray processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // After the command name in parentheses, which may itself hold spaces.
    return line.mid(line.lastIndexOf(')') + 2, 1);
}

} // namespace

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
        QVERIFY(pm::test::waitForExposed(&other));
        const QString otherId = QString::number(other.winId());
        if (where == "desktop") {
            QVERIFY(first.activate());
            QVERIFY(AppProcess::keys({"o"}));
            QTRY_VERIFY(!first.windowShowing());
        } else if (where == "minimised") {
            QVERIFY(xdotool({"windowminimize", "--sync", first.window()}));
        }
        QVERIFY(xdotool({"windowactivate", "--sync", otherId}));
        QTRY_COMPARE(AppProcess::activeWindow(), otherId);
        const QStringList library = home.dataFiles();

        AppProcess second(home);
        QCOMPARE(second.waitForExit(), 0);
        QTRY_VERIFY(first.windowShowing());
        QTRY_COMPARE(AppProcess::activeWindow(), first.window());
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

    // kill -9 leaves the lock file and the socket behind; the next start runs the app.
    void staleLockAfterKill()
    {
        AppHome home;
        {
            AppProcess first(home);
            QVERIFY(!first.waitForWindow().isEmpty());
            ::kill(pid_t(first.pid()), SIGKILL);
            QCOMPARE(first.waitForExit(), -1);
        }
        QVERIFY(QFile::exists(home.data() + "/.pedalmoor.lock"));
        const QDir sockets(home.dir.filePath("run/pedalmoor"));
        QCOMPARE(sockets.entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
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

    // The same library folder reached another way: through a symlink to the data folder, or with
    // another runtime folder (another login of the same user). The second start hands over to the
    // first and opens no second window, so the library keeps one writer.
    void sameFolderAnotherWay_data()
    {
        QTest::addColumn<bool>("symlink");
        QTest::addColumn<bool>("ownRuntime");
        QTest::newRow("symlink to the data folder") << true << false;
        QTest::newRow("another runtime folder") << false << true;
    }
    void sameFolderAnotherWay()
    {
        QFETCH(bool, symlink);
        QFETCH(bool, ownRuntime);
        AppHome home;
        AppHome other;
        AppProcess first(home);
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        QRasterWindow front;
        front.setTitle("Another application");
        front.setGeometry(100, 100, 600, 400);
        front.show();
        QVERIFY(pm::test::waitForExposed(&front));
        const QString frontId = QString::number(front.winId());
        QVERIFY(xdotool({"windowactivate", "--sync", frontId}));
        QTRY_COMPARE(AppProcess::activeWindow(), frontId);
        const QStringList library = home.dataFiles();

        // `other` is a home whose data folder is a symlink to the first's, or the first's home
        // with another runtime folder.
        AppHome &second = symlink ? other : home;
        if (symlink)
            QVERIFY(QFile::link(home.dir.filePath("data"), other.dir.filePath("data")));
        second.runtime = ownRuntime ? other.dir.filePath("run") : home.dir.filePath("run");
        AppProcess later(second);
        QVERIFY2(later.waitForWindow().isEmpty(), "a second window opened on the library");
        QCOMPARE(later.waitForExit(), 0);
        QTRY_COMPARE(AppProcess::activeWindow(), first.window());
        QCOMPARE(first.process().state(), QProcess::Running);
        QCOMPARE(home.dataFiles(), library);
        first.process().terminate();
        QCOMPARE(first.waitForExit(), 0);
    }

    // A stopped app (SIGSTOP) still has the hand-over queued by the system but never takes it: the
    // second start says so and fails rather than ending as if handed over. Once the app runs
    // again, it answers the next start and still quits as asked.
    void stoppedFirstDoesNotAnswer()
    {
        AppHome home;
        AppProcess first(home);
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        const QStringList library = home.dataFiles();
        QCOMPARE(::kill(pid_t(first.pid()), SIGSTOP), 0);
        auto resume = qScopeGuard([&first] { ::kill(pid_t(first.pid()), SIGCONT); });
        QTRY_COMPARE(processState(first.pid()), QByteArray("T"));

        QProcess second;
        second.setProcessEnvironment(home.environment());
        second.start(QStringLiteral(PEDALMOOR_BIN), {});
        QVERIFY2(second.waitForStarted(), "the second start did not run");
        QVERIFY2(pm::test::waitFor([&second] { return second.state() == QProcess::NotRunning; }),
                 "the second start did not end");
        const QByteArray errors = second.readAllStandardError();
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QVERIFY2(second.exitCode() != 0, errors.constData());
        QVERIFY2(errors.contains("pedalmoor: pedalmoor is already running but does not answer.\n"), errors.constData());
        QCOMPARE(home.dataFiles(), library);

        resume.dismiss();
        QCOMPARE(::kill(pid_t(first.pid()), SIGCONT), 0);
        AppProcess third(home);
        QCOMPARE(third.waitForExit(), 0);
        QCOMPARE(first.process().state(), QProcess::Running);
        QVERIFY(first.windowShowing());
        first.process().terminate();
        QCOMPARE(first.waitForExit(), 0);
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
