// A quick restart of the real executable: the rider quits it (the window manager's close, SIGTERM,
// Ctrl+Q) and starts it again at once. Whatever order the quit and the new start reach the app in,
// its main thread idle or busy, one window is left; a new start waits as long as a busy or quitting
// app is alive, past the time a hand-over may take. A flood of signals quits it once, and a program
// it starts inherits none of its descriptors. Under openbox, with trayer as the panel host.
#include "AppHolds.h"
#include "AppProcess.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRasterWindow>
#include <QScopeGuard>
#include <QTest>

#include <csignal>
#include <optional>
#include <unistd.h>

using namespace pm::app::test;

class TestAppQuickRestart : public QObject
{
    Q_OBJECT

    DesktopHost m_desktop;

private slots:
    void initTestCase()
    {
        PM_START_DESKTOP(m_desktop);
    }

    // The rider quits and starts the app again at once. Whatever order the quit and the new start
    // reach the app in, one window is left: once the app has been asked to quit it takes no start,
    // and the new start waits for it to end and shows its own window. The ways of quitting: the
    // window manager's close (Alt+F4 under openbox), SIGTERM and Ctrl+Q. The app's main thread is
    // idle, or busy as the quit and the start come in (held, as a long frame on a loaded machine
    // holds it; in its quit, its standard error is full, so it stops at its report that it has
    // closed its hand-overs). The new start comes at once, as soon as the quit has reached the
    // app; during the quit (as the app reports that it has closed its hand-overs, or while it is
    // held there); once the app has ended; and, to a busy app, just before the quit. The busy
    // app also takes a SIGTERM that comes as its main thread has just begun to be busy and has
    // not yet waited. A flood of 2,000 SIGTERMs, each sent as soon as the app has taken the one
    // before, quits the app once, whether it comes while the window is being built (the main
    // thread then held at its first turn of the event loop until the flood has been sent), while
    // the app is idle or while it is busy; the new start comes once the app has ended.
    void quickRestart_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("moment");
        for (const char *way : {"close", "SIGTERM", "Ctrl+Q"})
            for (const char *state : {"idle", "busy"})
                for (const char *moment : {"just before the quit", "at once", "during the quit", "after it"})
                    if (state == QLatin1String("busy") || moment != QLatin1String("just before the quit"))
                        QTest::newRow(qPrintable(QStringLiteral("%1, %2, start %3").arg(way, state, moment)))
                            << QString::fromLatin1(way) << QString::fromLatin1(state) << QString::fromLatin1(moment);
        QTest::newRow("SIGTERM as the hold begins, busy, start at once") << QStringLiteral("SIGTERM as the hold begins")
                                                                          << QStringLiteral("busy") << QStringLiteral("at once");
        for (const char *state : {"starting", "idle", "busy"})
            QTest::newRow(qPrintable(QStringLiteral("2,000 SIGTERMs, %1, start after it").arg(state)))
                << QStringLiteral("2,000 SIGTERMs") << QString::fromLatin1(state) << QStringLiteral("after it");
    }
    void quickRestart()
    {
        QFETCH(QString, way);
        QFETCH(QString, state);
        QFETCH(QString, moment);
        const bool starting = state == "starting";
        const bool busy = state == "busy";
        const bool quitHeld = busy && moment == "during the quit";
        const bool mainHeld = busy && !quitHeld;
        const bool signal = way.startsWith("SIGTERM");
        const bool asHoldBegins = way == "SIGTERM as the hold begins";
        const bool flooded = way == "2,000 SIGTERMs";
        AppHome home;
        const QString lock = home.data() + "/.pedalmoor.lock";
        ErrorPipe errors;
        MainThreadHold hold(home);
        QVERIFY(errors.ready() && hold.ready());
        AppProcess::Start start;
        start.keepErrors = true;
        if (quitHeld)
            start.inChild = errors.inChild();
        if (mainHeld || starting)
            hold.addTo(start);
        if (starting)
            QVERIFY(hold.holdFromStart());
        AppProcess first(home, {}, start);
        // The window manager activates this window once it has sent the close before.
        QRasterWindow other;
        if (starting) {
            // The signals are taken from here on, as the window is being built; the main thread
            // stops at its first turn of the event loop until the flood has been sent.
            QVERIFY2(first.waitForMilestone("signals"), "the app did not begin to take signals");
        } else {
            QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
            other.setTitle("Another application");
            other.setGeometry(100, 100, 600, 400);
            other.show();
            QVERIFY(pm::test::waitForExposed(&other));
            QVERIFY(first.activate());
            // Its last report of the start, the first frame that shows the scene, is through.
            if (quitHeld) {
                QVERIFY(pm::test::waitFor([&errors] { return errors.text().contains("pedalmoor startup first-scene-frame "); }));
                errors.hold();
            } else {
                QVERIFY(first.waitForMilestone("first-scene-frame"));
            }
        }
        if (mainHeld)
            QVERIFY2(asHoldBegins ? hold.holdWithStop(first) : hold.hold(first), "the main thread was not held");
        auto letGo = qScopeGuard([&] {
            if (quitHeld)
                errors.letGo();
            if (mainHeld || starting)
                hold.letGo();
        });
        // Once the quit has reached the app.
        const auto quit = [&]() -> bool {
            if (way == "close") {
                // The window manager takes its input in order: once it has activated the other
                // window it has sent the close.
                return AppProcess::keys({"alt+F4"}) && xdotool({"windowactivate", "--sync", QString::number(other.winId())});
            }
            if (way == "Ctrl+Q")
                return AppProcess::keys({"ctrl+q"});
            if (!flooded)
                first.process().terminate();
            else if (!flood(first.pid(), SIGTERM, 2000))
                return false;
            // The hold goes on to its wait once the signal has been sent.
            if (asHoldBegins)
                hold.goOn();
            // Held, the app reports the signal that its handler noted.
            return !mainHeld || first.waitForMilestone("test-signalled");
        };

        std::optional<AppProcess> second;
        const auto ended = [&second] { return second->process().state() == QProcess::NotRunning; };
        if (moment == "just before the quit") {
            // The busy app has the new start's line, and has not taken it yet as the quit comes.
            second.emplace(home, QStringList(), AppProcess::Start{.keepErrors = true});
            QVERIFY(pm::test::waitFor([&] { return second->milestones("handover-received") > 0 || ended(); }));
            QVERIFY2(!ended(), "the new start ended while the app was busy");
            QVERIFY2(quit(), "the quit did not reach the app");
        } else {
            QVERIFY2(quit(), "the quit did not reach the app");
            if (moment == "after it") {
                if (mainHeld || starting)
                    hold.letGo();
                QCOMPARE(first.waitForExit(), 0);
            } else if (quitHeld) {
                QVERIFY2(pm::test::waitFor([&first] { return writingTo(first.pid(), STDERR_FILENO); }),
                         "the quit did not reach its report");
            } else if (moment == "during the quit") {
                QVERIFY2(first.waitForMilestone("handovers-closed"), "the quit did not close the hand-overs");
            }
            ReadCounter reads(lock);
            QVERIFY(reads.ready());
            second.emplace(home, QStringList(), AppProcess::Start{.keepErrors = true});
            if (quitHeld) {
                // The new start reads the lock file and reads it again: it waits for the lock and
                // has not handed its command line to the app that is quitting.
                QVERIFY(pm::test::waitFor([&] { return reads.count() >= 2 || ended(); }));
                QVERIFY2(!ended(), "the new start ended while the app was quitting");
                QVERIFY(first.process().state() == QProcess::Running);
            } else if (mainHeld && moment == "at once") {
                // The busy app has the new start's line and keeps it waiting; after the signal its
                // other thread knows of the quit, turns the start away, and the start waits for the
                // lock.
                QVERIFY(pm::test::waitFor([&] {
                    return second->milestones("handover-received") + second->milestones("holder-quitting") > 0 || ended();
                }));
                QVERIFY2(!ended(), "the new start ended while the app was busy");
                QCOMPARE(second->milestones("handover-received"), signal ? 0 : 1);
                QCOMPARE(second->milestones("holder-quitting"), signal ? 1 : 0);
            }
        }
        letGo.dismiss();
        if (quitHeld)
            errors.letGo();
        if (mainHeld || starting)
            hold.letGo();
        QCOMPARE(first.waitForExit(), 0);
        QVERIFY2(!second->waitForWindow().isEmpty(), "no window is left after the quit");
        const QString notOnly = notOnlyWindow(second->window());
        QVERIFY2(notOnly.isEmpty(), qPrintable(notOnly));
        second->process().terminate();
        QCOMPARE(second->waitForExit(), 0);
    }

    // A program the app starts (the coach's process, the desktop's opener of a web page) inherits
    // none of the app's descriptors but its standard streams: each one the app holds once its
    // window shows the scene (the signal channel's ends, the library's lock, the hand-over's
    // socket, and a test hold's FIFO and pipe, armed so that they count too) is closed on exec.
    void childInheritsNothing()
    {
        AppHome home;
        MainThreadHold hold(home);
        QVERIFY(hold.ready());
        AppProcess::Start start;
        start.keepErrors = true;
        hold.addTo(start);
        AppProcess app(home, {}, start);
        QVERIFY(app.waitForMilestone("first-scene-frame"));
        const QStringList inherited = inheritedFrom(app.pid());
        QVERIFY2(inherited.isEmpty(), qPrintable("a child would inherit " + inherited.join(", ")));
        app.process().terminate();
        QCOMPARE(app.waitForExit(), 0);
    }

    // A later start waits as long as the app is alive, past the time a hand-over may take (the
    // start reports when it has passed): while the app's busy main thread has not yet taken its
    // line, the start is taken once the app is free and brings it to the front; while the app is
    // held in a long quit, the start waits for the lock and runs the app once the quit has ended.
    void longWait_data()
    {
        QTest::addColumn<bool>("quitting");
        QTest::newRow("a busy app") << false;
        QTest::newRow("a long quit") << true;
    }
    void longWait()
    {
        QFETCH(bool, quitting);
        AppHome home;
        ErrorPipe errors;
        MainThreadHold hold(home);
        QVERIFY(errors.ready() && hold.ready());
        AppProcess::Start start;
        start.keepErrors = true;
        if (quitting)
            start.inChild = errors.inChild();
        else
            hold.addTo(start);
        AppProcess first(home, {}, start);
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        if (quitting) {
            QVERIFY(pm::test::waitFor([&errors] { return errors.text().contains("pedalmoor startup first-scene-frame "); }));
            errors.hold();
        } else {
            QVERIFY(first.waitForMilestone("first-scene-frame"));
            QVERIFY2(hold.hold(first), "the main thread was not held");
        }
        auto letGo = qScopeGuard([&] {
            if (quitting)
                errors.letGo();
            else
                hold.letGo();
        });
        if (quitting) {
            first.process().terminate();
            QVERIFY2(pm::test::waitFor([&first] { return writingTo(first.pid(), STDERR_FILENO); }),
                     "the quit did not reach its report");
        }

        AppProcess second(home, {}, {.keepErrors = true});
        const auto ended = [&second] { return second.process().state() == QProcess::NotRunning; };
        QVERIFY(pm::test::waitFor([&] { return second.milestones("answer-wait-over") > 0 || ended(); }));
        QVERIFY2(!ended(), "the new start gave up");
        QCOMPARE(first.process().state(), QProcess::Running);
        letGo.dismiss();
        if (quitting) {
            errors.letGo();
            QCOMPARE(first.waitForExit(), 0);
            QVERIFY2(!second.waitForWindow().isEmpty(), "no window is left after the quit");
            const QString notOnly = notOnlyWindow(second.window());
            QVERIFY2(notOnly.isEmpty(), qPrintable(notOnly));
            second.process().terminate();
            QCOMPARE(second.waitForExit(), 0);
        } else {
            hold.letGo();
            QCOMPARE(second.waitForExit(), 0);
            QVERIFY(first.waitForMilestone("reopen-raise"));
            const QString notOnly = notOnlyWindow(first.window());
            QVERIFY2(notOnly.isEmpty(), qPrintable(notOnly));
            first.process().terminate();
            QCOMPARE(first.waitForExit(), 0);
        }
    }
};

QTEST_MAIN(TestAppQuickRestart)
#include "tst_app_quickrestart.moc"
