#include "desktop/DesktopShortcuts.h"
#include "support/TestPython.h"

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace pm::desktop;

namespace {

// Presses a key combination through XTest, as a rider's keyboard would.
bool press(const QString &keys)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    return p.waitForFinished(pm::test::waitLimitMs) && p.exitCode() == 0;
}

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
        QVERIFY(press("ctrl+alt+o"));
        QTest::qWait(200);
        QCOMPARE(returns, 2);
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
        // Without the end key, E is not handled.
        QVERIFY(press("ctrl+alt+super+e"));
        QTest::qWait(200);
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
        QTest::qWait(200);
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
