#include "walk/WalkTest.h"

#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <cxxabi.h>

Q_DECLARE_METATYPE(const pm::walk::WalkPlace *)

namespace pm::walk {

// One start of the app for some places of a run, and what came of it.
struct AppRun
{
    int index = 0; // of the run in the table
    QList<const WalkPlace *> places;
    QString folder;
    std::unique_ptr<QProcess> app;
    std::unique_ptr<QProcess> bluez;
    std::unique_ptr<QProcess> tray;
    QElapsedTimer clock;
    QElapsedTimer quiet; // since the log last grew
    qint64 logged = -1;
    bool killed = false;
    QString hang; // where a run stopped as hung stood: its threads, as the system and gdb see them
    QString problem; // the run could not be set up
    QString log;
    QByteArray output;
    QByteArray library; // the library file the run started on, when it was given one

    const WalkRun &run() const { return walkRuns().at(index); }
    bool needs(Need need) const { return run().needs & need; }
};

namespace {

// A run that has logged nothing for this long is stopped as hung: each step of the walk waits
// for at most the tests' one limit before it logs (a wait that reaches the limit logs a failure),
// and the app's start, before the first line, takes one such wait too.
constexpr int quietLimitMs = 2 * pm::test::waitLimitMs;

// An X server of one worker, on the first free display.
struct XServer
{
    QProcess server;
    QString name;

    QString start(const QString &screen)
    {
        // Xvfb writes the display it took to descriptor 3, here its standard output. It does not
        // reset between two runs of the app (-noreset): the next run would find no display.
        server.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                            QStringLiteral("exec Xvfb -displayfd 3 -screen 0 %1 +extension GLX "
                                                           "-nolisten tcp -noreset 3>&1 >/dev/null 2>&1").arg(screen)});
        if (!server.waitForStarted() || !pm::test::waitFor([&] { return server.canReadLine(); }))
            return QStringLiteral("Xvfb did not start");
        name = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
        return {};
    }
    ~XServer()
    {
        server.terminate();
        server.waitForFinished(pm::test::waitLimitMs);
    }
};

// What one place of a run logged: the lines from its "place" line to the next place's.
struct Visit
{
    QString name;
    QStringList lines;
    bool done = false;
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
    if (!addr2line.waitForFinished(pm::test::waitLimitMs) || addr2line.exitCode() != 0)
        return frame;
    const QStringList found = QString::fromLocal8Bit(addr2line.readAllStandardOutput()).split('\n');
    return found.size() >= 2 ? found.at(0) + "  " + found.at(1) : frame;
}

QString libraryFile(const AppRun &run) { return run.folder + "/home/data/Rolvanter/library.json"; }
// What the file where the data folder goes holds (noDataFolder).
const QByteArray noDataFolderBytes = "a file where the data folder goes\n";

void stop(std::unique_ptr<QProcess> &process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(pm::test::waitLimitMs)) {
        process->kill();
        process->waitForFinished(pm::test::waitLimitMs);
    }
}

// The threads of a process: each one's name, state and where the kernel has it waiting, then
// their stacks when gdb is there to read them.
QString threads(qint64 pid)
{
    QStringList out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const auto read = [&](const char *file) {
            QFile f(tasks.filePath(tid + '/' + file));
            return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).trimmed() : QString();
        };
        const QString stat = read("stat");
        out << QStringLiteral("    thread %1 %2: state %3, waiting in %4")
                   .arg(tid, read("comm"), stat.section(')', 1).trimmed().section(' ', 0, 0), read("wchan"));
    }
    if (out.isEmpty())
        out << QStringLiteral("    (no threads: the process has ended, or is ending)");
    if (!QStandardPaths::findExecutable(QStringLiteral("gdb")).isEmpty()) {
        QProcess gdb;
        gdb.start(QStringLiteral("gdb"), {"-p", QString::number(pid), "-batch", "-ex", "thread apply all bt 16"});
        if (gdb.waitForFinished(pm::test::waitLimitMs))
            for (const QString &line : QString::fromLocal8Bit(gdb.readAllStandardOutput()).split('\n'))
                if (line.startsWith('#') || line.startsWith(QLatin1String("Thread ")))
                    out << "    " + line;
    }
    return out.join('\n');
}

// Whether the run's app has ended; a run that has logged nothing for too long is stopped.
bool ended(AppRun &run)
{
    if (!run.app || run.app->state() == QProcess::NotRunning)
        return true;
    const qint64 size = QFileInfo(run.folder + "/walk.log").size();
    if (size != run.logged) {
        run.logged = size;
        run.quiet.restart();
    }
    if (run.quiet.elapsed() < quietLimitMs)
        return false;
    // Its threads noted, then aborted, so that the walk's handler logs where the app stood,
    // then killed if that does not end it.
    run.killed = true;
    run.hang = threads(run.app->processId());
    ::kill(pid_t(run.app->processId()), SIGABRT);
    if (!run.app->waitForFinished(pm::test::waitLimitMs)) {
        run.app->kill();
        run.app->waitForFinished(pm::test::waitLimitMs);
    }
    return true;
}

// The log of a run cut at its "place" lines; what comes before the first belongs to it.
QList<Visit> visits(const AppRun &run)
{
    QList<Visit> out;
    QStringList before;
    for (const QString &line : run.log.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("place ")) {
            out.append({line.mid(6), out.isEmpty() ? before : QStringList()});
            continue;
        }
        if (out.isEmpty())
            before << line;
        else
            out.last().lines << line;
        if (!out.isEmpty() && line == "done " + out.last().name)
            out.last().done = true;
    }
    if (out.isEmpty() && !run.places.isEmpty())
        out.append({run.places.first()->name, before});
    return out;
}

// Why a visit failed, empty when it passed; `ended` when the app ended at this place.
QString verdict(const AppRun &run, const Visit &visit, bool ended, bool lastOfRun)
{
    QStringList why;
    QString lastStep;
    QString crash;
    QStringList trace;
    QStringList failures;
    lastStep = QStringLiteral("the app's start");
    for (const QString &line : visit.lines) {
        if (line.startsWith("step "))
            lastStep = line.mid(5);
        else if (line.startsWith("fail ") && !failures.contains(line.mid(5))) {
            failures << line.mid(5);
            why << line.mid(5) + (lastStep.isEmpty() ? QString() : "  (at: " + lastStep + ")");
        }
        else if (line.startsWith("crash "))
            crash = line.mid(6);
        else if (!crash.isEmpty() && trace.size() < 20 && !line.contains("pmwalk"))
            trace << "    " + symbolized(line);
    }
    if (ended) {
        if (run.killed)
            why << QStringLiteral("still running with nothing logged for %1 s; last step: %2\nits threads:\n%3\nwhere it stood:\n%4")
                       .arg(quietLimitMs / 1000).arg(lastStep, run.hang, trace.join('\n'));
        else if (!crash.isEmpty())
            why << QStringLiteral("the app died of %1 at: %2\n%3").arg(crash, lastStep, trace.join('\n'));
        else if (run.app->exitStatus() == QProcess::CrashExit)
            why << "the app was killed by a signal at: " + lastStep;
        else if (run.app->exitCode() != 0)
            why << QStringLiteral("the app ended with status %1 at: %2").arg(run.app->exitCode()).arg(lastStep);
        else if (!lastOfRun)
            why << "the app ended before the run's other places, at: " + lastStep;
        if (lastOfRun && !visit.lines.contains("quit " + quitName(run.run().quit)))
            why << "the app was not quit";
        if (lastOfRun && !run.library.isEmpty() && run.needs(damagedLibrary)) {
            QFile file(libraryFile(run));
            if (!file.open(QIODevice::ReadOnly) || file.readAll() != run.library)
                why << "the damaged library file was changed: saving must be off";
        }
        if (lastOfRun && run.needs(noDataFolder)) {
            // Nothing was written: the file stands as it was, and no library went elsewhere.
            QFile file(run.folder + "/home/data");
            if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly) || file.readAll() != noDataFolderBytes)
                why << "the file where the data folder goes was changed";
            QDirIterator libraries(run.folder + "/home", {QStringLiteral("library.json")}, QDir::Files | QDir::Hidden,
                                   QDirIterator::Subdirectories);
            if (libraries.hasNext())
                why << "a library was written: " + libraries.next();
        }
    }
    if (!visit.done)
        why << "the walk did not finish the place";
    if (!why.isEmpty()) {
        QStringList steps;
        for (const QString &line : visit.lines)
            if (line.startsWith("step ") || line.startsWith("note "))
                steps << "    " + line;
        why << "the last steps:\n" + steps.mid(std::max<qsizetype>(0, steps.size() - 12)).join('\n');
    }
    return why.join('\n');
}

} // namespace

WalkTest::WalkTest() = default;
WalkTest::~WalkTest() = default;

QString WalkTest::path(const QString &relative) const { return QDir(work.path()).filePath(relative); }

QByteArray WalkTest::returningLibrary()
{
    QFile file(pm::test::sourcePath(QStringLiteral("tests/library/fixtures/library-good.json")));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WalkTest::prepareFiles()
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

void WalkTest::start(AppRun &run, const QString &display)
{
    run.folder = path(QStringLiteral("runs/%1").arg(runs.size()));
    QDir home(run.folder + "/home");
    for (const char *sub : {"config", "cache", "run"})
        home.mkpath(sub);
    QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (run.needs(noDataFolder)) {
        // A file where the data folder goes: the library folder inside it can't be made, not
        // even by root.
        QFile file(home.filePath("data"));
        if (!file.open(QIODevice::WriteOnly) || file.write(noDataFolderBytes) != noDataFolderBytes.size()) {
            run.problem = "could not put a file where the run's data folder goes";
            return;
        }
    } else {
        home.mkpath("data/Rolvanter");
        if (const QString problem = prepareData(home.filePath("data")); !problem.isEmpty()) {
            run.problem = problem;
            return;
        }
    }
    if (!run.needs(firstStart) && !run.needs(noDataFolder)) {
        QByteArray given;
        if (run.needs(damagedLibrary)) {
            QFile file(pm::test::sourcePath(QStringLiteral("tests/library/fixtures/library-truncated.json")));
            if (file.open(QIODevice::ReadOnly))
                given = file.readAll();
        } else {
            given = returningLibrary();
        }
        QFile library(libraryFile(run));
        if (given.isEmpty() || !library.open(QIODevice::WriteOnly) || library.write(given) != given.size()) {
            run.problem = QStringLiteral("could not give the run its library");
            return;
        }
        run.library = given;
    }

    QStringList names;
    for (const WalkPlace *place : std::as_const(run.places))
        names << place->name;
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
    env.insert("PM_WALK_RUN", QString::number(run.index));
    env.insert("PM_WALK_PLACES", names.join('\n'));
    env.insert("PM_WALK_LOG", run.folder + "/walk.log");
    env.insert("PM_WALK_OPENED", run.folder + "/opened.txt");
    env.insert("PM_WALK_SERVER", server.base());
    env.insert("PM_WALK_FILES", path("files"));
    env.insert("PATH", path("bin") + ':' + env.value("PATH"));
    // No session bus: no keyring, portal or file manager of the machine is reached.
    env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + run.folder + "/no-session-bus");
    env.insert("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + run.folder + "/no-system-bus");
    // Software rendering on few threads: the runs go side by side.
    env.insert("LP_NUM_THREADS", "2");
    addEnvironment(env);

    if (run.needs(bluetooth)) {
        run.bluez = std::make_unique<QProcess>();
        run.problem = pm::test::startFakeBluez(*run.bluez, run.folder + "/bluez.jsonl",
                                               pm::test::sharedPath("tools/fake-bluez/trainer-hr.json"), &env);
        if (!run.problem.isEmpty())
            return;
    }
    if (run.needs(panelHost)) {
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
    run.quiet.start();
}

void WalkTest::finish(AppRun &run)
{
    if (run.app)
        run.output = run.app->readAll();
    stop(run.tray);
    stop(run.bluez);
    QFile log(run.folder + "/walk.log");
    if (log.open(QIODevice::ReadOnly))
        run.log = QString::fromUtf8(log.readAll());
    qInfo().noquote() << QStringLiteral("run %1 (%2 places) took %3 s").arg(run.index).arg(run.places.size()).arg(run.clock.elapsed() / 1000);
}

QList<const WalkPlace *> WalkTest::judge(const std::shared_ptr<AppRun> &run)
{
    if (!run->problem.isEmpty()) {
        for (const WalkPlace *place : std::as_const(run->places))
            results.insert(place, {run->problem, run});
        return {};
    }
    const QList<Visit> seen = visits(*run);
    qsizetype reached = 0;
    while (reached < seen.size() && reached < run->places.size() && seen.at(reached).name == run->places.at(reached)->name)
        ++reached;
    if (reached == 0) {
        // The walk began somewhere else (a table the app and the test read differently):
        // none of the places is walked, and none is started again.
        const QString why = "the walk began at " + seen.value(0).name + ", not at the run's first place";
        for (const WalkPlace *place : std::as_const(run->places))
            results.insert(place, {why, run});
        return {};
    }
    for (qsizetype i = 0; i < reached; ++i) {
        const bool ended = i == reached - 1;
        results.insert(run->places.at(i), {verdict(*run, seen.at(i), ended, ended && reached == run->places.size()), run});
    }
    return run->places.mid(reached);
}

void WalkTest::initTestCase()
{
    QVERIFY(work.isValid());
    PM_START_FAKE_GAME_SERVER(server);
    prepareFiles();
    const QString problem = prepare();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The table's promises: each place named once, a place only quit from is the last of
    // its run, and a place sharing its buttons comes after the place it shares them with.
    QSet<QString> names;
    for (const WalkRun &run : walkRuns()) {
        QSet<QString> before;
        for (const WalkPlace &place : run.places) {
            QVERIFY2(!names.contains(place.name), qPrintable("two places are named " + place.name));
            QVERIFY2(!place.onlyQuit || &place == &run.places.last(), qPrintable(place.name + " is only quit from, but not last"));
            QVERIFY2(place.sharesButtonsWith.isEmpty() || before.contains(place.sharesButtonsWith),
                     qPrintable(place.name + " shares its buttons with no place before it"));
            names.insert(place.name);
            before.insert(place.name);
        }
    }

    const QString only = qEnvironmentVariable("PM_WALK_ONLY");
    QList<std::shared_ptr<AppRun>> todo;
    const QList<WalkRun> &table = walkRuns();
    for (int r = 0; r < table.size(); ++r) {
        auto run = std::make_shared<AppRun>();
        run->index = r;
        for (const WalkPlace &place : table.at(r).places)
            if (only.isEmpty() || place.name.contains(only, Qt::CaseInsensitive))
                run->places << &place;
        walked += run->places;
        if (!run->places.isEmpty())
            todo << run;
    }
    const int jobs = qBound(1, qEnvironmentVariableIntValue("PM_WALK_JOBS") ?: 2, 8);
    std::vector<std::unique_ptr<XServer>> displays;
    for (int i = 0; i < std::min<int>(jobs, todo.size()); ++i) {
        displays.push_back(std::make_unique<XServer>());
        const QString noDisplay = displays.back()->start(screen());
        QVERIFY2(noDisplay.isEmpty(), qPrintable(noDisplay));
    }
    QList<std::shared_ptr<AppRun>> running(displays.size());
    const auto busy = [&] { return std::any_of(running.begin(), running.end(), [](auto &r) { return r != nullptr; }); };
    while (!todo.isEmpty() || busy()) {
        for (size_t slot = 0; slot < displays.size(); ++slot) {
            auto &run = running[slot];
            if (run && !ended(*run))
                continue;
            if (run) {
                finish(*run);
                // A run the app left early goes on with its other places in a new start.
                if (const QList<const WalkPlace *> rest = judge(run); !rest.isEmpty()) {
                    auto next = std::make_shared<AppRun>();
                    next->index = run->index;
                    next->places = rest;
                    todo.prepend(next);
                }
                run.reset();
            }
            if (todo.isEmpty())
                continue;
            run = todo.takeFirst();
            runs << run;
            start(*run, displays[slot]->name);
            if (!run->problem.isEmpty()) {
                finish(*run);
                judge(run);
                run.reset();
            }
        }
        // Until a run ends or one has been quiet for long (the events that tell of a
        // process's end are handled meanwhile; an empty slot has nothing to wait for).
        if (!busy())
            continue;
        (void)pm::test::waitFor([&] {
            return std::any_of(running.begin(), running.end(), [](auto &r) {
                return r && (r->app->state() == QProcess::NotRunning || r->quiet.elapsed() >= quietLimitMs);
            });
        });
    }
}

void WalkTest::walk_data()
{
    QTest::addColumn<const WalkPlace *>("place");
    for (const WalkPlace *place : std::as_const(walked))
        QTest::newRow(qPrintable(place->name)) << place;
}

void WalkTest::walk()
{
    QFETCH(const WalkPlace *, place);
    QVERIFY2(results.contains(place), "the place was not walked");
    const auto &[why, run] = results.value(place);
    if (run->needs(bluetooth)) {
        if (const QString missing = pm::test::fakeBluezMissing(); !missing.isEmpty())
            QSKIP(qPrintable(missing));
    }
    if (!why.isEmpty()) {
        // The app's own output before the failure, then what went wrong (QtTest shortens
        // a failure's message).
        const QList<QByteArray> lines = run->output.trimmed().split('\n');
        const QByteArray tail = lines.mid(std::max<qsizetype>(0, lines.size() - 15)).join('\n');
        if (!tail.isEmpty())
            qWarning().noquote() << "pedalmoor's output:\n" + QString::fromLocal8Bit(tail);
        qWarning().noquote() << QStringLiteral("at %1 (run %2, quit by %3):\n%4")
                                    .arg(place->name).arg(run->index).arg(quitName(run->run().quit), why);
    }
    QVERIFY2(why.isEmpty(), qPrintable(why.section('\n', 0, 0)));
}

void WalkTest::cleanupTestCase() { server.stop(); }

} // namespace pm::walk
