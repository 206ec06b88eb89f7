#pragma once

// The real executable under the test's X display, driven as a rider drives it: keys and the
// window manager's close through xdotool, signals through kill.
#include "support/Waits.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QString>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>

namespace pm::app::test {

// Runs a program to its end while this process's event loop goes on; its standard output, or
// absent when it failed or took longer than ten seconds.
inline std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments)
{
    QProcess p;
    p.start(program, arguments);
    if (!pm::test::waitFor([&p] { return p.state() == QProcess::NotRunning; })) {
        p.kill();
        p.waitForFinished();
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return p.readAllStandardOutput();
}

inline bool xdotool(const QStringList &arguments) { return runTool(QStringLiteral("xdotool"), arguments).has_value(); }

// The X windows that `xdotool search` finds with `arguments`, or absent when no search came to its
// end. xdotool gives up a search with an X error (BadWindow) when any window of the display goes
// away while it walks the window tree, as an app's short-lived helper windows do while it starts
// and ends: such a search tells nothing about the windows sought, and is made again.
inline std::optional<QStringList> searchWindows(const QStringList &arguments)
{
    std::optional<QStringList> found;
    (void)pm::test::waitFor([&] {
        QProcess p;
        p.start(QStringLiteral("xdotool"), QStringList{QStringLiteral("search")} + arguments);
        if (!pm::test::waitFor([&p] { return p.state() == QProcess::NotRunning; })) {
            p.kill();
            p.waitForFinished();
            return true;
        }
        // It ends with status 1 and says nothing when no window matches.
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1
            || (p.exitCode() == 1 && !p.readAllStandardError().isEmpty()))
            return false;
        found = QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        return true;
    });
    return found;
}

// A connection of the test's own to its X display, for the requests xdotool does not make: the
// close requests a desktop sends a window, and a fence through the window manager. It has a window
// of its own that never shows, whose property changes it is told of.
class TestDisplay
{
public:
    // The ways a rider's desktop asks a window to close.
    enum class Close {
        // _NET_CLOSE_WINDOW to the window manager, as a taskbar or pager sends it; the manager
        // sends the window its close request.
        throughWindowManager,
        // WM_DELETE_WINDOW straight to the window, bypassing the window manager, with no time
        // (CurrentTime) or with the display server's time.
        straightNoTime,
        straightServerTime,
    };

    TestDisplay() : m_c(xcb_connect(nullptr, nullptr))
    {
        if (xcb_connection_has_error(m_c))
            return;
        m_window = xcb_generate_id(m_c);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, root(), 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_c);
    }
    ~TestDisplay() { xcb_disconnect(m_c); }
    TestDisplay(const TestDisplay &) = delete;
    TestDisplay &operator=(const TestDisplay &) = delete;

    bool ok() { return !xcb_connection_has_error(m_c); }

    // Waits until the window manager has handled every event the display server gave it before:
    // it is asked for the frame extents of the test's window (_NET_REQUEST_FRAME_EXTENTS), which
    // it answers, in the order of its events, by setting the window's _NET_FRAME_EXTENTS. False
    // when no answer came.
    bool windowManagerCaughtUp()
    {
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        sendToRoot(message(m_window, atom("_NET_REQUEST_FRAME_EXTENTS"), {}));
        return waitForProperty(extents).has_value();
    }

    // Asks the X window `window` to close in the way `how`; true once the request has reached
    // the window's client (through the window manager: once the manager has sent it on).
    bool close(const QString &window, Close how)
    {
        const xcb_window_t target = window.toUInt(nullptr, 0);
        if (how == Close::throughWindowManager) {
            // Source 2: a pager or taskbar, whose requests the manager takes at once.
            sendToRoot(message(target, atom("_NET_CLOSE_WINDOW"), {XCB_CURRENT_TIME, 2}));
            return windowManagerCaughtUp();
        }
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        if (how == Close::straightServerTime) {
            const std::optional<xcb_timestamp_t> now = serverTime();
            if (!now)
                return false;
            time = *now;
        }
        const xcb_client_message_event_t request = message(target, atom("WM_PROTOCOLS"), {atom("WM_DELETE_WINDOW"), time});
        xcb_send_event(m_c, 0, target, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&request));
        // A round trip: the server has sent the request on before it answers.
        std::free(xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr));
        return ok();
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root; }
    xcb_atom_t atom(const char *name)
    {
        const std::unique_ptr<xcb_intern_atom_reply_t, void (*)(void *)> reply(
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr), std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    }
    static xcb_client_message_event_t message(xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
    {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = type;
        std::copy(data.begin(), data.end(), event.data.data32);
        return event;
    }
    void sendToRoot(const xcb_client_message_event_t &event)
    {
        xcb_send_event(m_c, 0, root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char *>(&event));
        xcb_flush(m_c);
    }
    // The display server's time now: a property of the test's window is changed, and the time
    // read off the server's notice of it.
    std::optional<xcb_timestamp_t> serverTime()
    {
        const xcb_atom_t clock = atom("PEDALMOOR_TEST_CLOCK");
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, clock, XCB_ATOM_CARDINAL, 32, 0, nullptr);
        xcb_flush(m_c);
        return waitForProperty(clock);
    }
    // The time of the next change of the test window's property `property`, or absent when none
    // came.
    std::optional<xcb_timestamp_t> waitForProperty(xcb_atom_t property)
    {
        std::optional<xcb_timestamp_t> time;
        (void)pm::test::waitFor([&] {
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_c)) {
                const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
                if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && change->window == m_window && change->atom == property)
                    time = change->time;
                std::free(event);
            }
            return time || !ok();
        });
        return time;
    }

    xcb_connection_t *m_c;
    xcb_window_t m_window = XCB_WINDOW_NONE;
};

// A window manager (openbox) and a panel host for the tray item (trayer) on the test's display,
// as a rider's desktop has them; ended with the object.
class DesktopHost
{
public:
    // Why this display can't hold them, or empty.
    static QString missing()
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return QStringLiteral("needs an X11 display");
        for (const char *tool : {"openbox", "xdotool", "trayer"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                return QStringLiteral("needs openbox, xdotool and trayer");
        return {};
    }
    // Starts both and waits until the window manager has taken the display and holds its key
    // bindings; what did not happen, or empty.
    QString start()
    {
        // openbox sets its check property on the root window early in its start, then manages
        // the windows already there and reads ahead of what it handles: what reached it by then
        // (a key, a request to it, the panel's map request) waited, unhandled, for the next event
        // after its start, while openbox slept in its event loop. Its start command runs once it
        // has started: only then is it sent anything.
        const QString started = m_folder.filePath(QStringLiteral("window manager started"));
        m_windowManager.start(QStringLiteral("openbox"),
                              {QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
                               QStringLiteral("touch '%1'").arg(started)});
        if (!m_windowManager.waitForStarted())
            return QStringLiteral("openbox did not start");
        if (!pm::test::waitFor([&] { return m_windowManager.state() == QProcess::NotRunning || QFileInfo::exists(started); })
            || m_windowManager.state() == QProcess::NotRunning)
            return QStringLiteral("openbox did not start up (%1)").arg(ended());
        m_panelHost.start(QStringLiteral("trayer"), {"--edge", "top", "--align", "right", "--widthtype", "pixel", "--width",
                                                     "120", "--height", "32", "--transparent", "false", "--tint", "0x333333"});
        if (!m_panelHost.waitForStarted())
            return QStringLiteral("trayer did not start");
        // The first synthesized key moves the display's keyboard onto the XTest device, which the
        // window manager takes as a new keyboard map: it lets go of all its key bindings and takes
        // them again one by one, a round trip each. A key pressed meanwhile reaches the focused
        // window instead (a first Alt+F4 came to the app as keys, and no close was sent). That
        // first key is pressed here, with no window to take it, and its handling waited for.
        if (!xdotool({"key", "shift"}))
            return QStringLiteral("xdotool did not press a key");
        if (!TestDisplay().windowManagerCaughtUp())
            return QStringLiteral("openbox did not answer after the first key (%1)").arg(ended());
        return {};
    }
    ~DesktopHost()
    {
        for (QProcess *helper : {&m_panelHost, &m_windowManager}) {
            helper->terminate();
            helper->waitForFinished(3000);
        }
    }

private:
    // How the window manager ended, or that it runs.
    QString ended()
    {
        if (m_windowManager.state() != QProcess::NotRunning)
            return QStringLiteral("it runs");
        return QStringLiteral("it ended with status %1%2: %3")
            .arg(m_windowManager.exitCode())
            .arg(m_windowManager.exitStatus() == QProcess::CrashExit ? ", crashed" : "",
                 QString::fromLocal8Bit(m_windowManager.readAllStandardError()));
    }

    QTemporaryDir m_folder;
    QProcess m_windowManager;
    QProcess m_panelHost;
};

// Starts `desktop` (a DesktopHost) in a test function, skipping the test where this display can't
// hold it and failing it naming the step that did not happen.
#define PM_START_DESKTOP(desktop)                                                                   \
    do {                                                                                            \
        if (const QString missing = pm::app::test::DesktopHost::missing(); !missing.isEmpty())     \
            QSKIP(qPrintable(missing));                                                             \
        const QString failed = (desktop).start();                                                   \
        QVERIFY2(failed.isEmpty(), qPrintable(failed));                                             \
    } while (false)

// A home of its own (data, settings, runtime folder) for the app's runs.
struct AppHome
{
    static QString sharedCache()
    {
        static const QTemporaryDir folder;
        return folder.path();
    }

    QTemporaryDir dir;
    // Another home's runtime folder, for two libraries of one user.
    QString runtime;
    // The cache folder, by default one that every home of the test program shares. What a first
    // start compiles and keeps there (the effects' shaders, Qt's and the graphics driver's program
    // binaries) is then compiled once for all the program's runs, as a rider's later starts find
    // it: on a software renderer and two busy cores that compiling was most of a first start. The
    // tests of a first start on an empty or spoilt cache (tst_app_previewlog, the walk) give it a
    // folder of their own.
    QString cache = sharedCache();
    // No XDG_RUNTIME_DIR, as in a session that sets none; the temporary folder (TMPDIR) is then
    // the home's own temp().
    bool noRuntimeFolder = false;

    QString temp() const { return dir.filePath(QStringLiteral("tmp")); }

    QString data() const { return dir.filePath(QStringLiteral("data/Rolvanter")); }
    // Each file of the data folder with a digest of its bytes and its modification time.
    QStringList dataFiles() const
    {
        QStringList files;
        QDirIterator it(data(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            const QByteArray digest = file.open(QIODevice::ReadOnly)
                                          ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex()
                                          : QByteArray("unreadable");
            files << QDir(data()).relativeFilePath(path) + ' ' + QString::fromLatin1(digest) + ' '
                         + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        return files;
    }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", dir.path());
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        env.insert("XDG_CACHE_HOME", cache);
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", runtime.isEmpty() ? dir.filePath("run") : runtime);
        if (noRuntimeFolder) {
            env.remove("XDG_RUNTIME_DIR");
            QDir().mkpath(temp());
            env.insert("TMPDIR", temp());
        }
        return env;
    }
};

// One run of the application.
class AppProcess
{
public:
    // How a run starts besides its home and arguments.
    struct Start
    {
        // Its standard error is kept for the test (errors(), milestones()) as well as passed on
        // to the test's own, and the app reports its milestones there (app/StartupTrace.h).
        // Without it standard error is only passed on.
        bool keepErrors = false;
        // Runs in the child between fork and exec (a resource limit).
        std::function<void()> inChild;
        // Set in the run's environment besides its home's.
        QProcessEnvironment environment;
    };

    explicit AppProcess(const AppHome &home, const QStringList &arguments = {}) : AppProcess(home, arguments, Start{}) {}
    AppProcess(const AppHome &home, const QStringList &arguments, const Start &start)
    {
        QProcessEnvironment env = home.environment();
        for (const QString &name : start.environment.keys())
            env.insert(name, start.environment.value(name));
        if (start.keepErrors) {
            env.insert("PEDALMOOR_STARTUP_TRACE", "1");
            QObject::connect(&m_process, &QProcess::readyReadStandardError, &m_process, [this] { keepErrors(); });
        } else {
            m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        }
        if (start.inChild)
            m_process.setChildProcessModifier(start.inChild);
        m_process.setProcessEnvironment(env);
        m_process.start(QStringLiteral(PEDALMOOR_BIN), arguments);
    }
    ~AppProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }
    QString window() const { return m_window; }

    // The X window of the app's main window once it shows (empty when it does not within 60 s).
    QString waitForWindow()
    {
        (void)pm::test::waitFor([this] {
            if (m_process.state() == QProcess::NotRunning)
                return true;
            if (const auto found = shownWindows(); found && !found->isEmpty())
                m_window = found->first();
            return !m_window.isEmpty();
        });
        return m_window;
    }

    // Whether the main window is mapped.
    bool windowShowing() const { return shownWindows() == QStringList{m_window}; }

    // The main window's place and size on the screen, as the window manager reports it.
    QRect geometry() const
    {
        const auto out = runTool(QStringLiteral("xdotool"), {"getwindowgeometry", "--shell", m_window});
        QRect rect;
        if (!out)
            return rect;
        for (const QByteArray &line : out->split('\n')) {
            const QByteArray value = line.mid(line.indexOf('=') + 1);
            if (line.startsWith("X="))
                rect.moveLeft(value.toInt());
            else if (line.startsWith("Y="))
                rect.moveTop(value.toInt());
            else if (line.startsWith("WIDTH="))
                rect.setWidth(value.toInt());
            else if (line.startsWith("HEIGHT="))
                rect.setHeight(value.toInt());
        }
        return rect;
    }

    // The window that has the keyboard focus.
    static QString activeWindow()
    {
        const auto out = runTool(QStringLiteral("xdotool"), {"getactivewindow"});
        return out ? QString::fromLatin1(out->trimmed()) : QString();
    }

    bool activate() { return xdotool({"windowactivate", "--sync", m_window}); }
    // Typed into whatever has the keyboard focus, as the rider types.
    static bool keys(const QStringList &keys) { return keys.isEmpty() || xdotool(QStringList{"key", "--delay", "80"} + keys); }

    // What the run has written on standard error so far (Start::keepErrors).
    QByteArray errors()
    {
        keepErrors();
        return m_errors;
    }
    // How many times the run has reported `milestone` so far (Start::keepErrors).
    int milestones(const QByteArray &milestone)
    {
        int count = 0;
        for (const QByteArray &line : errors().split('\n'))
            count += line.startsWith("pedalmoor startup " + milestone + ' ');
        return count;
    }
    // Waits until the run has reported `milestone` `count` times; false when it ended first.
    bool waitForMilestone(const QByteArray &milestone, int count = 1)
    {
        return pm::test::waitFor([&] {
            return milestones(milestone) >= count || m_process.state() == QProcess::NotRunning;
        }) && milestones(milestone) >= count;
    }

    // The exit status once the process has ended; -1 for a crash or no end.
    int waitForExit()
    {
        if (!pm::test::waitFor([this] { return m_process.state() == QProcess::NotRunning; }))
            return -1;
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }

private:
    // The run's main windows that are mapped on the display (viewable), or absent.
    std::optional<QStringList> shownWindows() const
    {
        return searchWindows({"--all", "--onlyvisible", "--pid", QString::number(pid()), "--name", "^pedalmoor$"});
    }
    void keepErrors()
    {
        const QByteArray bytes = m_process.readAllStandardError();
        m_errors += bytes;
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    }

    // Before the process, so that it outlives any output the process object still hands over.
    QByteArray m_errors;
    QProcess m_process;
    QString m_window;
};

// Empty when `window` is the one main window of the app that shows on the display, whichever
// process it belongs to; else what shows, and each main window of the app with its process and
// its map state as the X server has it ("IsViewable", "IsUnMapped", "IsUnviewable").
inline QString notOnlyWindow(const QString &window)
{
    const auto shown = searchWindows({"--all", "--onlyvisible", "--name", "^pedalmoor$"});
    if (shown == QStringList{window})
        return {};
    QStringList states;
    for (const QString &each : searchWindows({"--all", "--name", "^pedalmoor$"}).value_or(QStringList())) {
        QByteArray state = "gone";
        for (const QByteArray &line : runTool(QStringLiteral("xwininfo"), {"-id", each}).value_or(QByteArray()).split('\n'))
            if (line.trimmed().startsWith("Map State:"))
                state = line.mid(line.indexOf(':') + 1).trimmed();
        const QByteArray pid = runTool(QStringLiteral("xdotool"), {"getwindowpid", each}).value_or("none").trimmed();
        states << QStringLiteral("%1 of pid %2 %3").arg(each, QString::fromLatin1(pid), QString::fromLatin1(state));
    }
    return QStringLiteral("showing: %1 (expected only %2); the app's windows: %3")
        .arg(shown ? QStringLiteral("[%1]").arg(shown->join(", ")) : QStringLiteral("no search came to its end"), window,
             states.isEmpty() ? QStringLiteral("none") : states.join(", "));
}

} // namespace pm::app::test
