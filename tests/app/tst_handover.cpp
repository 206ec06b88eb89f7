// A later start's command line reaches the running app's listening thread while its main thread
// is busy, and a close request of its window has come before it: the app takes the line only once
// it has handled the window system's earlier events, so the close is seen first and the line is
// closed unanswered (the later start waits for the lock and runs the app). With no close before
// it, the line is taken. A later start also takes the word of a holder that answers "taken" at
// once, without saying first that it has the line, as an earlier version of the app does.
#include "app/SingleInstance.h"
#include "app/WindowSystemFence.h"
#include "coach/DesignerBridge.h"
#include "ui/X11Atom.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>
#include <QWindow>

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <functional>
#include <utility>

using namespace pm::app;

namespace {

// A window that begins the app's quit at a close request, as the main window does.
class MainWindow : public QWindow
{
public:
    explicit MainWindow(SingleInstance &instance) : m_instance(instance) {}

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Close)
            return QWindow::event(event);
        event->ignore();
        m_instance.stopListening();
        return true;
    }

private:
    SingleInstance &m_instance;
};

// A window that is never shown and runs `busy` when an expose event reaches it: the main thread
// is then busy in a window system event, as it is in a long frame or key.
class BusyWindow : public QWindow
{
public:
    explicit BusyWindow(std::function<void()> busy) : m_busy(std::move(busy)) { create(); }

    // Through the display server, behind its other events.
    void trigger(xcb_connection_t *connection)
    {
        char bytes[32] = {};
        xcb_expose_event_t expose{};
        expose.response_type = XCB_EXPOSE;
        expose.window = xcb_window_t(winId());
        std::memcpy(bytes, &expose, sizeof expose);
        xcb_send_event(connection, 0, expose.window, XCB_EVENT_MASK_NO_EVENT, bytes);
        xcb_flush(connection);
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Expose)
            return QWindow::event(event);
        if (m_busy)
            std::exchange(m_busy, {})();
        return true;
    }

private:
    std::function<void()> m_busy;
};

// Qt reads the display server's events on a thread of its own ("QXcbEventQueue") and hands them
// to the main thread. Held, that thread reads nothing: what the server has sent the app waits in
// the connection, as it does for a moment when a loaded machine has not run the thread yet, until
// it is let go. It is held in a signal handler while it waits for the server in poll, where xcb
// has let go of its lock, so the main thread's requests still go out.
class ReaderHold
{
public:
    ReaderHold()
    {
        if (::pipe2(s_held, O_CLOEXEC) != 0 || ::pipe2(s_letGo, O_CLOEXEC) != 0)
            return;
        struct sigaction action = {};
        action.sa_handler = [](int) {
            const int saved = errno;
            char byte = 'h';
            [[maybe_unused]] ssize_t n = ::write(s_held[1], &byte, 1);
            while (::read(s_letGo[0], &byte, 1) < 0 && errno == EINTR) {
            }
            errno = saved;
        };
        m_ready = ::sigaction(SIGUSR2, &action, nullptr) == 0;
    }
    ~ReaderHold()
    {
        letGo();
        for (int *ends : {s_held, s_letGo})
            for (int i : {0, 1})
                if (ends[i] >= 0)
                    ::close(std::exchange(ends[i], -1));
    }
    bool ready() const { return m_ready; }

    // Once the reading thread sleeps in poll, holds it there; false when it was not found. Runs
    // no event loop: the main thread stays where it is.
    bool hold()
    {
        const pid_t reader = readerThread();
        if (reader <= 0)
            return false;
        while (!inPoll(reader))
            ::sched_yield();
        if (::syscall(SYS_tgkill, ::getpid(), reader, SIGUSR2) != 0)
            return false;
        char byte = 0;
        m_held = ::read(s_held[0], &byte, 1) == 1;
        return m_held;
    }
    void letGo()
    {
        if (!std::exchange(m_held, false))
            return;
        const char byte = 'g';
        [[maybe_unused]] ssize_t n = ::write(s_letGo[1], &byte, 1);
    }

private:
    static QByteArray taskFile(pid_t tid, const char *name)
    {
        QFile file(QStringLiteral("/proc/self/task/%1/%2").arg(tid).arg(QLatin1String(name)));
        return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
    }
    static pid_t readerThread()
    {
        for (const QString &tid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (taskFile(tid.toInt(), "comm") == "QXcbEventQueue")
                return tid.toInt();
        return 0;
    }
    static bool inPoll(pid_t tid)
    {
        const QByteArray call = taskFile(tid, "syscall").split(' ').value(0);
        return call == QByteArray::number(SYS_poll) || call == QByteArray::number(SYS_ppoll);
    }

    static inline int s_held[2] = {-1, -1};
    static inline int s_letGo[2] = {-1, -1};
    bool m_ready = false;
    bool m_held = false;
};

// A window that is never shown and counts the expose events that reach it.
class ExposeCount : public QWindow
{
public:
    ExposeCount() { create(); }
    int count = 0;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::Expose)
            return QWindow::event(event);
        ++count;
        return true;
    }
};

// Asks the display server to send `window` a close request, as a window manager does.
void requestClose(xcb_connection_t *connection, const QWindow &window)
{
    xcb_client_message_event_t close{};
    close.response_type = XCB_CLIENT_MESSAGE;
    close.format = 32;
    close.window = xcb_window_t(window.winId());
    close.type = pm::ui::x11Atom(connection, "WM_PROTOCOLS");
    close.data.data32[0] = pm::ui::x11Atom(connection, "WM_DELETE_WINDOW");
    close.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(connection, 0, close.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&close));
    xcb_flush(connection);
}

} // namespace

class TestHandover : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!qGuiApp->nativeInterface<QNativeInterface::QX11Application>())
            QSKIP("needs an X11 display");
    }

    // Another client (a window manager) sends the app's window an event, and the display server
    // has handled its request before the fence is asked: the fence passes only once that event
    // has been handled, though it reaches the app by a way of its own (the server, Qt's reading
    // thread). One turn of the event loop is mostly too soon for it.
    void fenceComesAfterAnotherClientsEvent()
    {
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([other] { xcb_disconnect(other); });
        QVERIFY(!xcb_connection_has_error(other));
        ExposeCount window;
        WindowSystemFence fence;
        for (int sent = 1; sent <= 50; ++sent) {
            char bytes[32] = {};
            xcb_expose_event_t expose{};
            expose.response_type = XCB_EXPOSE;
            expose.window = xcb_window_t(window.winId());
            std::memcpy(bytes, &expose, sizeof expose);
            xcb_send_event(other, 0, expose.window, XCB_EVENT_MASK_NO_EVENT, bytes);
            // A round trip: the server has handled the request, and the event is on its way.
            std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
            int seen = -1;
            fence.after([&seen, &window] { seen = window.count; });
            QVERIFY(pm::test::waitFor([&seen] { return seen >= 0; }));
            QVERIFY2(seen == sent, qPrintable(QStringLiteral("event %1 passed before it was handled").arg(sent)));
        }
    }

    // The close request comes through the app's own connection, or through another client's
    // while Qt's reading thread is held: then the server has sent it before the line comes, but it
    // reaches the main thread only after the line has been handed over; the line waits for it.
    void closeBeforeTheLine_data()
    {
        QTest::addColumn<bool>("close");
        QTest::addColumn<bool>("readLate");
        QTest::newRow("a close request first") << true << false;
        QTest::newRow("a close request first, read late") << true << true;
        QTest::newRow("no close request") << false << false;
    }
    void closeBeforeTheLine()
    {
        QFETCH(bool, close);
        QFETCH(bool, readLate);
        QTemporaryDir data;
        QTemporaryDir runtime;
        QVERIFY(data.isValid() && runtime.isValid());
        SingleInstance instance(data.path(), runtime.path());
        QCOMPARE(instance.claim({}), SingleInstance::Role::first);
        QStringList taken;
        connect(&instance, &SingleInstance::started, this, [&taken](const QStringList &arguments) { taken = arguments; });
        MainWindow window(instance);
        window.resize(200, 200);
        window.show();
        QVERIFY(pm::test::waitForExposed(&window));

        QFile lock(QDir(data.path()).filePath(SingleInstance::lockFileName()));
        QVERIFY(lock.open(QIODevice::ReadOnly));
        const QString address = QFile::decodeName(lock.readAll().trimmed());
        QLocalSocket later;
        char first = 0;
        xcb_connection_t *connection = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
        xcb_connection_t *other = xcb_connect(nullptr, nullptr);
        const auto disconnect = qScopeGuard([other] { xcb_disconnect(other); });
        QVERIFY(!xcb_connection_has_error(other));
        ReaderHold reader;
        QVERIFY(reader.ready());
        auto letGo = qScopeGuard([&reader] { reader.letGo(); });
        // The fence's own window is made before the reading thread is held.
        bool primed = false;
        instance.fence().after([&primed] { primed = true; });
        QVERIFY(pm::test::waitFor([&primed] { return primed; }));
        // The main thread is busy while the close request and the line come in.
        BusyWindow busy([&] {
            if (close && readLate) {
                if (!reader.hold())
                    return;
                requestClose(other, window);
                // A round trip: the server has sent the request on.
                std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
            } else if (close) {
                requestClose(connection, window);
            }
            later.connectToServer(address);
            if (!later.waitForConnected(pm::test::waitLimitMs))
                return;
            later.write(pm::coach::designerWire::requestFrame(
                QJsonDocument(QJsonArray{QStringLiteral("--background")}).toJson(QJsonDocument::Compact)));
            // The listening thread has the line and has handed it to the main thread.
            if (later.waitForReadyRead(pm::test::waitLimitMs))
                later.getChar(&first);
        });
        busy.trigger(connection);
        QVERIFY(pm::test::waitFor([&first] { return first != 0; }));
        QCOMPARE(first, char(0x16));
        if (readLate) {
            // The main thread has the line and waits on the window system, or (were it not to
            // wait) has taken it; then the reading thread goes on, with the close request first.
            QVERIFY(pm::test::waitFor([&] { return instance.fence().waiting() || later.bytesAvailable() > 0; }));
            reader.letGo();
        }
        QVERIFY(pm::test::waitFor([&later] { return later.bytesAvailable() > 0 || later.state() != QLocalSocket::ConnectedState; }));
        char answer = 0;
        if (close) {
            QVERIFY2(!later.getChar(&answer), "the line was taken by an app that quits");
            QCOMPARE(taken, QStringList());
        } else {
            QVERIFY(later.getChar(&answer));
            QCOMPARE(answer, char(0x06));
            QCOMPARE(taken, QStringList{QStringLiteral("--background")});
        }
    }

    void holderThatTakesAtOnce()
    {
        QTemporaryDir data;
        QTemporaryDir runtime;
        QVERIFY(data.isValid() && runtime.isValid());
        // The holder: the lock taken through a descriptor of its own, the address of its socket in
        // the file, and a server on a thread of its own that answers each line with "taken".
        const QString lockPath = QDir(data.path()).filePath(SingleInstance::lockFileName());
        const int lock = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(lock >= 0);
        const auto closeLock = qScopeGuard([lock] { ::close(lock); });
        QCOMPARE(::flock(lock, LOCK_EX | LOCK_NB), 0);
        QThread thread;
        QLocalServer server;
        QVERIFY(server.listen(QDir(runtime.path()).filePath(QStringLiteral("holder"))));
        const QByteArray address = QFile::encodeName(server.fullServerName()) + '\n';
        QCOMPARE(::pwrite(lock, address.constData(), size_t(address.size()), 0), ssize_t(address.size()));
        QByteArray line;
        connect(&server, &QLocalServer::newConnection, &server, [&server, &line] {
            QLocalSocket *socket = server.nextPendingConnection();
            connect(socket, &QLocalSocket::readyRead, socket, [socket, &line] {
                line += socket->readAll();
                socket->write("\x06", 1);
                socket->flush();
            });
        });
        server.moveToThread(&thread);
        thread.start();
        auto stop = qScopeGuard([&thread, &server] {
            QMetaObject::invokeMethod(&server, [&server] { server.close(); }, Qt::BlockingQueuedConnection);
            thread.quit();
            thread.wait();
        });

        SingleInstance later(data.path(), runtime.path());
        QCOMPARE(later.claim({QStringLiteral("--background")}), SingleInstance::Role::handedOver);
        stop.dismiss();
        QMetaObject::invokeMethod(&server, [&server] { server.close(); }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
        QVERIFY(line.contains("--background"));
    }
};

QTEST_MAIN(TestHandover)
#include "tst_handover.moc"
