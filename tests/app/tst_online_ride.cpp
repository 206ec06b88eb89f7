// Online rides of whole ride sessions against the fake game server on 127.0.0.1: two sessions
// riding in one room see each other in their packs, and a server that stalls never holds up the
// ride loop.

#include "GameRig.h"
#include "app/GameOnline.h"
#include "online/OnlineAccess.h"
#include "online/RiderPack.h"
#include "ride/Ride.h"
#include "scene/gl/RideSceneView.h"
#include "social/FakeGameServer.h"
#include "social/Multiplayer.h"
#include "socialui/OnlineHudModel.h"
#include "socialui/OnlineHudRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace pm::app;
using namespace pm::app::test;

namespace {

// One rider of a pair: a ride session on its own clock, with its own library folder and a scene
// view for the pack.
struct PairRider
{
    QTemporaryDir folder;
    GameRig rig{[this](GameServices &services) { services.libraryFolder = folder.path(); }};
    pm::RideSceneView view;

    PairRider() { rig.game->setSceneView(&view); }
    Game &game() const { return *rig.game; }
    pm::Multiplayer &online() const { return rig.game->online(); }
    // The rider as the others in the room know it: the server names a rider after its token.
    QString id() const { return online().account().identity()->id; }
    QString wireName() const { return online().account().identity()->token.mid(4); }
    // One 1/60 s step of the session clock and of the ride loop.
    void step()
    {
        rig.clock->advance(1.0 / 60);
        rig.game->tick();
    }
};

// What one tick carried, as the server logged it.
struct Sent
{
    double distance = 0;
    double speed = 0;
    qint64 watts = 0;
};

} // namespace

class TestOnlineRide : public QObject
{
    Q_OBJECT

    pm::test::FakeGameServer m_server;

    // The ticks the server read in `room`, in the order it read them, with who sent them.
    QList<std::pair<QString, Sent>> ticks(const QString &room) const
    {
        QList<std::pair<QString, Sent>> out;
        for (const QJsonObject &o : m_server.logged()) {
            if (o.value("method").toString() != "WSMSG" || o.value("room").toString() != room)
                continue;
            const QJsonObject data = QJsonDocument::fromJson(o.value("data").toString().toUtf8()).object();
            if (data.value("type").toString() == "tick")
                out.append({o.value("rider").toString(),
                            Sent{data.value("distance").toDouble(), data.value("speed").toDouble(),
                                 qint64(data.value("watts").toDouble())}});
        }
        return out;
    }

    int openings(const QString &room) const
    {
        int n = 0;
        for (const QJsonObject &o : m_server.logged())
            n += o.value("method").toString() == "WS" && o.value("query").toString().contains("room=" + room + "&");
        return n;
    }

    bool joinAsGuest(pm::Multiplayer &online) const
    {
        pm::OnlineAccount &account = online.account();
        account.setAddress(m_server.base());
        account.join(pm::OnlineAccess::guest, QString(), QString(), QString());
        return pm::test::waitFor([&] { return account.signedIn() || !account.connecting(); }) && account.signedIn();
    }

    // What `receiver` should hold of `sender` once every answer has arrived: the server answers
    // each tick with the room as it stood when it read that tick, so the receiver's last tick
    // fixes the sender's last tick before it.
    static std::optional<Sent> relayed(const QList<std::pair<QString, Sent>> &ticks, const QString &receiver,
                                       const QString &sender)
    {
        qsizetype last = -1;
        for (qsizetype i = 0; i < ticks.size(); ++i)
            if (ticks[i].first == receiver)
                last = i;
        for (qsizetype i = last - 1; i >= 0; --i)
            if (ticks[i].first == sender)
                return ticks[i].second;
        return std::nullopt;
    }

private slots:
    void initTestCase()
    {
        PM_START_FAKE_GAME_SERVER(m_server);
    }

    void cleanupTestCase() { m_server.stop(); }

    // Two ride sessions join as guests and ride demo rides in one room: each holds the other in
    // its room, its group card and the pack placed in its scene, with the distance, speed and
    // watts the server relayed.
    void twoSessionsRideTogether()
    {
        PairRider first;
        PairRider second;
        PairRider *const pair[] = {&first, &second};
        for (PairRider *r : pair) {
            QVERIFY(joinAsGuest(r->online()));
            QVERIFY(r->online().account().guest());
            r->online().lobby().setRoom(QStringLiteral("pair"));
            r->game().setSource(pm::RideInput::demo);
        }
        QVERIFY(first.id() != second.id());
        for (PairRider *r : pair) {
            r->game().startRide();
            QVERIFY(!r->game().preview());
            QVERIFY(r->online().stream().riding());
        }
        const auto seesOther = [](const PairRider &me, const PairRider &other) {
            return std::any_of(me.online().stream().riders().begin(), me.online().stream().riders().end(),
                               [&](const pm::OnlineRider &r) { return r.id == other.id(); });
        };
        // Both ride loops step together, the session clocks about twice as fast as the wall clock.
        int frames = 0;
        const auto ride = [&](int count) {
            for (int k = 0; k < count; ++k, ++frames) {
                for (PairRider *r : pair)
                    r->step();
                QTest::qWait(8);
            }
        };
        QVERIFY2(pm::test::waitFor([&] {
                     if (seesOther(first, second) && seesOther(second, first))
                         return true;
                     for (PairRider *r : pair)
                         r->step();
                     ++frames;
                     return false;
                 }),
                 qPrintable(QString::number(frames)));
        ride(120);

        // The loops stop; every answer on the way arrives.
        const auto settled = [&] {
            const auto sent = ticks(QStringLiteral("PAIR"));
            for (const auto &[me, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
                const std::optional<Sent> expected = relayed(sent, me->wireName(), other->wireName());
                if (!expected || me->online().stream().riders().size() != 1
                    || me->online().stream().riders().first().distance != expected->distance)
                    return false;
            }
            return true;
        };
        QTRY_VERIFY(settled());
        const auto sent = ticks(QStringLiteral("PAIR"));
        for (const auto &[me, other] : {std::pair{&first, &second}, std::pair{&second, &first}}) {
            const QString who = me == &first ? QStringLiteral("first") : QStringLiteral("second");
            const std::optional<Sent> expected = relayed(sent, me->wireName(), other->wireName());
            QVERIFY2(expected, qPrintable(who));
            QVERIFY(expected->distance > 0);
            QVERIFY(expected->watts > 0);

            // The room.
            QCOMPARE(me->online().stream().riders().size(), 1);
            const pm::OnlineRider held = me->online().stream().riders().first();
            QCOMPARE(held.id, other->id());
            QCOMPARE(held.name, other->wireName());
            QCOMPARE(held.distance, expected->distance);
            QCOMPARE(held.speed, expected->speed);
            QCOMPARE(held.watts, expected->watts);
            QVERIFY(held.demo);

            // One more step of the loop places the room's riders without any new answer.
            me->step();
            const pm::Ride &ride = me->game().ride();
            const double gap = std::remainder(expected->distance - (ride.routeOffset + ride.distance),
                                              ride.world.lapLength());

            // The group card.
            pm::OnlineHudModel &hud = *me->game().onlineScreens()->hud();
            QVERIFY(hud.riding());
            QCOMPARE(hud.riders()->count(), 1);
            QCOMPARE(hud.riders()->value(0, "riderId").toString(), other->id());
            QCOMPARE(hud.riders()->value(0, "watts").toString(), pm::onlinehud::wattsText(expected->watts));
            // The card reads the ride's place at the session's last announcement, at most
            // `announcePeriod` ago, and rounds to the metre.
            const QString gapText = hud.riders()->value(0, "gap").toString();
            QVERIFY2(gapText.endsWith(QStringLiteral(" m")), qPrintable(gapText));
            const double cardGap = pm::onlinehud::gap(
                expected->distance, pm::onlinehud::coursePosition(ride.routeOffset, ride.distance, ride.world), ride.world);
            QVERIFY2(std::abs(gapText.chopped(2).toDouble() - cardGap) <= 0.5 + ride.speed * RideLoop::announcePeriod + 1e-6,
                     qPrintable(QStringLiteral("%1: card %2, gap %3").arg(who, gapText).arg(cardGap)));

            // The pack in the scene: the other rider near where the server last placed it.
            QCOMPARE(me->view.pack().size(), std::size_t(1));
            const pm::PackPose &pose = me->view.pack().front();
            QCOMPARE(pose.id, other->id());
            QCOMPARE(pose.effort, float(double(expected->watts) / 245));
            QCOMPARE(pose.speed, float(expected->speed));
            const double drift = std::max(pm::RiderPack::snapDistance, expected->speed * pm::RiderPack::maxExtrapolation);
            QVERIFY2(std::abs(pose.gap - gap) <= drift + 1e-3,
                     qPrintable(QStringLiteral("%1: gap %2 drawn at %3").arg(who).arg(gap).arg(pose.gap)));
        }
        // Each stream stayed open the whole ride.
        QCOMPARE(openings(QStringLiteral("PAIR")), 2);
        for (PairRider *r : pair)
            r->game().finishRide();
    }

    void stalledServerKeepsTheBeat_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<int>("attempts"); // stream openings watched
        QTest::newRow("upgrade never answered") << "HOLD" << 1;
        QTest::newRow("opened, never answers") << "QUIET" << 1;
        QTest::newRow("opened, stops reading") << "DEAF" << 1;
        // The silence runs out; the stream is dropped and opened again.
        QTest::newRow("silence, loss and a new attempt") << "HOLD" << 2;
    }

    // A ride on the real clock and the session's own timer against a stalled stream: the main
    // thread never waits for the socket. While the server holds the stream, the loop goes on
    // ticking; a loop that waited would stand still until the stream gave up on the server.
    void stalledServerKeepsTheBeat()
    {
        QFETCH(QString, room);
        QFETCH(int, attempts);
        QTemporaryDir folder;
        GameServices services;
        services.libraryFolder = folder.path();
        services.makeCentral = fakeCentral();
        services.scenery = noScenery();
        Game game(std::move(services));
        pm::Multiplayer &online = game.online();
        QVERIFY(joinAsGuest(online));
        game.setSource(pm::RideInput::demo);
        game.startTimer();

        const int before = openings(room);
        online.lobby().setRoom(room);
        // Ticks of the loop while the stream waits on the server, its socket open.
        int waiting = 0;
        connect(game.loop().timer(), &QTimer::timeout, this, [&] {
            waiting += online.stream().hasSocket() && !online.stream().state();
        });
        game.startRide();
        QVERIFY(online.stream().riding());
        // The server has the stream (the last of the openings watched) and holds it.
        QTRY_VERIFY(openings(room) - before >= attempts && online.stream().hasSocket());
        const double delay = online.stream().retryDelay(); // doubles when the stream gives up
        const int held = waiting;
        const auto givenUp = [&] { return !online.stream().hasSocket() || online.stream().retryDelay() != delay; };
        QVERIFY(pm::test::waitFor([&] { return waiting >= held + 10 || givenUp(); }));
        QVERIFY2(!givenUp(), "the stream gave up on the server before the loop ticked on");
        QVERIFY(!online.stream().state()); // nothing came back
        QVERIFY(!game.preview());
        disconnect(game.loop().timer(), nullptr, this, nullptr);
        game.finishRide();
    }
};

QTEST_MAIN(TestOnlineRide)
#include "tst_online_ride.moc"
