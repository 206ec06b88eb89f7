// The memory a sheet keeps after it closes, in the real main window on this machine's OpenGL (run
// under xvfb-run for the software renderer), as a rider opens them: a demo ride, then round after
// round the sheet keys M, D, L, J, P, G and B pressed in the window in turn, each sheet closed
// again with Escape once it is on screen (no test mode, the bike sound playing into a private
// PulseAudio null sink, a private home). Each key waits for the keyboard focus in the ride view.
//
// Each run is a child process of this program, so that each starts with a fresh heap; the runs:
// every sheet; every sheet with the trim after a close (malloc_trim, which hands what the sheet
// freed back to the system) run on the main thread, which ticks the ride, as it was before it had
// a thread of its own; every sheet without the trim; every sheet with MALLOC_ARENA_MAX=1 (one
// malloc arena: what the allocator's spread over threads adds); the Career sheet alone (key P,
// seven times a round) and, for comparison, no sheet at all: the ride paused and let go on with
// Space, as a sheet holds it (key S in --keys, seven times a round). Reported per run, per
// opening after the first round (which fills the caches), as the slope over the ends of the
// rounds: the growth of the resident set (VmRSS), of the bytes allocated with malloc and not
// freed (mallinfo2; the ride's own work makes it swing by tens of MB, so only a long run shows a
// trend) and of the live QObjects (counted through Qt's object hooks); and the peak resident set
// (VmHWM). With --classes, the classes whose live objects grew most. Per close: how long its trim
// took, and the longest gap between two ticks of the ride from the Escape to the frame without
// the sheet, from then to ten ticks after the trim (the driver waits for those before the next
// key), and of the gaps that overlap the trim. It asserts no figure: the exit status is
// 1 only when a run could not be set up or a sheet did not open or close.
//
// One command, from the top of the tree, once built (cmake --build build --target bench_sheets):
//   xvfb-run -a -s "-screen 0 1600x1000x24 +extension GLX" build/bench/app/bench_sheets
// Options: --rounds N (rounds of all the keys, default 40), --keys KEYS (the keys of a round,
// default MDLJPGB; given, a single run with them), --hold MS (each sheet stays open MS ms once it
// is on screen, as a rider looks at it; default 0), --classes (the classes that grew).
// PM_SHEETS_QUICK_EXIT=1 ends a child right after its rounds, without tearing the window down,
// so that a heap profiler (heaptrack) reports what the rounds left allocated as leaked.
// PM_SHEETS_TRIM=main or none moves the trim to the main thread or leaves it out (with --keys).
#include "LiveObjects.h"
#include "RiderRun.h"
#include "app/AppSettings.h"
#include "app/Game.h"
#include "app/RideApp.h"
#include "app/RideLoop.h"
#include "app/RideControls.h"
#include "scene/gl/OffscreenScene.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QFile>
#include <QMutex>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>

using namespace pm::app;

namespace {

constexpr int waitMs = 60000;

// VmRSS or VmHWM of this process, in kB.
qint64 statusKb(const char *field)
{
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray name = QByteArray(field) + ':';
    for (const QByteArray &line : file.readAll().split('\n'))
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

using pm::bench::say;

// ---------------------------------------------------------------- the trim

// The app hands the memory a closed sheet freed back to the system with malloc_trim. This
// program's own malloc_trim stands in for glibc's (the executable's definition comes first):
// it times each call and runs it where PM_SHEETS_TRIM says: "thread" (where the app calls it;
// the default), "main" (on the main thread, which also ticks the ride) or "none" (not at all).
namespace trim {

enum class Where { Thread, Main, None };

Where where()
{
    static const Where chosen = [] {
        const QByteArray name = qgetenv("PM_SHEETS_TRIM");
        return name == "main" ? Where::Main : name == "none" ? Where::None : Where::Thread;
    }();
    return chosen;
}

QElapsedTimer &clock()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer;
}

// When a trim began and ended, in ns on clock(); a trim left out begins and ends when asked.
struct Span
{
    qint64 start = 0, end = 0;
};

std::atomic<int> done{0};
QMutex mutex;
QList<Span> spans; // of the trims not yet reported

void record(Span span)
{
    {
        const QMutexLocker lock(&mutex);
        spans << span;
    }
    ++done;
}

int timed(size_t pad)
{
    static const auto real = reinterpret_cast<int (*)(size_t)>(::dlsym(RTLD_NEXT, "malloc_trim"));
    const qint64 start = clock().nsecsElapsed();
    const int result = real ? real(pad) : 0;
    record({start, clock().nsecsElapsed()});
    return result;
}

} // namespace trim

} // namespace

extern "C" int malloc_trim(size_t pad)
{
    switch (trim::where()) {
    case trim::Where::None: {
        const qint64 now = trim::clock().nsecsElapsed();
        trim::record({now, now});
        return 0;
    }
    case trim::Where::Main:
        if (qApp && QThread::currentThread() != qApp->thread()) {
            QMetaObject::invokeMethod(qApp, [pad] { trim::timed(pad); }, Qt::QueuedConnection);
            return 0;
        }
        break;
    case trim::Where::Thread:
        break;
    }
    return trim::timed(pad);
}

namespace {

// ---------------------------------------------------------------- the child: one rider

class Rider
{
public:
    explicit Rider(RideApp &app) : m_app(app)
    {
        // Both on the render thread (or the main thread, by the render loop).
        QObject::connect(app.window(), &QQuickWindow::beforeSynchronizing, app.window(), [this] { ++m_syncs; },
                         Qt::DirectConnection);
        QObject::connect(app.window(), &QQuickWindow::frameSwapped, app.window(), [this] { m_shownSync = m_syncs.load(); },
                         Qt::DirectConnection);
        // The ride's beat, on the main thread.
        QObject::connect(app.game().loop().timer(), &QTimer::timeout, app.window(),
                         [this] { m_ticks << trim::clock().nsecsElapsed(); });
    }

    // Waits until the window shows what the main thread has changed: a frame synchronised with
    // the items after now is on screen (a window whose items do not change draws none).
    bool shown()
    {
        m_app.window()->update();
        const int after = m_syncs;
        return QTest::qWaitFor([&] { return m_shownSync > after; }, waitMs);
    }

    // Whether the keyboard focus lies in the ride view, where the keys act.
    bool rideViewFocused() const
    {
        QQuickItem *view = m_app.window()->findChild<QQuickItem *>(QStringLiteral("overlay"));
        for (QQuickItem *item = m_app.window()->activeFocusItem(); item; item = item->parentItem())
            if (item == view)
                return true;
        return false;
    }

    // Presses `key` and waits for its sheet on screen; then, after `holdMs`, Escape
    // and the window without a sheet. Each key waits for the focus to be back in the ride view.
    // Key S stands for Space pressed twice: the ride paused and going on again, as a sheet holds
    // it and lets it go, without a sheet.
    bool open(char key, int holdMs)
    {
        Game &game = m_app.game();
        if (!QTest::qWaitFor([&] { return rideViewFocused(); }, waitMs)) {
            say("setup: the ride view did not take the keyboard focus\n");
            return false;
        }
        if (key == 'S') {
            QTest::keyClick(m_app.window(), Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return game.controls().paused(); }, waitMs) || !shown()) {
                say("setup: Space did not pause the ride\n");
                return false;
            }
            if (holdMs > 0)
                QTest::qWait(holdMs);
            QTest::keyClick(m_app.window(), Qt::Key_Space);
            if (!QTest::qWaitFor([&] { return !game.controls().paused(); }, waitMs) || !shown()) {
                say("setup: Space did not let the ride go on\n");
                return false;
            }
            return true;
        }
        QTest::keyClick(m_app.window(), Qt::Key(key));
        if (!QTest::qWaitFor([&] { return game.sheets().panel().has_value(); }, waitMs)) {
            say("setup: key %c opened no sheet (%s)\n", key, qPrintable(state()));
            return false;
        }
        if (!shown()) {
            say("setup: the sheet of key %c drew no frame (%s)\n", key, qPrintable(state()));
            return false;
        }
        if (holdMs > 0)
            QTest::qWait(holdMs);
        if (!QTest::qWaitFor([&] { return rideViewFocused(); }, waitMs)) {
            say("setup: the sheet of key %c did not leave the keyboard focus in the ride view\n", key);
            return false;
        }
        const int trims = trim::done;
        m_ticks.clear();
        m_ticks << trim::clock().nsecsElapsed();
        QTest::keyClick(m_app.window(), Qt::Key_Escape);
        if (!QTest::qWaitFor([&] { return !game.sheets().panel().has_value(); }, waitMs) || !shown()) {
            say("setup: Escape did not close the sheet of key %c\n", key);
            return false;
        }
        const qsizetype closed = m_ticks.size();
        // Then ten ticks after the trim that follows the close.
        if (!QTest::qWaitFor([&] { return trim::done > trims; }, waitMs)) {
            say("setup: no trim followed the close of the sheet of key %c\n", key);
            return false;
        }
        const qsizetype trimmed = m_ticks.size();
        if (!QTest::qWaitFor([&] { return m_ticks.size() >= trimmed + 10; }, waitMs)) {
            say("setup: the ride stopped ticking after the sheet of key %c closed\n", key);
            return false;
        }
        // The longest gap between two ticks up to the frame without the sheet, from the last
        // tick before that frame on, and of those that overlap the trim.
        QList<trim::Span> spans;
        {
            const QMutexLocker lock(&trim::mutex);
            spans.swap(trim::spans);
        }
        const trim::Span span = spans.isEmpty() ? trim::Span{} : spans.last();
        double closing = 0, after = 0, during = 0;
        for (qsizetype i = 1; i < m_ticks.size(); ++i) {
            const double gap = double(m_ticks[i] - m_ticks[i - 1]) / 1e6;
            if (i < closed)
                closing = std::max(closing, gap);
            if (i >= closed)
                after = std::max(after, gap);
            if (m_ticks[i] >= span.start && m_ticks[i - 1] <= span.end)
                during = std::max(during, gap);
        }
        say("close %.3f %.3f %.3f %.3f\n", closing, after, during, double(span.end - span.start) / 1e6);
        return true;
    }

    // What decides where a key goes, for a failure's report.
    QString state() const
    {
        QQuickWindow *window = m_app.window();
        const QQuickItem *focus = window->activeFocusItem();
        QStringList popups;
        for (QQuickItem *layer : window->contentItem()->childItems())
            if (layer->inherits("QQuickOverlay"))
                for (QQuickItem *item : layer->childItems())
                    if (item->isVisible() && item->parent())
                        popups << QString::fromLatin1(item->parent()->metaObject()->className()) + u' '
                                      + item->parent()->objectName();
        const QWindow *focusWindow = QGuiApplication::focusWindow();
        Game &game = m_app.game();
        return QStringLiteral("focus %1 %2, in the ride view %3, focus window %4, active %5, popups [%6], result %7, "
                              "desktop %8, frames %9")
            .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QStringLiteral("none"),
                 focus ? focus->objectName() : QString(), rideViewFocused() ? QStringLiteral("yes") : QStringLiteral("no"),
                 focusWindow == window ? QStringLiteral("main") : focusWindow ? focusWindow->objectName() : QStringLiteral("none"),
                 window->isActive() ? QStringLiteral("yes") : QStringLiteral("no"), popups.join(QStringLiteral(", ")),
                 game.hasResult() ? QStringLiteral("yes") : QStringLiteral("no"),
                 game.desktopActive() ? QStringLiteral("yes") : QStringLiteral("no"))
            .arg(m_shownSync.load());
    }

private:
    RideApp &m_app;
    std::atomic<int> m_syncs{0};
    std::atomic<int> m_shownSync{0};
    QList<qint64> m_ticks; // ns on trim::clock(), since the last Escape
};

// "round <n> openings <n> rss <kB> hwm <kB> heap <kB> objects <n> threads <n>" after each round,
// then "done"; with `classes`, "class <name> <count>" lines after the first and the last round. Exit status 2 when
// the ride could not be set up or a sheet failed.
int ride(int rounds, const QByteArray &keys, int holdMs, bool classes, pm::bench::LiveObjects &live)
{
    RideApp app({});
    // The keys act while the window has the keyboard focus.
    if (!app.launch(false) || !QTest::qWaitForWindowActive(app.window(), waitMs)) {
        say("setup: no window\n");
        return 2;
    }
    Game &game = app.game();
    game.setSource(pm::RideInput::demo);
    game.startRide();
    Rider rider(app);
    if (!QTest::qWaitFor([&] { return !game.sheets().panel().has_value(); }, waitMs) || !rider.shown()) {
        say("setup: the demo ride did not start\n");
        return 2;
    }
    const auto dumpClasses = [&](const char *when) {
        if (!classes)
            return;
        const QMap<QByteArray, int> counts = live.byClass();
        for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
            say("class %s %s %d\n", when, it.key().constData(), it.value());
    };
    int openings = 0;
    for (int round = 1; round <= rounds; ++round) {
        for (char key : keys) {
            if (!rider.open(key, holdMs))
                return 2;
            ++openings;
        }
        const struct mallinfo2 heap = ::mallinfo2();
        say("round %d openings %d rss %lld hwm %lld heap %lld objects %lld threads %lld\n", round, openings,
            statusKb("VmRSS"), statusKb("VmHWM"), qint64((heap.uordblks + heap.hblkhd) / 1024), qint64(live.count()),
            statusKb("Threads"));
        if (round == 1)
            dumpClasses("first");
    }
    dumpClasses("last");
    say("done\n");
    // For a heap profiler: what is still allocated at the end of the rounds, not after teardown.
    if (qEnvironmentVariableIsSet("PM_SHEETS_QUICK_EXIT"))
        std::_Exit(0);
    return 0;
}

// ---------------------------------------------------------------- the parent: the runs

struct Round
{
    int openings = 0;
    qint64 rss = 0, hwm = 0, heap = 0, objects = 0;
};

// A sheet's close: the longest gap between two ticks of the ride from its Escape to the frame
// without the sheet, from then to ten ticks after the trim that follows, and of those that
// overlap the trim; the trim's duration; in ms.
struct Close
{
    double closing = 0, after = 0, during = 0, trim = 0;
};

struct Run
{
    QString name;
    QByteArray keys;
    QStringList environment; // NAME=VALUE

    Run(QString n, QByteArray k, QStringList e = {}) : name(std::move(n)), keys(std::move(k)), environment(std::move(e)) {}

    QList<Round> rounds;
    QList<Close> closes;
    QMap<QByteArray, int> firstClasses, lastClasses;
    bool failed = false;
};

void runChild(Run &run, int rounds, int holdMs, bool classes)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &pair : run.environment)
        env.insert(pair.section(u'=', 0, 0), pair.section(u'=', 1));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--child"), QStringLiteral("--rounds"), QString::number(rounds),
                          QStringLiteral("--keys"), QString::fromLatin1(run.keys), QStringLiteral("--hold"),
                          QString::number(holdMs)};
    if (classes)
        arguments << QStringLiteral("--classes");
    std::fprintf(stderr, "%s: %d rounds of %s...\n", qPrintable(run.name), rounds, run.keys.constData());
    child.start(QCoreApplication::applicationFilePath(), arguments);
    bool done = false;
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable() > 0) {
        child.waitForReadyRead(200);
        out += child.readAllStandardOutput();
        for (qsizetype end; (end = out.indexOf('\n')) >= 0; out.remove(0, end + 1)) {
            const QList<QByteArray> w = out.left(end).split(' ');
            if (w.value(0) == "round" && w.size() >= 12) {
                run.rounds << Round{w[3].toInt(), w[5].toLongLong(), w[7].toLongLong(), w[9].toLongLong(), w[11].toLongLong()};
            } else if (w.value(0) == "close" && w.size() >= 5) {
                run.closes << Close{w[1].toDouble(), w[2].toDouble(), w[3].toDouble(), w[4].toDouble()};
            } else if (w.value(0) == "class" && w.size() >= 4) {
                (w[1] == "first" ? run.firstClasses : run.lastClasses)[w[2]] = w[3].toInt();
            } else if (w.value(0) == "done") {
                done = true;
            } else if (w.value(0) == "setup:") {
                std::fprintf(stderr, "  %s: %s\n", qPrintable(run.name), out.left(end).constData());
            }
        }
    }
    run.failed = !done || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0;
    if (run.failed)
        std::fprintf(stderr, "  %s: the run ended (status %d) without its rounds\n", qPrintable(run.name),
                     child.exitCode());
}

// The least-squares slope of `value` over the openings, from the first round on.
template<typename Value>
double slope(const QList<Round> &rounds, Value value)
{
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (const Round &r : rounds) {
        const double x = r.openings, y = double(value(r));
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    const double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

void report(const QList<Run> &runs, bool classes)
{
    std::printf("%-24s %8s %9s %9s %11s %12s %12s %9s\n", "run", "openings", "rss@1 MB", "rss MB", "rss kB/op",
                "heap kB/op", "objects/op", "hwm MB");
    for (const Run &run : runs) {
        if (run.rounds.size() < 2) {
            std::printf("%-24s  (no rounds after the first)\n", qPrintable(run.name));
            continue;
        }
        const Round &first = run.rounds.first(), &last = run.rounds.last();
        // From the end of the first round on.
        const QList<Round> &after = run.rounds;
        std::printf("%-24s %8d %9.1f %9.1f %11.1f %12.1f %12.2f %9.1f\n", qPrintable(run.name), last.openings,
                    double(first.rss) / 1024, double(last.rss) / 1024, slope(after, [](const Round &r) { return r.rss; }),
                    slope(after, [](const Round &r) { return r.heap; }),
                    slope(after, [](const Round &r) { return r.objects; }), double(last.hwm) / 1024);
        if (!classes)
            continue;
        QList<std::pair<int, QByteArray>> grown;
        for (auto it = run.lastClasses.constBegin(); it != run.lastClasses.constEnd(); ++it)
            if (const int more = it.value() - run.firstClasses.value(it.key()); more > 0)
                grown << std::pair{more, it.key()};
        std::sort(grown.begin(), grown.end(), std::greater<>());
        for (qsizetype i = 0; i < std::min<qsizetype>(grown.size(), 25); ++i)
            std::printf("    +%-6d %s\n", grown[i].first, grown[i].second.constData());
    }
    std::printf("per sheet opening after the first round (the slope over the rounds' ends): the growth of the\n"
                "resident set (rss), of the bytes allocated with malloc and not freed (heap) and of the live\n"
                "QObjects; hwm: the peak resident set\n\n");

    const auto median = [](QList<double> values) {
        if (values.isEmpty())
            return 0.0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("%-26s %6s %15s %15s %15s %15s %8s\n", "run", "closes", "trim ms", "close gap ms", "after gap ms",
                "trim gap ms", "trim >20");
    for (const Run &run : runs) {
        if (run.closes.isEmpty())
            continue;
        const auto figure = [&run, &median](double Close::*field) {
            QList<double> values;
            for (const Close &close : run.closes)
                values << close.*field;
            return QString::asprintf("%6.1f / %6.1f", median(values), *std::max_element(values.begin(), values.end()));
        };
        const qint64 over = std::count_if(run.closes.begin(), run.closes.end(), [](const Close &c) { return c.during > 20; });
        std::printf("%-26s %6lld %15s %15s %15s %15s %8lld\n", qPrintable(run.name), qint64(run.closes.size()),
                    qPrintable(figure(&Close::trim)), qPrintable(figure(&Close::closing)),
                    qPrintable(figure(&Close::after)), qPrintable(figure(&Close::during)), over);
    }
    std::printf("per sheet closed, the median / the longest: how long its trim took; the longest gap between two\n"
                "ticks of the ride from its Escape to the frame without the sheet (close gap), from then to ten\n"
                "ticks after the trim (after gap), and of the gaps that overlap the trim (trim gap), with how many\n"
                "closes had a trim gap over 20 ms; the ride ticks every 16.7 ms\n");
}

} // namespace

int main(int argc, char **argv)
{
    bool child = false;
    for (int i = 1; i < argc; ++i)
        child = child || qstrcmp(argv[i], "--child") == 0;
    if (!child) {
        // The parent: a private home and sound server for all runs.
        pm::bench::RiderRun rider;
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        parser.addOptions({{"rounds", "Rounds of all the keys.", "N", "40"},
                           {"keys", "The keys of a round; given, a single run.", "KEYS"},
                           {"hold", "Ms each sheet stays open once on screen.", "MS", "0"},
                           {"classes", "The classes whose live objects grew."}});
        parser.addHelpOption();
        parser.process(app);
        const int rounds = std::max(2, parser.value("rounds").toInt());
        const int hold = std::max(0, parser.value("hold").toInt());
        const bool classes = parser.isSet("classes");
        rider.startSound();
        QList<Run> runs;
        if (parser.isSet("keys")) {
            const QByteArray keys = parser.value("keys").toUpper().toLatin1();
            runs << Run{QStringLiteral("keys ") + QString::fromLatin1(keys), keys};
        } else {
            runs << Run{QStringLiteral("every sheet"), "MDLJPGB"}
                 << Run{QStringLiteral("every sheet, trim on main"), "MDLJPGB", {QStringLiteral("PM_SHEETS_TRIM=main")}}
                 << Run{QStringLiteral("every sheet, no trim"), "MDLJPGB", {QStringLiteral("PM_SHEETS_TRIM=none")}}
                 << Run{QStringLiteral("every sheet, one arena"), "MDLJPGB", {QStringLiteral("MALLOC_ARENA_MAX=1")}}
                 << Run{QStringLiteral("career sheet (P)"), "PPPPPPP"}
                 << Run{QStringLiteral("no sheet: pause, go on"), "SSSSSSS"};
        }
        bool failed = false;
        for (Run &run : runs) {
            runChild(run, rounds, hold, classes);
            failed = failed || run.failed;
        }
        report(runs, classes);
        return failed ? 1 : 0;
    }
    // A child: the application's own set-up, as its entry point makes it.
    pm::bench::LiveObjects live;
    pm::keepFrameMemory();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    pm::app::useSettingsFolder();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    pm::ui::Fonts::load();
    QGuiApplication::setFont(QFont(pm::ui::Fonts::system(), 10));
    QCommandLineParser parser;
    parser.addOptions({{"child", "Runs the rounds."}, {"rounds", "Rounds.", "N", "40"}, {"keys", "Keys.", "KEYS", "MDLJPGB"},
                       {"hold", "Hold.", "MS", "0"}, {"classes", "Classes."}});
    parser.process(app);
    return ride(std::max(2, parser.value("rounds").toInt()), parser.value("keys").toLatin1(),
                parser.value("hold").toInt(), parser.isSet("classes"), live);
}
