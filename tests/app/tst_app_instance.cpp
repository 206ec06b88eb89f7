// The windowed app runs once per library: a second start of the real executable hands its command
// line to the running one and ends with status 0 without touching the library; the running one
// comes to the front (from the desktop HUD, back to its window), or stays where it is for a start
// with "--background"; the library is the folder, not its spelling (a symlink to it, another
// runtime folder); a stopped app that takes no command line makes the second start fail with a
// message; a lock left by a killed app does not keep the next start from running; another library
// of the same user runs beside it. A lock that can't be taken leaves both starts running without
// writing the library (an edit in each window leaves it as it was), and says why; without
// XDG_RUNTIME_DIR the socket lies only in folders of the user's own; a lock file that can't be
// written is reported as such, and a later start still finds the app. A quit and a quick restart
// are tst_app_quickrestart's. Under openbox, with trayer as the panel host.
#include "AppProcess.h"
#include "library/Library.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRasterWindow>
#include <QScreen>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

// The owner and permission bits of `path` itself (not what a symlink there names).
struct Stat
{
    uid_t owner = uid_t(-1);
    mode_t mode = 0;
    bool folder = false;
};
Stat statOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return {};
    return {info.st_uid, mode_t(info.st_mode & 07777), S_ISDIR(info.st_mode)};
}

// The address the lock file names, or empty.
QString lockedAddress(const AppHome &home)
{
    QFile lock(home.data() + "/.pedalmoor.lock");
    if (!lock.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = lock.readAll();
    return line.startsWith('/') && line.endsWith('\n') ? QFile::decodeName(line.chopped(1)) : QString();
}

// A user other than the test's, for a folder someone else made first.
constexpr uid_t otherUser = 65534;

} // namespace

class TestAppInstance : public QObject
{
    Q_OBJECT

    DesktopHost m_desktop;

private slots:
    void initTestCase()
    {
        PM_START_DESKTOP(m_desktop);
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
        AppProcess first(home, {}, {.keepErrors = true});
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
        const QByteArray reopened = where == "desktop" ? "reopen-desktop" : "reopen-raise";
        QVERIFY(first.waitForMilestone(reopened));

        // A start with "--background" leaves the window where it is: the app takes it and sends
        // the window system no raise or activation.
        QVERIFY(xdotool({"windowactivate", "--sync", otherId}));
        QTRY_COMPARE(AppProcess::activeWindow(), otherId);
        AppProcess quiet(home, {"--background"});
        QCOMPARE(quiet.waitForExit(), 0);
        QVERIFY2(first.waitForMilestone("reopen-background"), "the app did not take the start");
        QCOMPARE(first.milestones("reopen-raise") + first.milestones("reopen-desktop"), 1);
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

    // Where the lock file goes stands something that can't be opened as one. Both starts run
    // (neither can tell whether the other holds the library), say why on standard error and
    // never write the library: the rider's edit in each window (traffic on, key T, which the
    // library keeps) leaves library.json as it was, byte for byte, or still absent. The window
    // shows the reason in its problem banner, with saves off, for every kind of obstacle in
    // tst_unlocked_library. With the lock taken the same edit is saved. A file of mode 000 only
    // stops a rider who is not root.
    void lockCannotBeTaken_data()
    {
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<QString>("reason"); // after the lock file's path; empty: the lock is taken
        QTest::addColumn<bool>("library");   // there is a library.json
        QTest::newRow("nothing: the lock is taken") << "none" << "" << true;
        QTest::newRow("a folder, no library yet") << "folder" << "is a folder" << false;
        QTest::newRow("a folder") << "folder" << "is a folder" << true;
        QTest::newRow("a dangling symbolic link") << "dangling" << "is a symbolic link" << true;
        QTest::newRow("a file the rider may not open") << "mode 000" << "can’t be opened: Permission denied" << true;
    }
    void lockCannotBeTaken()
    {
        QFETCH(QString, obstacle);
        QFETCH(QString, reason);
        QFETCH(bool, library);
        if (obstacle == "mode 000" && ::geteuid() == 0)
            QSKIP("root opens a file of mode 000");
        AppHome home;
        QVERIFY(QDir().mkpath(home.data()));
        const QString file = pm::Library::fileURL(home.data());
        if (library)
            pm::Library::makeDefault().save(home.data());
        const QString lock = home.data() + "/.pedalmoor.lock";
        if (obstacle == "folder") {
            QVERIFY(QDir().mkdir(lock));
        } else if (obstacle == "dangling") {
            QVERIFY(QFile::link("nothing-here", lock));
        } else if (obstacle == "mode 000") {
            QFile blocked(lock);
            QVERIFY(blocked.open(QIODevice::WriteOnly));
            blocked.close();
            QVERIFY(blocked.setPermissions({}));
        }
        const QStringList before = home.dataFiles();
        const auto bytes = [&file]() -> std::optional<QByteArray> {
            QFile library(file);
            if (!library.open(QIODevice::ReadOnly))
                return std::nullopt;
            return library.readAll();
        };
        const std::optional<QByteArray> saved = bytes();
        QCOMPARE(saved.has_value(), library);
        const QByteArray said = ("pedalmoor: the library can't be locked: " + lock + ' ' + reason + "; saves are off.\n").toUtf8();

        // The edit, then full screen on and off: once it is off again the app has handled the key.
        const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
        const auto edit = [&screen](AppProcess &app) {
            return app.activate() && AppProcess::keys({"t", "F11"}) && pm::test::waitFor([&] { return app.geometry().size() == screen; })
                   && AppProcess::keys({"F11"}) && pm::test::waitFor([&] { return app.geometry().size() != screen; });
        };
        AppProcess first(home, {}, {.keepErrors = true});
        QVERIFY2(!first.waitForWindow().isEmpty(), "the first start did not run");
        QVERIFY2(edit(first), "the first window did not take the keys");
        std::optional<AppProcess> second;
        if (!reason.isEmpty()) {
            second.emplace(home, QStringList(), AppProcess::Start{.keepErrors = true});
            QVERIFY2(!second->waitForWindow().isEmpty(), "the second start did not run");
            QVERIFY2(edit(*second), "the second window did not take the keys");
            for (AppProcess *app : {&first, &*second})
                QVERIFY2(app->errors().contains(said), app->errors().constData());
            second->process().terminate();
            QCOMPARE(second->waitForExit(), 0);
        }
        first.process().terminate();
        QCOMPARE(first.waitForExit(), 0);
        if (reason.isEmpty()) {
            QVERIFY2(bytes() && bytes() != saved, "the edit was not saved");
        } else {
            QCOMPARE(bytes(), saved);
            QCOMPARE(home.dataFiles(), before);
        }
    }

    // Without XDG_RUNTIME_DIR the app's runtime folder would be one of a fixed name in the shared
    // temporary folder, which anyone may make first. The socket lies only in folders of the
    // rider's own that nobody else may enter or change; one that is not is left alone, and a
    // later start still hands over. A folder of another user's takes root to make.
    void runtimeFolderInTheTemporaryFolder_data()
    {
        QTest::addColumn<QString>("found");
        QTest::newRow("none yet") << "none";
        QTest::newRow("another user's, open to all") << "other 0777";
        QTest::newRow("another user's, closed") << "other 0700";
        QTest::newRow("the rider's, open to all") << "own 0777";
        QTest::newRow("a symbolic link to a folder of the rider's") << "link";
    }
    void runtimeFolderInTheTemporaryFolder()
    {
        QFETCH(QString, found);
        if (found.startsWith("other") && ::geteuid() != 0)
            QSKIP("making another user's folder takes root");
        AppHome home;
        home.noRuntimeFolder = true;
        QVERIFY(QDir().mkpath(home.temp()));
        const QString fixed = QDir(home.temp()).filePath(QStringLiteral("pedalmoor-%1").arg(::getuid()));
        if (found == "link") {
            QVERIFY(QDir().mkdir(home.dir.filePath("elsewhere")));
            QVERIFY(QFile::setPermissions(home.dir.filePath("elsewhere"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
            QVERIFY(QFile::link(home.dir.filePath("elsewhere"), fixed));
        } else if (found != "none") {
            QVERIFY(QDir().mkdir(fixed));
            QCOMPARE(::chmod(QFile::encodeName(fixed).constData(), found.endsWith("0777") ? 0777 : 0700), 0);
            if (found.startsWith("other"))
                QCOMPARE(::chown(QFile::encodeName(fixed).constData(), otherUser, otherUser), 0);
        }

        AppProcess first(home);
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        QTRY_VERIFY(!lockedAddress(home).isEmpty());
        const QString address = lockedAddress(home);
        // Every folder from the temporary folder down to the socket is the rider's and closed.
        QVERIFY2(address.startsWith(home.temp() + '/'), qPrintable(address));
        QString folder = home.temp();
        for (const QString &part : QDir(home.temp()).relativeFilePath(QFileInfo(address).path()).split('/')) {
            folder += '/' + part;
            const Stat info = statOf(folder);
            QVERIFY2(info.folder && info.owner == ::getuid() && (info.mode & 077) == 0,
                     qPrintable(QStringLiteral("%1: owner %2, mode %3").arg(folder).arg(info.owner).arg(info.mode, 0, 8)));
        }
        // A folder found there that is not private is left as it was.
        if (found != "none") {
            QVERIFY2(!address.startsWith(fixed + '/'), qPrintable(address));
            const QString inside = found == "link" ? home.dir.filePath("elsewhere") : fixed;
            QCOMPARE(QDir(inside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        }

        AppProcess later(home);
        QCOMPARE(later.waitForExit(), 0);
        const QString notOnly = notOnlyWindow(first.window());
        QVERIFY2(notOnly.isEmpty(), qPrintable(notOnly));
        first.process().terminate();
        QCOMPARE(first.waitForExit(), 0);
        // A folder the app made for its socket alone goes with it.
        QCOMPARE(QFileInfo::exists(QFileInfo(address).path()), found == "none");
    }

    // A full disk: the app can't write its address into the lock file (a file size limit of 0
    // stands for the disk). It says which file failed, not the runtime folder, and a later start
    // with the same runtime folder still finds it and hands over.
    void lockFileCannotBeWritten()
    {
        AppHome home;
        AppProcess::Start full;
        full.keepErrors = true;
        full.inChild = [] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 0;
            ::setrlimit(RLIMIT_FSIZE, &limit);
        };
        AppProcess first(home, {}, full);
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        const QByteArray said = ("pedalmoor: " + home.data() + "/.pedalmoor.lock can’t be written: File too large; "
                                 "a later start may not reach this window.\n").toUtf8();
        QVERIFY2(first.errors().contains(said), first.errors().constData());
        QVERIFY2(!first.errors().contains("runtime folder"), first.errors().constData());

        AppProcess later(home);
        QCOMPARE(later.waitForExit(), 0);
        const QString notOnly = notOnlyWindow(first.window());
        QVERIFY2(notOnly.isEmpty(), qPrintable(notOnly));
        QCOMPARE(first.process().state(), QProcess::Running);
        first.process().terminate();
        QCOMPARE(first.waitForExit(), 0);
    }
};

QTEST_MAIN(TestAppInstance)
#include "tst_app_instance.moc"
