// The online screens in the application window against the fake game server on 127.0.0.1, used
// as a rider would: the setup panel's online button opens the "Ride online" pane, a guest joins,
// a demo ride starts online and the HUD carries the group card. With PM_SCREENSHOT_DIR set, the
// setup panel and the HUD are saved there.

#include "AppTeardown.h"
#include "InProcessApp.h"
#include "GameRig.h"
#include "app/RideApp.h"
#include "hud/HudModel.h"
#include "library/Sheet.h"
#include "online/OnlineAccess.h"
#include "social/FakeGameServer.h"
#include "social/Multiplayer.h"
#include "support/QuickItems.h"
#include "support/TestSupport.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QColor>
#include <QCoreApplication>
#include <QMap>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <cmath>

using namespace pm::app;
using pm::Sheet;

class TestOnlineApp : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    pm::test::FakeGameServer server;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(1000.0);
    std::unique_ptr<RideApp> app;
    QStringList warnings;
    // A second rider in another session, riding in the same room.
    QTemporaryDir otherFolder;
    std::unique_ptr<pm::app::test::GameRig> other;

    QQuickWindow *window() const { return app->window(); }
    Game &game() const { return app->game(); }
    QQuickItem *item(const QString &name) const { return pm::test::findItem(window()->contentItem(), name, true); }
    // The visible item called `name` that the test needs: without one the test fails naming it
    // (StandIns).
    QQuickItem *need(const QString &name) const { return pm::test::needItem(window()->contentItem(), name, true); }
    QString text(const QString &name) const { return pm::test::itemText(window(), name); }
    void click(const QString &name) { QVERIFY2(pm::test::clickNamed(window(), name), qPrintable(name)); }
    void type(const QString &name, const QString &typed)
    {
        click(name);
        QTest::keySequence(window(), QKeySequence::SelectAll);
        QTest::keyClick(window(), Qt::Key_Backspace);
        for (const QChar c : typed)
            QTest::keyClick(window(), c.toLatin1());
    }
    void shot(const QString &name) { QVERIFY(pm::test::screenshot(window(), name, 200)); }
    // The text of the one tooltip the window's items share, while it shows.
    QString toolTipShown() const
    {
        const auto *tip = app->engine()->property("_q_QQuickToolTip").value<QObject *>();
        return tip && tip->property("visible").toBool() ? tip->property("text").toString() : QString();
    }
    // The online state that sheetsKeepInsideTheCard is in (its rows share it), and the status
    // line it reads.
    QString m_state;
    QString m_status;
    // Back to the preview in the public room.
    void leaveStatus()
    {
        if (!game().preview()) {
            game().finishRide();
            game().newRide();
            QTRY_VERIFY(game().preview());
        }
        game().sheets().closePanel();
        game().online().lobby().setRoom(QString());
        m_state.clear();
    }
    // A typed room in the lobby, a ride in a private room, or a ride whose stream waits to
    // reconnect (the server holds the upgrade; after 7 s of silence the stream gives up on it).
    void enterStatus(const QString &state)
    {
        if (state == m_state)
            return;
        leaveStatus();
        QVERIFY(game().online().account().signedIn());
        game().online().lobby().setParticipate(true);
        if (state == u"typed room") {
            game().online().lobby().setRoom(QStringLiteral("WWWWWWWWWWWWWWWW"));
            m_status = QStringLiteral("Room WWWWWWWWWWWWWWWW");
        } else {
            const bool reconnecting = state == u"reconnecting";
            game().online().lobby().setRoom(reconnecting ? QStringLiteral("HOLD") : QStringLiteral("RVEABCDEFGHJK234"));
            game().setSource(pm::RideInput::demo);
            game().startRide();
            QVERIFY(!game().preview());
            QVERIFY(game().online().stream().riding());
            const pm::RideStream &stream = game().online().stream();
            // Ride time goes on until the room answers, or until the stream waits to reconnect.
            QVERIFY(pm::test::waitFor([&] {
                run(0.1);
                return reconnecting ? stream.reconnecting() : bool(stream.state());
            }));
            m_status = reconnecting ? QString::fromUtf8("Reconnecting…") : QStringLiteral("Room RVEABCDEFGHJK234");
        }
        QCOMPARE(game().online().statusLine(), m_status);
        m_state = state;
    }
    // Ride time on the session clock, 1/60 s a tick, with the network answers in between.
    void run(double seconds)
    {
        const int ticks = int(std::ceil(seconds * 60 - 1e-9));
        for (int i = 0; i < ticks; ++i) {
            clock->advance(1.0 / 60);
            game().tick();
            if (other) {
                other->clock->advance(1.0 / 60);
                other->game->tick();
            }
            QCoreApplication::processEvents();
        }
    }

private slots:
    void initTestCase()
    {
        PM_START_FAKE_GAME_SERVER(server);
        QVERIFY(folder.isValid());

        pm::ui::Fonts::load();
        app = pm::app::test::launchApp(clock, folder.filePath("library"), warnings, this);
        QVERIFY(app);
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase()
    {
        leaveStatus();
        pm::app::test::destroyApp(app, __FILE__, __LINE__);
        server.stop();
    }

    // The top row's button shows the session's status and opens the "Ride online" pane; the
    // Friends button and the career chip carry their slots.
    void onlineButtonOpensThePane()
    {
        if (!game().sheets().panel())
            click("rideMenuButton");
        QTRY_VERIFY(item("onlineButton"));
        QCOMPARE(text("onlineStatus"), game().online().statusLine());
        QVERIFY(item("rankShield"));
        QVERIFY(need("rankShield")->width() > 20); // the career chip gives the emblem its size
        click("onlineButton");
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Online));
        QTRY_VERIFY(item("serverField"));
        QVERIFY(item("tab Guest"));
        shot("app-online-pane-signed-out.png");
    }

    // A guest joins on the fake server; the pane turns to the account, rankings and "Ride online".
    void guestJoins()
    {
        type("serverField", server.base());
        QCOMPARE(game().online().account().address(), server.base());
        click("signInButton");
        QTRY_VERIFY(game().online().account().signedIn());
        QVERIFY(game().online().account().guest());
        QTRY_VERIFY(item("leaveButton"));
        QVERIFY(game().online().lobby().participate());
        QTRY_VERIFY(item("rankingsCard"));
        QTRY_COMPARE(text("onlineStatus"), game().online().statusLine());
        shot("app-setup-online-button.png");
    }

    // A demo ride starts online in a generated private room: the stream opens and the HUD shows
    // the group card and the name tag of the other rider in the room, a few metres ahead; the
    // "Ride online" pane shows "Scheduled ride · Invite only" in place of the room code.
    void onlineRideShowsTheCard()
    {
        const QString room = QStringLiteral("RVEABCDEFGHJK234");
        game().online().lobby().setRoom(room);
        QVERIFY(game().online().lobby().canRideOnline());
        other = std::make_unique<pm::app::test::GameRig>(
            [this](GameServices &services) { services.libraryFolder = otherFolder.path(); });
        pm::Multiplayer &second = other->game->online();
        second.account().setAddress(server.base());
        second.account().join(pm::OnlineAccess::guest, QString(), QString(), QString());
        QTRY_VERIFY(second.account().signedIn());
        second.lobby().setRoom(room);
        other->game->setSource(pm::RideInput::demo);
        other->game->startRide();
        QVERIFY(second.stream().riding());
        game().sheets().openPanel(Sheet::Setup);
        QTRY_VERIFY(item("startButton"));
        click("source Demo");
        click("mode Free ride");
        click("startButton");
        QVERIFY(!game().preview());
        QVERIFY(game().online().stream().riding());
        for (int i = 0; i < 600 && !game().online().stream().state(); ++i)
            run(0.1);
        QVERIFY(game().online().stream().state());
        QTRY_VERIFY(item("onlineCard"));
        QVERIFY(!text("hudTitle").isEmpty());
        QVERIFY(item("hudCount"));

        // The other rider 12 m ahead: its tag is drawn over the scene with its name.
        const QString otherID = second.account().identity()->id;
        pm::Ride &ahead = other->game->mutableRide();
        ahead.distance = game().ride().distance + 12;
        QQuickItem *tag = nullptr;
        for (int i = 0; i < 100 && !(tag = item("riderTag " + otherID)); ++i)
            run(0.1);
        QVERIFY(tag);
        QCOMPARE(pm::test::needItem(tag, "riderTagName")->property("text").toString(),
                 second.account().identity()->token.mid(4));
        const QRectF chip = tag->mapRectToScene(QRectF(QPointF(0, 0), tag->size()));
        QVERIFY2(QRectF(QPointF(0, 0), window()->size()).contains(chip), qPrintable(QDebug::toString(chip)));
        // Centred on the point the scene gave for the rider's head, on the HUD's canvas.
        const QList<pm::hud::RiderTag> &tags = game().hud()->riderTags()->tags();
        const auto held = std::find_if(tags.begin(), tags.end(), [&](const pm::hud::RiderTag &t) { return t.id == otherID; });
        QVERIFY(held != tags.end());
        QCOMPARE(tag->x() + tag->width() / 2, held->point.x());
        QCOMPARE(tag->y() + tag->height() / 2, held->point.y());
        shot("app-hud-online-card.png");

        game().sheets().openPanel(Sheet::Online);
        QTRY_VERIFY(item("inviteOnlyText"));
        QCOMPARE(text("inviteOnlyText"), QString::fromUtf8("Scheduled ride \u00b7 Invite only"));
        QVERIFY(!item("roomField"));
        QVERIFY(!item("roomCaption"));
        shot("app-online-pane-invite-only.png");
        game().sheets().closePanel();

        game().finishRide();
        QTRY_VERIFY(!item("onlineCard"));
        QVERIFY(!item("riderTag " + otherID));
        other->game->finishRide();
        other.reset();
        game().online().lobby().setRoom(QString());
    }

    // An account signs in on the Friends screen and joins a friend's ride: the session's join
    // starts the ride in the friend's world.
    void friendsJoinStartsTheRide()
    {
        game().newRide();
        QTRY_VERIFY(game().preview());
        game().online().signOut();
        game().sheets().openPanel(Sheet::Friends);
        QTRY_VERIFY(item("friendsServerField"));
        // Signed out, "Multiplayer" beside the server caption turns to the "Ride online" screen.
        click("friendsMultiplayer");
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Online));
        QTRY_VERIFY(item("serverField"));
        game().sheets().openPanel(Sheet::Friends);
        QTRY_VERIFY(item("friendsServerField"));
        type("friendsServerField", server.base());
        type("usernameField", QStringLiteral("crew_7"));
        type("passwordField", QStringLiteral("password1"));
        click("signInButton");
        QTRY_VERIFY(game().online().account().signedIn());
        QTRY_VERIFY(item("join ana_1"));
        click("join ana_1");
        QTRY_VERIFY(item("joinButton"));
        click("joinButton");
        QTRY_VERIFY(!game().preview());
        QCOMPARE(game().ride().world.rawValue(), QStringLiteral("dunes"));
        QVERIFY(!game().sheets().panel());
    }

    // While that ride runs, the friend's detail page offers "End current ride…": ending it
    // finishes the ride and comes back to the preview with the Friends sheet in front, opened
    // afresh on the overview.
    void endRideFromTheDetailPage()
    {
        QVERIFY(!game().preview());
        game().sheets().openPanel(Sheet::Friends);
        QTRY_VERIFY(item("join ana_1"));
        click("join ana_1");
        QTRY_VERIFY(item("endCurrentRide"));
        QVERIFY(item("finishFirst"));
        QVERIFY(!item("joinButton")); // none shown
        click("endCurrentRide");
        QQuickItem *end = nullptr;
        QTRY_VERIFY((end = pm::test::findItem(window()->contentItem(), "confirmEndRide", true)));
        pm::test::clickItem(window(), end);
        QTRY_VERIFY(game().preview());
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Friends));
        QVERIFY(!game().online().stream().riding());
        // The sheet comes back afresh, on the overview.
        QTRY_VERIFY(item("join ana_1"));
    }

    // An account that rides online and has a friend request waiting: the Friends section of the
    // setup panel carries the amber dot.
    void friendsBadgeShowsTheDot()
    {
        game().online().lobby().setParticipate(true);
        game().sheets().openPanel(Sheet::Setup);
        QQuickItem *dot = nullptr;
        QTRY_VERIFY((dot = item("friendsDot")) && dot->isVisible());
        QCOMPARE(dot->property("color").value<QColor>().name(), QColor::fromRgbF(1, 0.79f, 0.3f).name());
        shot("app-friends-badge.png");
    }

    // The pointer resting on the dot shows what it stands for: the amber dot "Pending requests
    // or invitations"; once the friend request is accepted and the ride invitation declined,
    // Ana's live ride leaves the mint dot, "A ride is available".
    void friendsDotsShowTheirTooltips()
    {
        const auto tipOver = [&](const QColor &colour, const QString &tip, const QString &file) {
            game().sheets().openPanel(Sheet::Setup);
            QQuickItem *dot = nullptr;
            QTRY_VERIFY((dot = item("friendsDot")) && dot->isVisible());
            QTRY_COMPARE(dot->property("color").value<QColor>().name(), colour.name()); // the dot for these data
            QVERIFY(pm::test::waitForLayout(window()));
            // The pointer comes from the middle of the window and rests on the dot.
            QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 2));
            QTest::mouseMove(window(), pm::test::scenePoint(dot));
            QTRY_COMPARE(toolTipShown(), tip);
            shot(file);
            QTest::mouseMove(window(), QPoint(window()->width() / 2, window()->height() / 2));
            QTRY_COMPARE(toolTipShown(), QString());
        };
        tipOver(QColor::fromRgbF(1, 0.79f, 0.3f), QStringLiteral("Pending requests or invitations"), "app-friends-dot-amber.png");
        if (QTest::currentTestFailed())
            return;

        // The request accepted and the invitation declined, through the session with every
        // sheet closed: one social call runs at a time, and one asked for while another runs
        // (a sheet's own refresh) is dropped.
        game().sheets().closePanel();
        pm::Multiplayer &online = game().online();
        QTRY_VERIFY(!online.socialBusy());
        std::optional<bool> accepted;
        online.acceptFriend(QStringLiteral("kai_2"), [&](bool ok) { accepted = ok; });
        QTRY_VERIFY(accepted);
        QVERIFY(*accepted);
        QVERIFY(online.social());
        const QList<pm::ScheduledRide> rides = online.social()->rides;
        const auto invitation = std::find_if(rides.begin(), rides.end(), [](const pm::ScheduledRide &r) { return r.id == u"Ride-7"; });
        QVERIFY(invitation != rides.end());
        std::optional<bool> declined;
        online.respondToRide(*invitation, false, [&](bool ok) { declined = ok; });
        QTRY_VERIFY(declined);
        QVERIFY(*declined); // answered once the lists were loaded again
        tipOver(pm::ui::Palette::mint(), QStringLiteral("A ride is available"), "app-friends-dot-mint.png");
        game().sheets().closePanel();
    }

    // Every sheet of the setup card with the longest status lines on the top row's online
    // button: a typed code of 16 wide letters in the lobby, a scheduled ride's private room (16
    // characters by format) while that ride runs, and "Reconnecting…" while the ride stream waits
    // to come back. The button keeps to its place in the top row and holds its whole content;
    // everything the card draws lies inside the card.
    void sheetsKeepInsideTheCard_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<Sheet>("sheet");
        // An item the sheet shows once its content is loaded; a sheet in a slot without one here
        // is loaded once its slot has made its item.
        QTest::addColumn<QString>("shown");
        const QMap<Sheet, QString> shown{
            {Sheet::Setup, "rideColumn"},     {Sheet::Devices, "devicesTitle"},    {Sheet::Workouts, "powerEditor"},
            {Sheet::Riders, "newRider"},      {Sheet::Friends, "join ana_1"},      {Sheet::History, "historySummary"},
            {Sheet::Coach, "enableSwitch"},   {Sheet::Speed, "speedDefaults"},     {Sheet::Worlds, "realLifeButton"},
            {Sheet::Online, "rankingsCard"},  {Sheet::RealLife, "importButton"}};
        for (const char *state : {"typed room", "private room ride", "reconnecting"})
            for (Sheet sheet : pm::allSheets())
                if (sheet != Sheet::Career) // shown by the career panel, not the card
                    QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(state, pm::sheetTitle(sheet))))
                        << state << sheet << shown.value(sheet);
    }
    void sheetsKeepInsideTheCard()
    {
        QFETCH(QString, state);
        QFETCH(Sheet, sheet);
        QFETCH(QString, shown);
        enterStatus(state);
        if (QTest::currentTestFailed())
            return;
        game().sheets().openPanel(sheet);
        if (!shown.isEmpty()) {
            QTRY_VERIFY(item(shown));
        } else {
            QVERIFY2(pm::sheetRow(sheet)->slot, "a sheet outside a slot names an item it shows");
            QTRY_VERIFY(item("screenSlot") && item("screenSlot")->property("item").value<QQuickItem *>());
        }
        QTRY_COMPARE(text("onlineStatus"), m_status);
        QQuickItem *card = item("setupPanel");
        QVERIFY(card);
        QVERIFY(QQuickTest::qWaitForPolish(window(), pm::test::waitLimitMs)); // the layouts have placed everything
        if (sheet == Sheet::Setup || sheet == Sheet::Online)
            shot(QStringLiteral("app-card-%1-%2.png").arg(state, pm::sheetTitle(sheet)).replace(u' ', u'-').toLower());
        const QRectF cardRect = card->mapRectToScene(QRectF(QPointF(0, 0), card->size()));
        const QRectF drawn = pm::test::drawnRect(card);
        QVERIFY2(cardRect.adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn),
                 qPrintable(QDebug::toString(drawn) + " beyond " + QDebug::toString(cardRect)));
        // The button holds its content, between the bike chip and the career chip.
        QQuickItem *button = item("onlineButton");
        const QRectF own = button->mapRectToScene(QRectF(QPointF(0, 0), button->size()));
        const QRectF content = pm::test::drawnRect(button);
        QVERIFY2(own.adjusted(-0.5, -0.5, 0.5, 0.5).contains(content),
                 qPrintable(QDebug::toString(content) + " beyond " + QDebug::toString(own)));
        QVERIFY(own.left() >= pm::test::drawnRect(item("bikeChip")).right());
        QVERIFY(own.right() <= pm::test::drawnRect(item("careerChip")).left());
        // A line that fits is shown whole.
        if (state == u"reconnecting")
            QVERIFY(!need("onlineStatus")->property("truncated").toBool());
    }
};

QTEST_MAIN(TestOnlineApp)
#include "tst_online_app.moc"
