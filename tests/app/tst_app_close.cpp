// The main window's close request quits the real executable, whatever its main thread is doing as
// the request comes: the window manager's close (_NET_CLOSE_WINDOW, as a taskbar sends it; openbox
// sends the window its WM_DELETE_WINDOW) or WM_DELETE_WINDOW sent straight to the window, with no
// time and with the display server's time; before the first frame, with the main thread held,
// idle, and mid-ride with a sheet open. With no later start the app ends and leaves no window;
// with a start that comes right after the close, one window is left, the later start's.
#include "AppHolds.h"
#include "AppProcess.h"

#include <QGuiApplication>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>

#include <optional>

using namespace pm::app::test;

namespace {

enum class State { beforeFirstFrame, held, idle, sheetOpen };

} // namespace

Q_DECLARE_METATYPE(TestDisplay::Close)
Q_DECLARE_METATYPE(State)

class TestAppClose : public QObject
{
    Q_OBJECT

    DesktopHost m_desktop;

private slots:
    void initTestCase()
    {
        PM_START_DESKTOP(m_desktop);
    }

    void closeQuits_data()
    {
        QTest::addColumn<TestDisplay::Close>("how");
        QTest::addColumn<State>("state");
        QTest::addColumn<bool>("laterStart");
        const std::pair<TestDisplay::Close, const char *> ways[] = {
            {TestDisplay::Close::throughWindowManager, "through the window manager"},
            {TestDisplay::Close::straightNoTime, "straight, no time"},
            {TestDisplay::Close::straightServerTime, "straight, server time"},
        };
        const std::pair<State, const char *> states[] = {
            {State::beforeFirstFrame, "before the first frame"},
            {State::held, "main thread held"},
            {State::idle, "idle"},
            {State::sheetOpen, "mid-ride with a sheet open"},
        };
        for (const bool laterStart : {false, true})
            for (const auto &[how, wayName] : ways)
                for (const auto &[state, stateName] : states)
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2%3").arg(wayName, stateName, laterStart ? ", later start" : "")))
                        << how << state << laterStart;
    }
    void closeQuits()
    {
        QFETCH(TestDisplay::Close, how);
        QFETCH(State, state);
        QFETCH(bool, laterStart);
        const bool held = state == State::beforeFirstFrame || state == State::held;
        TestDisplay display;
        QVERIFY(display.ok());
        AppHome home;
        MainThreadHold hold(home);
        QVERIFY(hold.ready());
        AppProcess::Start start;
        start.keepErrors = true;
        if (held)
            hold.addTo(start);
        if (state == State::beforeFirstFrame)
            QVERIFY(hold.holdFromStart());
        AppProcess first(home, {}, start);
        auto letGo = qScopeGuard([&] { hold.letGo(); });
        QVERIFY2(!first.waitForWindow().isEmpty(), "the main window did not show");
        switch (state) {
        case State::beforeFirstFrame:
            QVERIFY2(first.waitForMilestone("test-held"), "the main thread was not held");
            QVERIFY2(first.milestones("first-window-frame") == 0, "the window drew its first frame before the hold");
            break;
        case State::held:
            QVERIFY(first.waitForMilestone("first-scene-frame"));
            QVERIFY2(hold.hold(first), "the main thread was not held");
            break;
        case State::idle:
            QVERIFY(first.waitForMilestone("first-scene-frame"));
            break;
        case State::sheetOpen: {
            QVERIFY(first.waitForMilestone("first-scene-frame"));
            QVERIFY(first.activate());
            // The career sheet; full screen on and off shows that the app has taken the key.
            const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
            QVERIFY(AppProcess::keys({"p", "F11"}));
            QTRY_VERIFY(first.geometry().size() == screen);
            QVERIFY(AppProcess::keys({"F11"}));
            QTRY_VERIFY(first.geometry().size() != screen);
            break;
        }
        }

        QVERIFY2(display.close(first.window(), how), "the close request was not sent");
        std::optional<AppProcess> second;
        if (laterStart) {
            second.emplace(home, QStringList(), AppProcess::Start{.keepErrors = true});
            // A held app has the later start's line before it goes on.
            if (held)
                QVERIFY(pm::test::waitFor([&] {
                    return second->milestones("handover-received") > 0 || second->process().state() == QProcess::NotRunning;
                }));
        }
        letGo.dismiss();
        hold.letGo();
        QCOMPARE(first.waitForExit(), 0);
        if (!laterStart) {
            const auto shown = searchWindows({"--all", "--onlyvisible", "--name", "^pedalmoor$"});
            QVERIFY2(shown && shown->isEmpty(), qPrintable(notOnlyWindow(QString())));
            return;
        }
        QVERIFY2(!second->waitForWindow().isEmpty(), "no window is left after the quit");
        const QString notOnly = notOnlyWindow(second->window());
        QVERIFY2(notOnly.isEmpty(), qPrintable(notOnly));
        second->process().terminate();
        QCOMPARE(second->waitForExit(), 0);
    }
};

QTEST_MAIN(TestAppClose)
#include "tst_app_close.moc"
