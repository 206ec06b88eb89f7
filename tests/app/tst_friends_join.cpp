// A scheduled ride joined from the Friends sheet of the application window, against the stand-in
// game server on 127.0.0.1, by a signed-in rider whose demo ride runs: the ride's "End current
// ride…" ends it and brings back the Friends list, and the first "Join & start demo" on the same
// ride starts the joined ride; leaving the sheet while the join is under way starts nothing.

#include "AppTeardown.h"
#include "InProcessApp.h"
#include "app/Clock.h"
#include "app/RideApp.h"
#include "library/Sheet.h"
#include "online/OnlineAccess.h"
#include "social/FakeGameServer.h"
#include "social/Multiplayer.h"
#include "socialui/FriendsPane.h"
#include "support/QuickItems.h"
#include "support/TestSupport.h"
#include "ui/Fonts.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::app;
using pm::Sheet;

class TestFriendsJoin : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    pm::test::FakeGameServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    std::unique_ptr<RideApp> app;
    QStringList warnings;
    ulong stamp = 0;

    QQuickWindow *window() const { return app->window(); }
    Game &game() const { return app->game(); }
    pm::Multiplayer &online() const { return game().online(); }
    QQuickItem *item(const QString &name) const { return pm::test::findItem(window()->contentItem(), name, true); }
    void click(const QString &name) { QVERIFY2(pm::test::clickNamed(window(), name), qPrintable(name)); }
    // Waits until `name` shows and takes presses (the pages' buttons are off while the social
    // data are fetched), then clicks it.
    void press(const QString &name)
    {
        QQuickItem *control = nullptr;
        QVERIFY2(pm::test::waitFor([&] { return (control = item(name)) && control->isEnabled(); }), qPrintable(name));
        pm::test::clickItem(window(), control);
    }
    // A left click on the middle of `control` delivered to the window as it is made, with no turn
    // of the event loop after it: what the click does has been done when this returns, and no
    // network answer has been read meanwhile.
    void clickAtOnce(QQuickItem *control)
    {
        const QPointF at = pm::test::scenePoint(control);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, window()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            event.setTimestamp(stamp += 1000);
            QCoreApplication::sendEvent(window(), &event);
        }
    }
    // "End ride" in the alert, and then what its press set going, in the order the application's
    // event loop takes it when the rider meets the fault: the step the press queued, then the
    // deletion of the screens that step let go of, before any timer that step started has fired.
    void endRide()
    {
        QQuickItem *end = nullptr;
        QVERIFY(pm::test::waitFor([&] { return (end = item("confirmEndRide")) && end->isEnabled(); }));
        QVERIFY(pm::test::waitForPopupOpened(end));
        QVERIFY(pm::test::waitForLayout(window()));
        clickAtOnce(end);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The stream of a ride in the scheduled ride's room has been asked for.
    bool streamOpened() const
    {
        for (const QJsonObject &o : server.logged())
            if (o.value("method").toString() == "WS" && o.value("query").toString().contains("room=RVEAB&"))
                return true;
        return false;
    }

private slots:
    void initTestCase()
    {
        PM_START_FAKE_GAME_SERVER(server);
        QVERIFY(folder.isValid());
        pm::ui::Fonts::load();
        app = pm::app::test::launchApp(clock, folder.filePath("library"), warnings, this);
        QVERIFY(app);

        online().account().setAddress(server.base());
        online().account().join(pm::OnlineAccess::login, QStringLiteral("crew_join"), QStringLiteral("password1"), QString());
        QTRY_VERIFY(online().account().signedIn());
        QVERIFY(!online().account().guest());
    }
    void cleanup()
    {
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
        if (!game().preview()) {
            game().finishRide();
            game().newRide();
        }
        game().sheets().closePanel();
        QTRY_VERIFY(!online().socialBusy());
    }
    void cleanupTestCase()
    {
        pm::app::test::destroyApp(app, __FILE__, __LINE__);
        server.stop();
    }

    // Ride menu › Friends › "Alpine hour" (the rider's own ride, ten minutes ahead) › "End current
    // ride…" › "End ride": the demo ride ends and the Friends list is back. "Alpine hour" again ›
    // "Join & start demo": the first press starts the ride in the ride's world and room, unless
    // the rider leaves the Friends sheet (closes the card, or turns to Ride setup) while the join
    // is under way: then the answer starts nothing.
    void joinAfterEndingARide_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::newRow("stays on the sheet") << QString();
        QTest::newRow("closes the card") << QStringLiteral("closeButton");
        QTest::newRow("turns to Ride setup") << QStringLiteral("section%1").arg(int(Sheet::Setup));
    }
    void joinAfterEndingARide()
    {
        QFETCH(QString, leave);
        game().setSource(pm::RideInput::demo);
        game().startRide();
        QVERIFY(!game().preview());

        click("rideMenuButton");
        click(QStringLiteral("section%1").arg(int(Sheet::Friends)));
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Friends));
        press("ride Ride-8");
        press("endCurrentRide");
        QTRY_VERIFY(!online().socialBusy()); // the sheet's lists are in
        endRide();
        QVERIFY(game().preview());
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Friends));
        QVERIFY(!online().stream().riding());

        press("ride Ride-8");
        QQuickItem *join = nullptr;
        QVERIFY(pm::test::waitFor([&] { return (join = item("joinButton")) && join->isEnabled(); }));
        QCOMPARE(join->property("text").toString(), QStringLiteral("Join & start demo"));
        QQuickItem *away = leave.isEmpty() ? nullptr : item(leave);
        QVERIFY(leave.isEmpty() || away);
        QVERIFY(pm::test::waitForLayout(window()));
        const qsizetype sent = server.logged("/v1/join").size();
        clickAtOnce(join);
        QVERIFY(online().socialBusy()); // the request is under way
        if (away) {
            clickAtOnce(away);
            QVERIFY(game().sheets().panel() != std::optional<Sheet>(Sheet::Friends));
        }
        QTRY_VERIFY(!online().socialBusy()); // answered
        QCOMPARE(server.logged("/v1/join").size(), sent + 1);
        QCOMPARE(server.logged("/v1/join").last().value("body").toString(), QStringLiteral(R"({"id":"Ride-8"})"));
        if (away) {
            QVERIFY(game().preview());
            QVERIFY(!online().stream().riding());
            return;
        }
        QVERIFY(!game().preview());
        QCOMPARE(game().ride().world.rawValue(), QStringLiteral("alpine"));
        QVERIFY(online().stream().riding());
        QVERIFY(!game().sheets().panel());
        QTRY_VERIFY(streamOpened());
    }
};

QTEST_MAIN(TestFriendsJoin)
#include "tst_friends_join.moc"
