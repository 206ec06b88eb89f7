// A stress run of the desktop HUD and its controls on this machine's OpenGL (Mesa's software
// OpenGL under Xvfb). The real application rides a demo ride as a rider runs it (no test mode,
// the bike sound playing into a private PulseAudio null sink), key O puts it in desktop mode, a
// click on the panel (tray) item opens the controls, and then, round after round, the rider plays
// with them: every number tile toggled off and on again, the three presets, every graph toggled
// off and on again, and on the Layout page the Size slider dragged from end to end and back. Each
// control is found by its object name and clicked with mouse events into the controls' window
// (through the X server with --xdotool); after each step the run waits for the controls' next
// frame, so that the HUD's window and the controls' window draw all along, each on its own Qt
// Quick render thread.
//
// The rides run with 2 and with 8 llvmpipe rasteriser threads (LP_NUM_THREADS), each in a child
// process of this program: a child that dies is counted as a crash (its signal and the top of its
// stack are printed) and a new one goes on with the rounds left; a child that makes no progress
// for two minutes is ended and counted as a hang. Reported per thread count: rounds done, steps,
// crashes, hangs and the longest gap between two ticks of the ride loop (over all its children).
// The exit status is 1 when any child crashed or hung.
//
// One command, from the top of the tree, once built (cmake --build build --target stress_desktop):
//   xvfb-run -a -s "-screen 0 1600x1000x24 +extension GLX" build/bench/app/stress_desktop
// Options: --rounds N (rounds per thread count, default 40; a round is about 100 steps), --threads 2,8
// (the rasteriser thread counts), --xdotool (clicks through the X server), --pace MS (each step
// is followed by MS ms of the event loop instead of waiting for the controls' next frame; a
// quicker rider, though on this machine the crash of two render threads presenting at once
// showed up less often so).
// Needs trayer (the panel host); xdotool clicks the panel item (without it the controls are opened
// as that click opens them).
#include "RiderRun.h"
#include "app/Game.h"
#include "app/GameDesktop.h"
#include "app/RideApp.h"
#include "app/RideLoop.h"
#include "app/RideMessages.h"
#include "desktop/DesktopSettings.h"
#include "desktop/DesktopTexts.h"
#include "scene/gl/OffscreenScene.h"
#include "support/QuickItems.h"
#include "support/TickGaps.h"
#include "ui/Fonts.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <execinfo.h>
#include <unistd.h>

using namespace pm::app;

namespace {

constexpr int progressTimeoutMs = 120000;

// The step under way, for the crash report.
char currentStep[128] = "setting up";

void setStep(const QString &step)
{
    qstrncpy(currentStep, step.toUtf8().constData(), sizeof currentStep);
}

// ---------------------------------------------------------------- the child: one rider

// Prints the signal and the stack of a crash to stderr, then dies of the signal.
void onCrash(int signal)
{
    char line[64];
    const int n = std::snprintf(line, sizeof line, "stress: crash: signal %d during ", signal);
    [[maybe_unused]] ssize_t written = ::write(2, line, size_t(n));
    written = ::write(2, currentStep, std::strlen(currentStep));
    written = ::write(2, "\n", 1);
    void *frames[48];
    ::backtrace_symbols_fd(frames, ::backtrace(frames, 48), 2);
    written = ::write(2, "stress: end of stack\n", 21);
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

using pm::bench::say;

class Rider
{
public:
    Rider(RideApp &app, bool xdotool, int pace) : m_desktop(app.desktop()), m_xdotool(xdotool), m_pace(pace) {}

    // Opens the controls from the panel item, as its click does; true once they show.
    bool openControls()
    {
        setStep(QStringLiteral("opening the controls"));
        QSystemTrayIcon *item = m_desktop.status();
        if (!item)
            return false;
        // The rider's click on the panel item, through the X server when xdotool is there.
        const QRect at = item->geometry();
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() || at.isEmpty()
            || !clickScreen(at.center()))
            m_desktop.toggleControls();
        if (!QTest::qWaitFor([this] { return m_desktop.popover() && m_desktop.popover()->isExposed(); }, 10000))
            return false;
        watch();
        return QTest::qWaitFor([this] { return control(QStringLiteral("backButton")); }, 10000);
    }

    // The visible control named `name` of the open controls.
    QQuickItem *control(const QString &name) const
    {
        QQuickWindow *popover = m_desktop.popover();
        return popover && popover->isVisible() ? pm::test::findItem(popover->contentItem(), name, true) : nullptr;
    }

    // One round; false when the controls could not be found or opened again.
    bool round()
    {
        namespace text = pm::desktop::texts;
        return page(text::numbersTab) && toggleAll(pm::desktop::numberItems())
               && click(QStringLiteral("preset:Full")) && click(QStringLiteral("preset:Minimal"))
               && click(QStringLiteral("preset:Medium")) && page(text::graphsTab) && toggleAll(pm::desktop::graphItems())
               && page(text::layoutTab) && dragAcross(QStringLiteral("slider:") + text::sizeLabel);
    }

    qint64 steps() const { return m_steps; }
    int reopened() const { return m_reopened; }

private:
    bool page(const QString &title) { return click(QStringLiteral("tab:") + title); }

    // Each item clicked twice: off and on again (or on and off).
    bool toggleAll(const QList<pm::desktop::DesktopItem> &items)
    {
        for (int pass = 0; pass < 2; ++pass)
            for (pm::desktop::DesktopItem item : items)
                if (!click(QStringLiteral("item:") + pm::desktop::rawValue(item)))
                    return false;
        return true;
    }

    // The controls, open again when something closed them.
    QQuickWindow *controls()
    {
        QQuickWindow *popover = m_desktop.popover();
        if (!popover || !popover->isVisible()) {
            ++m_reopened;
            if (!openControls())
                return nullptr;
            popover = m_desktop.popover();
        }
        return popover;
    }

    bool click(const QString &name)
    {
        QQuickWindow *window = controls();
        QQuickItem *item = window ? control(name) : nullptr;
        if (!item || item->width() <= 0) {
            say("lost %s\n", qPrintable(name));
            return false;
        }
        const QPointF middle(item->width() / 2, item->height() / 2);
        const int before = m_frames;
        setStep(QStringLiteral("a click on ") + name);
        if (m_xdotool)
            clickScreen(item->mapToGlobal(middle).toPoint());
        else
            QTest::mouseClick(window, Qt::LeftButton, {}, item->mapToScene(middle).toPoint());
        ++m_steps;
        settle(before);
        return true;
    }

    // Presses the slider's handle, moves it to the slider's right end and back to its left end
    // in steps of 1/20 of its width, and lets go.
    bool dragAcross(const QString &name)
    {
        QQuickWindow *window = controls();
        QQuickItem *slider = window ? control(name) : nullptr;
        auto *handle = slider ? slider->property("handle").value<QQuickItem *>() : nullptr;
        if (!handle) {
            say("lost %s\n", qPrintable(name));
            return false;
        }
        const double y = slider->height() / 2;
        const double left = slider->property("leftPadding").toDouble() + handle->width() / 2;
        const double right = slider->width() - slider->property("rightPadding").toDouble() - handle->width() / 2;
        const QPointF start = handle->mapToItem(slider, QPointF(handle->width() / 2, handle->height() / 2));
        QList<double> path;
        for (int i = 0; i <= 20; ++i)
            path << start.x() + (right - start.x()) * i / 20;
        for (int i = 0; i <= 20; ++i)
            path << right + (left - right) * i / 20;
        const auto point = [&](double x) {
            return m_xdotool ? slider->mapToGlobal(QPointF(x, y)) : slider->mapToScene(QPointF(x, y));
        };
        setStep(QStringLiteral("a drag of ") + name);
        if (m_xdotool) {
            const QPoint at = point(start.x()).toPoint();
            xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"});
        } else {
            QTest::mousePress(window, Qt::LeftButton, {}, point(start.x()).toPoint());
        }
        for (double x : path) {
            const int before = m_frames;
            const QPoint at = point(x).toPoint();
            if (m_xdotool)
                xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())});
            else
                QTest::mouseMove(window, at);
            ++m_steps;
            settle(before);
        }
        const QPoint end = point(left).toPoint();
        if (m_xdotool)
            xdotool({"mouseup", "1"});
        else
            QTest::mouseRelease(window, Qt::LeftButton, {}, end);
        ++m_steps;
        return true;
    }

    // Counts the frames of the current controls' window.
    void watch()
    {
        if (m_watched == m_desktop.popover())
            return;
        m_watched = m_desktop.popover();
        QObject::connect(m_watched, &QQuickWindow::frameSwapped, m_watched, [this] { ++m_frames; }, Qt::DirectConnection);
    }

    // After a step: the event loop runs for the pace, as the next report of a quick rider's
    // pointer comes; with no pace, until the controls' first frame after `before` (a step that
    // changed nothing draws none).
    void settle(int before)
    {
        watch();
        if (m_pace > 0)
            QTest::qWait(m_pace);
        else
            (void)QTest::qWaitFor([&] { return m_frames != before; }, 500);
    }

    // Runs xdotool while the event loop goes on (an opening popup grabs the pointer meanwhile).
    static bool xdotool(const QStringList &arguments)
    {
        QProcess p;
        p.start(QStringLiteral("xdotool"), arguments);
        return QTest::qWaitFor([&p] { return p.state() == QProcess::NotRunning; }, 10000)
               && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
    static bool clickScreen(QPoint at)
    {
        return xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
    }

    DesktopController &m_desktop;
    bool m_xdotool = false;
    int m_pace = 0;
    QPointer<QQuickWindow> m_watched;
    std::atomic<int> m_frames{0};
    qint64 m_steps = 0;
    int m_reopened = 0;
};

// The child's run: "ready" once the controls are open, then "round <n> steps <n> gap <ms>" after
// each round, "done" at the end. Exit status 2 when the ride could not be set up.
int ride(int rounds, bool xdotool, int pace)
{
    for (int s : {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE})
        std::signal(s, onCrash);
    // The panel item needs a panel host.
    if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000)) {
        say("setup: no panel host\n");
        return 2;
    }
    QTemporaryDir library;
    GameServices services;
    services.libraryFolder = library.path();
    RideApp app(std::move(services));
    if (!app.launch(false) || !QTest::qWaitForWindowExposed(app.window())) {
        say("setup: no window\n");
        return 2;
    }
    Game &game = app.game();
    game.setSource(pm::RideInput::demo);
    game.startRide();
    // Key O; Qt may not have taken the panel host for present yet, and then desktop mode is
    // refused: the key is pressed again.
    if (!QTest::qWaitFor([&] {
            if (!game.desktopActive())
                QTest::keyClick(app.window(), Qt::Key_O);
            return game.desktopActive();
        }, 15000)) {
        say("setup: no desktop mode: %s\n", qPrintable(game.messages().feedbackText()));
        return 2;
    }
    Rider rider(app, xdotool, pace);
    if (!rider.openControls()) {
        say("setup: the controls did not open\n");
        return 2;
    }
    pm::test::TickGaps gaps(game.loop().timer());
    say("ready\n");
    for (int i = 1; i <= rounds; ++i) {
        if (!rider.round()) {
            say("setup: a control went missing in round %d\n", i);
            return 2;
        }
        say("round %d steps %lld gap %lld reopened %d\n", i, rider.steps(), gaps.longest(), rider.reopened());
    }
    say("done\n");
    return 0;
}

// ---------------------------------------------------------------- the parent: the rounds

struct Tally
{
    int threads = 0;
    int rounds = 0;
    qint64 steps = 0;
    int crashes = 0;
    int hangs = 0;
    qint64 longestGap = 0;
    int reopened = 0;
    QStringList signalsSeen;
    double seconds = 0;
    bool setupFailed = false;
};

// Runs children for `rounds` rounds with `threads` rasteriser threads.
Tally stress(int threads, int rounds, bool xdotool, int pace)
{
    Tally t;
    t.threads = threads;
    QElapsedTimer clock;
    clock.start();
    bool stackShown = false;
    int starts = 0;
    while (t.rounds < rounds && starts++ < rounds + 5) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LP_NUM_THREADS"), QString::number(threads));
        child.setProcessEnvironment(env);
        QStringList arguments{QStringLiteral("--child"), QStringLiteral("--rounds"), QString::number(rounds - t.rounds)};
        arguments << QStringLiteral("--pace") << QString::number(pace);
        if (xdotool)
            arguments << QStringLiteral("--xdotool");
        child.start(QCoreApplication::applicationFilePath(), arguments);
        if (!child.waitForStarted(10000)) {
            t.setupFailed = true;
            break;
        }
        int doneHere = 0;
        qint64 stepsHere = 0;
        int reopenedHere = 0;
        bool done = false, setup = false, hung = false;
        QByteArray out, err;
        QElapsedTimer quiet;
        quiet.start();
        while (child.state() != QProcess::NotRunning) {
            child.waitForReadyRead(200);
            err += child.readAllStandardError();
            const QByteArray more = child.readAllStandardOutput();
            if (!more.isEmpty())
                quiet.restart();
            out += more;
            for (qsizetype end; (end = out.indexOf('\n')) >= 0; out.remove(0, end + 1)) {
                const QList<QByteArray> w = out.left(end).split(' ');
                if (w.value(0) == "round" && w.size() >= 8) {
                    doneHere = w[1].toInt();
                    stepsHere = w[3].toLongLong();
                    t.longestGap = std::max(t.longestGap, w[5].toLongLong());
                    reopenedHere = w[7].toInt();
                } else if (w.value(0) == "done") {
                    done = true;
                } else if (w.value(0) == "setup:" || w.value(0) == "lost") {
                    setup = w.value(0) == "setup:";
                    std::fprintf(stderr, "  %d threads: %s\n", threads, out.left(end).constData());
                }
            }
            if (quiet.elapsed() > progressTimeoutMs) {
                ++t.hangs;
                hung = true;
                std::fprintf(stderr, "  %d threads: no progress for %d s, ended\n", threads, progressTimeoutMs / 1000);
                child.kill();
                child.waitForFinished(10000);
                break;
            }
        }
        err += child.readAllStandardError();
        t.rounds += doneHere;
        t.steps += stepsHere;
        t.reopened += reopenedHere;
        if (hung)
            continue;
        if (child.exitStatus() == QProcess::CrashExit) {
            ++t.crashes;
            const QString signal = QString::fromLatin1(::strsignal(child.exitCode()));
            t.signalsSeen << signal;
            std::fprintf(stderr, "  %d threads: crash (%s) after %d rounds of this process%s\n", threads,
                         qPrintable(signal), doneHere, done ? ", at its exit" : "");
            // The top of the first crash's stack.
            const qsizetype at = err.indexOf("stress: crash:");
            if (!stackShown && at >= 0) {
                stackShown = true;
                const QList<QByteArray> lines = err.mid(at).split('\n');
                for (qsizetype i = 0; i < std::min<qsizetype>(lines.size(), 18); ++i)
                    std::fprintf(stderr, "    %s\n", lines[i].constData());
            }
        } else if (setup || (child.exitCode() != 0 && !done)) {
            t.setupFailed = true;
            std::fprintf(stderr, "  %d threads: the child ended (status %d) without its rounds\n%s", threads,
                         child.exitCode(), err.right(2000).constData());
            break;
        }
    }
    t.seconds = double(clock.elapsed()) / 1000;
    return t;
}

int coordinate(int rounds, const QList<int> &threadCounts, bool xdotool, int pace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()) {
        std::fprintf(stderr, "stress_desktop needs trayer (the panel host)\n");
        return 2;
    }
    if (xdotool && QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
        std::fprintf(stderr, "--xdotool needs xdotool\n");
        return 2;
    }
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width", "120",
                                          "--height", "32", "--transparent", "false", "--tint", "0x333333"});
    if (!tray.waitForStarted(5000)) {
        std::fprintf(stderr, "trayer did not start\n");
        return 2;
    }
    QList<Tally> tallies;
    for (int threads : threadCounts) {
        std::fprintf(stderr, "%d rasteriser threads, %d rounds...\n", threads, rounds);
        tallies << stress(threads, rounds, xdotool, pace);
    }
    tray.terminate();
    tray.waitForFinished(3000);

    std::printf("%-8s %-9s %7s %8s %6s %12s %9s %9s  %s\n", "threads", "rounds", "steps", "crashes", "hangs",
                "tick gap ms", "reopened", "minutes", "signals");
    bool bad = false;
    for (const Tally &t : tallies) {
        std::printf("%-8d %4d/%-4d %7lld %8d %6d %12lld %9d %9.1f  %s%s\n", t.threads, t.rounds, rounds, t.steps, t.crashes,
                    t.hangs, t.longestGap, t.reopened, t.seconds / 60, qPrintable(t.signalsSeen.join(QStringLiteral(", "))),
                    t.setupFailed ? "  (stopped: see above)" : "");
        bad = bad || t.crashes || t.hangs || t.setupFailed;
    }
    std::printf("tick gap: the longest wait between two ticks of the ride loop while the controls were played with\n");
    return bad ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    bool child = false;
    for (int i = 1; i < argc; ++i)
        child = child || qstrcmp(argv[i], "--child") == 0;
    if (!child) {
        // The parent: a private home and sound server for all children, each a rider's run.
        pm::bench::RiderRun rider;
        QCoreApplication app(argc, argv);
        QCommandLineParser parser;
        parser.addOptions({{"rounds", "Rounds per thread count.", "N", "40"},
                           {"threads", "Rasteriser thread counts.", "LIST", "2,8"},
                           {"pace", "Ms of the event loop after each step; 0: until the controls' next frame.", "MS", "0"},
                           {"xdotool", "Clicks through the X server."}});
        parser.addHelpOption();
        parser.process(app);
        const int rounds = std::max(1, parser.value("rounds").toInt());
        QList<int> threads;
        for (const QString &n : parser.value("threads").split(u',', Qt::SkipEmptyParts))
            threads << std::max(1, n.toInt());
        rider.startSound();
        return coordinate(rounds, threads, parser.isSet("xdotool"), std::max(0, parser.value("pace").toInt()));
    }
    // A child: the application's own set-up, as its entry point makes it.
    pm::keepFrameMemory();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QApplication app(argc, argv);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    pm::ui::Fonts::load();
    QGuiApplication::setFont(QFont(pm::ui::Fonts::system(), 10));
    QCommandLineParser parser;
    parser.addOptions({{"child", "Runs the rounds."}, {"rounds", "Rounds.", "N", "40"}, {"pace", "Pace.", "MS", "0"},
                       {"xdotool", "X clicks."}});
    parser.process(app);
    return ride(std::max(1, parser.value("rounds").toInt()), parser.isSet("xdotool"), parser.value("pace").toInt());
}
