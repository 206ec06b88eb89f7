#include "desktop/DesktopShortcuts.h"
#include "support/TestPython.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>

using namespace pm::desktop;

namespace {

// Presses a key combination through XTest, as a rider's keyboard would.
bool press(const QString &keys)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return p.waitForFinished(pm::test::waitLimitMs) && p.exitCode() == 0;
}

// A key of the test's own, F12 with any modifiers, grabbed on the root window: the X server
// sends a client its events in the order the keys were pressed, and the application hands them
// to its filters in that order, so once a press of F12 has arrived, every key pressed before it
// has been handled (or never came to this client).
class FenceKey final : public QAbstractNativeEventFilter
{
public:
    FenceKey()
    {
        auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        m_connection = x11 ? x11->connection() : nullptr;
        if (!m_connection)
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(m_connection);
        if (xcb_keycode_t *codes = symbols ? xcb_key_symbols_get_keycode(symbols, 0xffc9 /* F12 */) : nullptr) {
            m_keycode = codes[0];
            std::free(codes);
        }
        xcb_key_symbols_free(symbols);
        if (m_keycode == XCB_NO_SYMBOL)
            return;
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, XCB_MOD_MASK_ANY, m_keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        if (xcb_generic_error_t *error = xcb_request_check(m_connection, cookie)) {
            std::free(error);
            return;
        }
        m_grabbed = true;
        qApp->installNativeEventFilter(this);
    }
    ~FenceKey() override
    {
        if (!m_grabbed)
            return;
        qApp->removeNativeEventFilter(this);
        xcb_ungrab_key(m_connection, m_keycode, m_root, XCB_MOD_MASK_ANY);
        xcb_flush(m_connection);
    }
    FenceKey(const FenceKey &) = delete;
    FenceKey &operator=(const FenceKey &) = delete;

    bool grabbed() const { return m_grabbed; }
    // Presses F12 and waits for it.
    bool pass()
    {
        const int before = m_presses;
        return m_grabbed && press(QStringLiteral("F12")) && pm::test::waitFor([&] { return m_presses > before; });
    }

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS
            || static_cast<const xcb_key_press_event_t *>(message)->detail != m_keycode)
            return false;
        ++m_presses;
        return true;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_root = XCB_NONE;
    xcb_keycode_t m_keycode = XCB_NO_SYMBOL;
    bool m_grabbed = false;
    int m_presses = 0;
};

} // namespace

// The global hot keys against the X server: grabbed on the root window, a synthesized press
// reaches the bound action; released keys and other combinations do nothing.
class TestDesktopShortcuts : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        if (QByteArray(QTest::currentTestFunction()) == "withoutX11NothingIsRegistered")
            return;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X11 display");
        if (QStandardPaths::findExecutable("xdotool").isEmpty())
            QSKIP("needs xdotool");
    }

    // Without an X11 display (the offscreen or a Wayland platform) the keys are unavailable:
    // both flags stay false and nothing runs.
    void withoutX11NothingIsRegistered()
    {
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QSKIP("runs without X11 (the _nox11 variant of this test)");
        DesktopShortcuts keys;
        keys.registerKeys([] {}, [] {});
        QVERIFY(!keys.returnRegistered());
        QVERIFY(!keys.endRegistered());
        QVERIFY(keys.ids().isEmpty());
    }

    void pressesReachTheirActions()
    {
        DesktopShortcuts keys;
        int returns = 0, ends = 0;
        keys.registerKeys([&] { ++returns; }, [&] { ++ends; });
        QVERIFY(keys.returnRegistered());
        QVERIFY(keys.endRegistered());
        QVERIFY(press("ctrl+alt+super+o"));
        QTRY_COMPARE(returns, 1);
        QVERIFY(press("ctrl+alt+super+e"));
        QTRY_COMPARE(ends, 1);
        // Num Lock on does not stop the keys.
        QVERIFY(press("Num_Lock"));
        QVERIFY(press("ctrl+alt+super+o"));
        QTRY_COMPARE(returns, 2);
        QVERIFY(press("Num_Lock"));
        // Without Super it is not the hot key.
        FenceKey fence;
        QVERIFY(fence.grabbed());
        QVERIFY(press("ctrl+alt+o"));
        QVERIFY(fence.pass());
        QCOMPARE(returns, 2);
        QCOMPARE(ends, 1);
    }

    void registrationRules()
    {
        DesktopShortcuts first;
        int returns = 0, ends = 0;
        first.registerKeys([&] { ++returns; });
        QVERIFY(first.returnRegistered());
        QVERIFY(!first.endRegistered());
        const auto ids = first.ids();
        QCOMPARE(ids.size(), 1);
        FenceKey fence;
        QVERIFY(fence.grabbed());
        // Without the end key, E is not handled.
        QVERIFY(press("ctrl+alt+super+e"));
        QVERIFY(fence.pass());
        QCOMPARE(returns, 0);
        QCOMPARE(ends, 0);
        // A second registration continues the ids and keeps at most two keys.
        first.registerKeys([&] { ++returns; }, [&] { ++ends; });
        QCOMPARE(first.ids().size(), 2);
        QVERIFY(first.ids().first() > ids.first());
        // While one instance holds the keys, another gets nothing.
        DesktopShortcuts second;
        second.registerKeys([] {}, [] {});
        QVERIFY(!second.returnRegistered());
        QVERIFY(!second.endRegistered());
        // An id left from an earlier registration is not handled.
        QVERIFY(!DesktopShortcuts::trigger(ids.first()));
        first.unregister();
        QVERIFY(!first.returnRegistered());
        QVERIFY(press("ctrl+alt+super+o"));
        QVERIFY(fence.pass());
        QCOMPARE(returns, 0);
        // Once released, the keys can be taken by the other instance.
        second.registerKeys([&] { ++returns; });
        QVERIFY(second.returnRegistered());
        QVERIFY(press("ctrl+alt+super+o"));
        QTRY_COMPARE(returns, 1);
    }

    void keyHeldElsewhere()
    {
        // Another client holding Ctrl+Alt+Super+O: only E is obtained, and E still works.
        QProcess holder;
        holder.start(testPython(),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys\n"
                                     "try:\n"
                                     "  from Xlib import X, XK, display\n"
                                     "except ImportError:\n"
                                     "  print('skip', flush=True); sys.exit(0)\n"
                                     "d = display.Display(); r = d.screen().root\n"
                                     "k = d.keysym_to_keycode(XK.string_to_keysym('o'))\n"
                                     "for m in (0, X.LockMask, X.Mod2Mask, X.LockMask | X.Mod2Mask):\n"
                                     "  r.grab_key(k, X.ControlMask | X.Mod1Mask | X.Mod4Mask | m, 1, X.GrabModeAsync, X.GrabModeAsync)\n"
                                     "d.sync(); print('held', flush=True); sys.stdin.read()\n")});
        QVERIFY(holder.waitForReadyRead(pm::test::waitLimitMs));
        const QByteArray line = holder.readLine().trimmed();
        if (line == "skip") {
            holder.waitForFinished();
            QSKIP("needs python3-xlib (scripts/deps/test.apt) for Debian's python3");
        }
        QCOMPARE(line, QByteArray("held"));
        DesktopShortcuts keys;
        int ends = 0;
        keys.registerKeys([] {}, [&] { ++ends; });
        QVERIFY(!keys.returnRegistered());
        QVERIFY(keys.endRegistered());
        QVERIFY(press("ctrl+alt+super+e"));
        QTRY_COMPARE(ends, 1);
        holder.closeWriteChannel();
        holder.waitForFinished(pm::test::waitLimitMs);
    }
};

QTEST_MAIN(TestDesktopShortcuts)
#include "tst_desktopshortcuts.moc"
