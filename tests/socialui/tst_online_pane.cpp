/*
 * Drives the pane for joining online play through its QML items and compares the result with the
 * online objects and with the requests logged by a local server. The tests form one session and
 * depend on their order: the server address is typed while signed out, a guest joins and leaves,
 * then an account signs in and stays signed in for the rankings tests. Replies arrive through the
 * event loop, so steps that depend on them wait with the QTRY macros. The queries in the server's
 * log show which world the pane asked for.
 */
#include "online/OnlineSession.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"
#include "socialui/RoutePreview.h"
#include "social/FakeGameServer.h"
#include "social/Multiplayer.h"
#include "socialui/SocialUiTexts.h"
#include "support/QuickHarness.h"
#include "support/QuickItems.h"
#include "support/RowSignals.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_SocialUiPlugin)

using namespace pm;

// The "Ride online" pane against the stand-in game server: the signed-out layout, joining as a
// guest, the room field and footer, and an account's rankings and statistics.
class TestOnlinePane : public QObject
{
    Q_OBJECT

    test::FakeGameServer m_server;
    // Declared before m_quick and so destroyed after it, since the window holds a plain pointer to
    // this object.
    std::unique_ptr<Multiplayer> m_online;
    test::QuickHarness m_quick;

    // QVERIFY returns from the function it stands in, so a failed screenshot marks the test as
    // failed while the calling test runs on.
    void shot(const QString &name) { QVERIFY(test::screenshot(m_quick.window.get(), name + ".png", 200)); }
    // The queries of the requests to `path`, oldest first.
    QStringList queries(const QString &path) const
    {
        // A request without a query adds an empty string instead of being skipped, so the list has
        // one entry per request.
        QStringList out;
        for (const QJsonObject &o : m_server.logged(path))
            out << o.value("query").toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        // The server has to run before the first test, which types its address into the pane.
        PM_START_FAKE_GAME_SERVER(m_server);
        m_online = std::make_unique<Multiplayer>([] { return 0.0; }, makeOnlineSession());
        // world is a var because the tests put two kinds of value in it: a name such as "fjord"
        // and a RideWorld holding a route.
        const QByteArray source = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi
Window {
    id: window
    required property QtObject online
    property var world: "alpine"
    width: 820; height: 405; color: Ui.Palette.background
    OnlinePane { x: 20; y: 20; width: 780; height: 365; online: window.online; world: window.world }
}
)";
        QVERIFY(m_quick.open(source, {{"online", QVariant::fromValue(m_online.get())}}));
    }

    void cleanupTestCase()
    {
        // The window goes first, so no pane is left to react while the server stops.
        m_quick.window.reset();
        m_server.stop();
    }

    void signedOut()
    {
        QVERIFY(m_quick.shown("tab Guest"));
        QCOMPARE(m_quick.text("signInButton"), QString("Join as guest"));
        // There is nothing to go back to until another address has been typed, so the button
        // starts disabled.
        QVERIFY(!m_quick.item("useDefault")->isEnabled());
        shot("online-pane-signed-out");
        // The address stays in the pane for guestJoinsAndSetsRoom, which joins without typing one.
        m_quick.type("serverField", m_server.base());
        QVERIFY(m_quick.item("useDefault")->isEnabled());
    }

    void guestJoinsAndSetsRoom()
    {
        m_quick.click("signInButton");
        // Waits for the account first and then for the pane, which follows it.
        QTRY_VERIFY(m_online->account().signedIn());
        QTRY_VERIFY(m_quick.shown("leaveButton"));
        QCOMPARE(m_quick.text("accountLine"), QString("Guest"));
        QCOMPARE(m_quick.text("leaveButton"), QString("Leave"));
        QCOMPARE(m_quick.text("paneFooter"), socialuitext::bandNote);
        m_quick.type("roomField", "abc");
        // The room is put in capitals both in the lobby and in the field: "abc" becomes "ABC".
        QCOMPARE(m_online->lobby().room(), QString("ABC"));
        QCOMPARE(m_quick.text("roomField"), QString("ABC"));
        m_quick.click("rideOnline");
        QCOMPARE(m_quick.text("paneFooter"), QString("Your next ride will be offline."));
        // The second click turns online riding back on, so later tests do not start with it off.
        m_quick.click("rideOnline");
        m_quick.type("roomField", "");
        m_quick.click("leaveButton");
        // The signed-out layout must be back before the next test clicks its tabs.
        QTRY_VERIFY(m_quick.shown("tab Guest"));
    }

    void accountSeesRankings()
    {
        m_quick.type("serverField", m_server.base());
        m_quick.click("tab Sign in");
        m_quick.type("usernameField", "crew_7");
        m_quick.type("passwordField", "password1");
        m_quick.click("signInButton");
        QTRY_VERIFY(m_quick.shown("rankingsCard"));
        QCOMPARE(m_quick.text("accountLine"), QString("Signed in"));
        QTRY_VERIFY(m_quick.shown("entry 0"));
        QCOMPARE(m_quick.text("boardTitle"), QString("Alpine Divide · 200 m sprint"));
        // Only the shown world's boards were asked for, and the statistics with the same query.
        QVERIFY(!queries("/v1/leaders").isEmpty());
        for (const QString &query : queries("/v1/leaders"))
            QCOMPARE(query, QStringLiteral("world=alpine"));
        QTRY_VERIFY(!queries("/v1/me").isEmpty());
        for (const QString &query : queries("/v1/me"))
            QCOMPARE(query, QStringLiteral("world=alpine"));
        shot("online-pane-signed-in");
        m_quick.click("board My stats");
        QTRY_VERIFY(m_quick.shown("board My stats"));
        // The rankings object and its models are reached through properties, as the test knows
        // them just as QObject and QAbstractItemModel.
        QObject *rankings = m_quick.item("rankingsCard")->property("rankings").value<QObject *>();
        test::RowSignals cells(*rankings->property("cells").value<QAbstractItemModel *>());
        // The captions are read again until they match, since the cells may fill after the board
        // is chosen.
        QTRY_COMPARE(cells.column("caption"),
                 (QVariantList{"DISTANCE", "ASCENT", "RIDES", "WINS", "DISTANCE RANK", "SPRINT RANK"}));
        shot("online-pane-my-stats");
    }

    // A change of world while a refresh runs loads the new world's boards once that refresh has
    // ended; a Real Life route asks for the boards without a world and shows the distance board.
    void rankingsFollowTheWorld()
    {
        // A refresh left over from sign-in must end first, so that the one started below is a new
        // one.
        QTRY_VERIFY(!m_online->account().refreshing());
        QObject *card = m_quick.item("rankingsCard");
        QVERIFY(card);
        m_quick.click("board Sprint");
        QObject *rankings = card->property("rankings").value<QObject *>();
        // The board's rows change one by one as the world and the board change.
        auto *board = rankings->property("rows").value<QAbstractItemModel *>();
        QVERIFY(board);
        test::RowSignals rows(*board);
        // Called by name because the object is held as a plain QObject. The call runs directly, so
        // refreshing() can be checked on the next line.
        QMetaObject::invokeMethod(rankings, "refresh");
        QVERIFY(m_online->account().refreshing());
        // Set while the alpine refresh still runs, which is the case under test.
        m_quick.window->setProperty("world", "fjord");
        // Both conditions are needed: refreshing() alone could be false between the end of the
        // first refresh and the start of the next. last() needs a filled list, which
        // accountSeesRankings leaves behind.
        QTRY_VERIFY(!m_online->account().refreshing() && queries("/v1/leaders").last() == "world=fjord");
        QCOMPARE(queries("/v1/me").last(), QStringLiteral("world=fjord"));
        QTRY_COMPARE(m_quick.text("boardTitle"), QString("Glacier Fjord · 200 m sprint"));

        const auto route = loadGPXTrack(QUrl::fromLocalFile(test::sourcePath("tests/socialui/data/Ridge climb.gpx")), false);
        // Counted before the world changes, so that a larger number proves a new request; the wait
        // cannot then end on the finished fjord refresh.
        const int before = int(queries("/v1/me").size());
        m_quick.window->setProperty("world", QVariant::fromValue(RideWorld::route(route)));
        QTRY_VERIFY(queries("/v1/me").size() > before && !m_online->account().refreshing());
        // A Real Life route: both requests without a query.
        QCOMPARE(queries("/v1/leaders").last(), QString());
        QCOMPARE(queries("/v1/me").last(), QString());
        QTRY_COMPARE(m_quick.text("boardTitle"), QString("All worlds · Total distance"));
        // A route has no sprint board, so its button must be gone altogether and not just hidden.
        QVERIFY(!pm::test::findItem(m_quick.window->contentItem(), "board Sprint"));
        // Without any logged change, the check for "reset" below would prove nothing.
        QVERIFY(!rows.log.isEmpty());
        QVERIFY2(!rows.log.contains("reset"), qPrintable(rows.log.join("; ")));
        // value(0) gives an invalid QVariant on an empty list, so a board without rows fails the
        // comparison instead of reading out of range.
        QCOMPARE(rows.column("rank").value(0), QVariant("1"));
        QCOMPARE(rows.column("name").size(), board->rowCount());
        shot("online-pane-route-rankings");
    }

    void noWarnings()
    {
        // Declared last so that it runs last and covers the QML warnings gathered across the whole
        // session.
        QVERIFY2(m_quick.warnings.isEmpty(), qPrintable(QDebug::toString(m_quick.warnings)));
    }
};

QTEST_MAIN(TestOnlinePane)
#include "tst_online_pane.moc"
