// The app walked as a rider: pedalmoor itself runs once for each place of the table in
// walk/WalkPlaces.cpp, on an X server of its own, driven from inside by the walk plugin (the
// rider's hands, walk/Walker.cpp). Each run goes to its place, presses every enabled button and
// menu item there (dialogs opened and cancelled), opens every choice box and chooses another of
// its entries, rests the mouse on every kind of item with a tool tip until the tip shows, and
// quits. A run fails on a crash or abort,
// on a QML warning, on a step that could not be taken, and when the app does not end with
// status 0 after the quit. Remote services are stand-ins (the project's game server; web pages
// and the file manager are recorded, not opened) and Bluetooth is the BlueZ stand-in or none.
// Places run side by side (PM_WALK_JOBS, default 2); PM_WALK_ONLY=<text> keeps the places whose
// name contains the text. With PM_SCREENSHOT_DIR set, every place, dialog and menu is saved there.

#include "social/FakeGameServer.h"
#include "support/TestSupport.h"
#include "walk/Walker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cxxabi.h>
#include <memory>

using pm::walk::WalkPlace;

namespace {

// An X server of one worker, on the first free display.
struct XServer
{
    QProcess server;
    QString name;

    QString start()
    {
        // Xvfb writes the display it took to descriptor 3, here its standard output. It does not
        // reset between two runs of the app (-noreset): the next run would find no display.
        server.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                            QStringLiteral("exec Xvfb -displayfd 3 -screen 0 1280x800x24 +extension GLX "
                                                           "-nolisten tcp -noreset 3>&1 >/dev/null 2>&1")});
        if (!server.waitForStarted() || !pm::test::waitFor([&] { return server.canReadLine(); }))
            return QStringLiteral("Xvfb did not start");
        name = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        return {};
    }
    ~XServer()
    {
        server.terminate();
        server.waitForFinished(3000);
    }
};

// One run of the app at one place, and what came of it.
struct Run
{
    const WalkPlace *place = nullptr;
    QString folder;
    std::unique_ptr<QProcess> app;
    std::unique_ptr<QProcess> bluez;
    std::unique_ptr<QProcess> tray;
    QElapsedTimer clock;
    bool killed = false;
    QString problem; // the run could not be set up
    QString log;
    QByteArray output;
};

// A backtrace line of glibc ("lib.so(_ZN3Foo3barEv+0x12) [0x…]") with the function demangled.
QString demangled(const QString &frame)
{
    const qsizetype open = frame.indexOf('('), plus = frame.indexOf('+', open);
    if (open < 0 || plus < 0)
        return frame;
    const QByteArray symbol = frame.mid(open + 1, plus - open - 1).toLatin1();
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> name(abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status), &std::free);
    return status == 0 ? frame.left(open + 1) + QString::fromLatin1(name.get()) + frame.mid(plus) : frame;
}

// A backtrace line of glibc for a function the program does not export ("prog(+0x1f2e)"): the
// function and source line addr2line finds for it.
QString symbolized(const QString &frame)
{
    static const QRegularExpression local(QStringLiteral(R"(^(\S+)\(\+(0x[0-9a-f]+)\))"));
    const QRegularExpressionMatch m = local.match(frame);
    if (!m.hasMatch())
        return demangled(frame);
    QProcess addr2line;
    addr2line.start(QStringLiteral("addr2line"), {QStringLiteral("-f"), QStringLiteral("-C"), QStringLiteral("-e"), m.captured(1), m.captured(2)});
    if (!addr2line.waitForFinished(10000) || addr2line.exitCode() != 0)
        return frame;
    const QStringList found = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split('\n');
    return found.size() >= 2 ? found.at(0) + "  " + found.at(1) : frame;
}

} // namespace

class TestAppWalk : public QObject
{
    Q_OBJECT

    QTemporaryDir work;
    pm::test::FakeGameServer server;
    QList<std::shared_ptr<Run>> runs;

    // Where the runs of every place write: their home folders, logs, the files they may choose.
    QString path(const QString &relative) const { return QDir(work.path()).filePath(relative); }

    void prepareFiles()
    {
        QDir().mkpath(path("files"));
        QFile::copy(pm::test::sourcePath("tests/socialui/data/Harbour loop.gpx"), path("files/Harbour loop.gpx"));
        // The desktop's web browser and file manager are recorded, not opened: the pages are
        // remote services, and no file manager runs here.
        QDir().mkpath(path("bin"));
        QFile opener(path("bin/xdg-open"));
        opener.open(QIODevice::WriteOnly);
        opener.write("#!/bin/sh\necho \"$@\" >> \"$PM_WALK_OPENED\"\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeUser);
    }

    void start(Run &run, const QString &display)
    {
        const WalkPlace &place = *run.place;
        run.folder = path(QStringLiteral("runs/%1").arg(runs.size()));
        QDir home(run.folder + "/home");
        for (const char *sub : {"data/Rolvanter", "config", "cache", "run"})
            home.mkpath(sub);
        QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!(place.needs & pm::walk::firstStart))
            QFile::copy(pm::test::sourcePath("tests/library/fixtures/library-good.json"), home.filePath("data/Rolvanter/library.json"));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.remove("WAYLAND_DISPLAY");
        env.insert("QT_QPA_PLATFORMTHEME", "");
        env.insert("QT_PLUGIN_PATH", PM_WALK_PLUGINS);
        env.insert("QT_QPA_GENERIC_PLUGINS", "pmwalk");
        env.insert("PM_WALK_PLACE", place.name);
        env.insert("PM_WALK_LOG", run.folder + "/walk.log");
        env.insert("PM_WALK_OPENED", run.folder + "/opened.txt");
        env.insert("PM_WALK_SERVER", server.base());
        env.insert("PM_WALK_FILES", path("files"));
        env.insert("PATH", path("bin") + ':' + env.value("PATH"));
        // No session bus: no keyring, portal or file manager of the machine is reached.
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + run.folder + "/no-session-bus");
        env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + run.folder + "/no-system-bus");
        // Software rendering on few threads: the places run side by side.
        env.insert("LP_NUM_THREADS", "2");

        if (place.needs & pm::walk::bluetooth) {
            run.bluez = std::make_unique<QProcess>();
            run.problem = pm::test::startFakeBluez(*run.bluez, run.folder + "/bluez.jsonl",
                                                   pm::test::sharedPath("tools/fake-bluez/trainer-hr.json"), &env);
            if (!run.problem.isEmpty())
                return;
        }
        if (place.needs & pm::walk::panelHost) {
            run.tray = std::make_unique<QProcess>();
            QProcessEnvironment trayEnv = QProcessEnvironment::systemEnvironment();
            trayEnv.insert("DISPLAY", display);
            run.tray->setProcessEnvironment(trayEnv);
            run.tray->start("trayer", {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                       "--height", "32", "--transparent", "false", "--tint", "0x333333"});
            if (!run.tray->waitForStarted()) {
                run.problem = QStringLiteral("trayer did not start");
                return;
            }
        }
        run.app = std::make_unique<QProcess>();
        run.app->setProcessEnvironment(env);
        run.app->setProcessChannelMode(QProcess::MergedChannels);
        run.app->start(PEDALMOOR_BIN, {});
        run.clock.start();
    }

    static void stop(std::unique_ptr<QProcess> &process)
    {
        if (!process || process->state() == QProcess::NotRunning)
            return;
        process->terminate();
        if (!process->waitForFinished(3000)) {
            process->kill();
            process->waitForFinished(3000);
        }
    }

    void finish(Run &run)
    {
        if (run.app)
            run.output = run.app->readAll();
        stop(run.tray);
        stop(run.bluez);
        QFile log(run.folder + "/walk.log");
        if (log.open(QIODevice::ReadOnly))
            run.log = QString::fromUtf8(log.readAll());
    }

    // Why a run failed, empty when it passed.
    static QString verdict(const Run &run)
    {
        if (!run.problem.isEmpty())
            return run.problem;
        QStringList why;
        const QStringList lines = run.log.split('\n', Qt::SkipEmptyParts);
        QString lastStep;
        QString crash;
        QStringList trace;
        QStringList failures;
        for (const QString &line : lines) {
            if (line.startsWith("step "))
                lastStep = line.mid(5);
            else if (line.startsWith("fail ") && !failures.contains(line.mid(5))) {
                failures << line.mid(5);
                why << line.mid(5) + (lastStep.isEmpty() ? QString() : "  (at: " + lastStep + ")");
            }
            else if (line.startsWith("crash "))
                crash = line.mid(6);
            else if (!crash.isEmpty() && trace.size() < 14 && !line.contains("pmwalk"))
                trace << "    " + symbolized(line);
        }
        if (run.killed)
            why << "still running after the time-out; last step: " + lastStep;
        else if (!crash.isEmpty())
            why << QStringLiteral("the app died of %1 at: %2\n%3").arg(crash, lastStep, trace.join('\n'));
        else if (run.app->exitStatus() == QProcess::CrashExit)
            why << "the app was killed by a signal at: " + lastStep;
        else if (run.app->exitCode() != 0)
            why << QStringLiteral("the app ended with status %1 at: %2").arg(run.app->exitCode()).arg(lastStep);
        if (!why.isEmpty()) {
            QStringList steps;
            for (const QString &line : lines)
                if (line.startsWith("step ") || line.startsWith("note "))
                    steps << "    " + line;
            why << "the last steps:\n" + steps.mid(std::max<qsizetype>(0, steps.size() - 12)).join('\n');
        }
        if (!run.log.contains("\ndone "))
            why << "the walk did not finish the place";
        if (!run.log.contains("\nquit "))
            why << "the app was not quit";
        return why.join('\n');
    }

private slots:
    void initTestCase()
    {
        QVERIFY(work.isValid());
        PM_START_FAKE_GAME_SERVER(server);
        prepareFiles();

        const QString only = qEnvironmentVariable("PM_WALK_ONLY");
        QList<const WalkPlace *> todo;
        for (const WalkPlace &place : pm::walk::walkPlaces())
            if (only.isEmpty() || place.name.contains(only, Qt::CaseInsensitive))
                todo << &place;
        const int jobs = qBound(1, qEnvironmentVariableIntValue("PM_WALK_JOBS") ?: 2, 8);
        std::vector<std::unique_ptr<XServer>> displays;
        for (int i = 0; i < std::min<int>(jobs, todo.size()); ++i) {
            displays.push_back(std::make_unique<XServer>());
            const QString problem = displays.back()->start();
            QVERIFY2(problem.isEmpty(), qPrintable(problem));
        }
        QList<std::shared_ptr<Run>> running(displays.size());
        // Each place is a run of its own; a place that does not end is stopped.
        const int limitMs = 300000;
        while (!todo.isEmpty() || std::any_of(running.begin(), running.end(), [](auto &r) { return r != nullptr; })) {
            for (size_t slot = 0; slot < displays.size(); ++slot) {
                auto &run = running[slot];
                if (run && run->app && run->app->state() != QProcess::NotRunning) {
                    if (run->clock.elapsed() < limitMs)
                        continue;
                    run->killed = true;
                    run->app->kill();
                    run->app->waitForFinished(5000);
                }
                if (run) {
                    finish(*run);
                    run.reset();
                }
                if (todo.isEmpty())
                    continue;
                run = std::make_shared<Run>();
                run->place = todo.takeFirst();
                runs << run;
                start(*run, displays[slot]->name);
                if (!run->problem.isEmpty()) {
                    finish(*run);
                    run.reset();
                }
            }
            QTest::qWait(100);
        }
    }

    void walk_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < runs.size(); ++i)
            QTest::newRow(qPrintable(runs.at(i)->place->name)) << i;
    }

    // Each place: the app reached it, pressed everything there and quit cleanly.
    void walk()
    {
        QFETCH(int, index);
        const Run &run = *runs.at(index);
        if (run.place->needs & pm::walk::bluetooth) {
            if (const QString missing = pm::test::fakeBluezMissing(); !missing.isEmpty())
                QSKIP(qPrintable(missing));
        }
        const QString why = verdict(run);
        if (!why.isEmpty()) {
            // The app's own output before the failure, then what went wrong (QtTest shortens
            // a failure's message).
            const QList<QByteArray> lines = run.output.trimmed().split('\n');
            const QByteArray tail = lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join('\n');
            if (!tail.isEmpty())
                qWarning().noquote() << "pedalmoor's output:\n" + QString::fromLocal8Bit(tail);
            qWarning().noquote() << QStringLiteral("at %1, quit by %2:\n%3").arg(run.place->name, pm::walk::quitName(run.place->quit), why);
        }
        QVERIFY2(why.isEmpty(), qPrintable(why.section('\n', 0, 0)));
    }

    void cleanupTestCase() { server.stop(); }
};

QTEST_GUILESS_MAIN(TestAppWalk)
#include "tst_app_walk.moc"
