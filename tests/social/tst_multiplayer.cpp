#include "online/OnlineSession.h"
#include "online/OnlineTexts.h"
#include "reallife/RealTrack.h"
#include "reallife/TrackFixtures.h"
#include "ride/Ride.h"
#include "social/Multiplayer.h"
#include "social/SocialTexts.h"
#include "social/FakeGameServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>
#include <QWebSocket>

using namespace pm;

namespace {

// A flat route of 400 m heading east.
std::shared_ptr<const RealTrack> route()
{
    return trackfixture::flat(101);
}

Ride demoRide(const RideWorld &world = RideWorld(), double distance = 0, std::int64_t watts = 0)
{
    Ride ride = Ride::make(Rider::makeDefault(), world, 0, RideInput::demo, Mode::free, Workout(), 1);
    ride.distance = distance;
    ride.watts = watts;
    ride.speed = watts > 0 ? 8 : 0;
    return ride;
}

} // namespace

class TestMultiplayer : public QObject
{
    Q_OBJECT

    test::FakeGameServer m_server;
    QString m_base;
    double m_now = 1000;

    std::unique_ptr<Multiplayer> make()
    {
        auto m = std::make_unique<Multiplayer>([this] { return m_now; }, std::make_unique<OnlineSession>(3000));
        m->account().setAddress(m_base);
        return m;
    }

    // Joins with the kind and waits for the account.
    static bool signIn(Multiplayer &m, OnlineAccess kind, const QString &user = {})
    {
        m.account().join(kind, user, QStringLiteral("password1"), QString());
        const OnlineAccount &account = m.account();
        return pm::test::waitFor([&] { return account.signedIn() || !account.connecting(); }) && account.signedIn();
    }

    // Frames of the ride loop at 60 Hz on the test clock, with the event loop turning between.
    void frames(double seconds, const std::function<void()> &frame)
    {
        const int n = int(std::lround(seconds * 60));
        for (int k = 0; k < n; ++k) {
            m_now += 1.0 / 60;
            frame();
            QTest::qWait(1);
        }
    }

    QList<QJsonObject> captured(const QString &method = {}) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : m_server.logged())
            if (method.isEmpty() || o.value("method").toString() == method)
                out.append(o);
        return out;
    }

    QList<QJsonObject> inRoom(const QString &method, const QString &room) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : captured(method)) {
            const QString r = o.contains("room") ? o.value("room").toString()
                                                 : QUrlQuery(o.value("query").toString()).queryItemValue("room");
            if (r == room)
                out.append(o);
        }
        return out;
    }

    QList<QJsonObject> ticks(const QString &room) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &m : inRoom("WSMSG", room)) {
            const QJsonObject data = QJsonDocument::fromJson(m.value("data").toString().toUtf8()).object();
            if (data.value("type").toString() == "tick")
                out.append(data);
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        PM_START_FAKE_GAME_SERVER(m_server);
        m_base = m_server.base();
    }

    void cleanupTestCase() { m_server.stop(); }

    void lobbyRules_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<bool>("isPrivate");
        QTest::newRow("public") << "" << true << false;
        QTest::newRow("16 letters") << "abcdefghijklmnop" << true << false;
        QTest::newRow("17 letters") << "abcdefghijklmnopq" << false << false;
        QTest::newRow("space") << "ab cd" << false << false;
        QTest::newRow("non-ASCII") << "café" << false << false;
        QTest::newRow("private, lower case") << "rveabcdefghijklm" << true << true;
        QTest::newRow("private with 2-7") << "RVEABCDEFG234567" << true << true;
        QTest::newRow("a 1 among them") << "RVEABCDEFG134567" << true << false;
        QTest::newRow("15 characters") << "RVEABCDEFG23456" << true << false;
    }
    void lobbyRules()
    {
        QFETCH(QString, room);
        QFETCH(bool, valid);
        QFETCH(bool, isPrivate);
        Multiplayer m([] { return 0.0; });
        m.lobby().setRoom(room);
        QCOMPARE(m.lobby().isRoomValid(), valid);
        QCOMPARE(m.stream().isPrivateRoom(), isPrivate);
        m.lobby().setParticipate(true);
        QCOMPARE(m.statusLine(), valid ? multiplayertext::offline : multiplayertext::checkRoom);
    }

    void roomObservers()
    {
        Multiplayer m([] { return 0.0; });
        m.lobby().setRoom(QStringLiteral("tour"));
        m.lobby().setShareLocation(true);
        m.lobby().setAllowFriendsToJoin(true);
        m.lobby().setRoom(QStringLiteral("TOUR")); // a change of case only
        QVERIFY(m.lobby().shareLocation());
        QVERIFY(m.lobby().allowFriendsToJoin());
        m.lobby().setRoom(QStringLiteral("TOUX"));
        QVERIFY(!m.lobby().shareLocation());
        QVERIFY(!m.lobby().allowFriendsToJoin());
    }

    // A guest joins, the ride stream opens with the ride's query and the bearer token, and ticks go
    // out at most four times a second, at once on a pause.
    void guestStream()
    {
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::guest));
        QVERIFY(m->account().guest());
        QVERIFY(m->lobby().participate());
        QCOMPARE(m->statusLine(), multiplayertext::onlinePublic);
        m->lobby().setRoom(QStringLiteral("tour1"));
        m->lobby().setAllowFriendsToJoin(true); // a guest never sends the friends flag
        const Ride ride = demoRide(RideWorld(), 20, 180);
        m->stream().rideEndpoint(ride);
        QVERIFY(m->stream().riding());
        QCOMPARE(m->statusLine(), QStringLiteral("Room TOUR1"));
        QTRY_COMPARE(inRoom("WS", "TOUR1").size(), 1);
        const QJsonObject opened = inRoom("WS", "TOUR1").first();
        QCOMPARE(opened.value("query").toString(), QStringLiteral("world=vuraz&room=TOUR1&band=0&demo=1"));
        QCOMPARE(opened.value("headers").toObject().value("Authorization").toString(),
                 "Bearer " + m->account().identity()->token);

        // One tick per period of the session clock, the first at once. The test waits for each
        // at the server; by then its writing is over, and the next may go.
        m_now += 1.0 / 60;
        m->stream().tick(ride, false);
        QTRY_COMPARE(ticks("TOUR1").size(), 1);
        for (int sent = 2; sent <= 9; ++sent) {
            m_now += RideStream::tickPeriod / 2;
            m->stream().tick(ride, false); // within the period: nothing
            m_now += RideStream::tickPeriod / 2 + 1.0 / 60;
            m->stream().tick(ride, false);
            QTRY_COMPARE(ticks("TOUR1").size(), sent);
        }
        const QJsonObject tick = ticks("TOUR1").first();
        QCOMPARE(tick.value("distance").toDouble(), 20.0);
        QCOMPARE(tick.value("watts").toInt(), 180);
        QVERIFY(!tick.contains("friends"));
        QTRY_VERIFY(m->stream().roomCount() >= 1);

        // A pause goes out at once, within the tick period.
        frames(0.1, [&] { m->stream().tick(ride, false); });
        const qsizetype before = ticks("TOUR1").size();
        m_now += 0.01;
        m->stream().tick(ride, true);
        QTRY_COMPARE(ticks("TOUR1").size(), before + 1);
        QCOMPARE(ticks("TOUR1").last().value("paused").toBool(), true);
        QCOMPARE(ticks("TOUR1").last().value("watts").toInt(), 0);

        // The end of the ride: the finish message, then close code 1000.
        m->restoreLobby();
        QVERIFY(!m->stream().riding());
        QTRY_COMPARE(inRoom("WSCLOSE", "TOUR1").size(), 1);
        QCOMPARE(inRoom("WSCLOSE", "TOUR1").first().value("code").toInt(), 1000);
        QCOMPARE(inRoom("WSMSG", "TOUR1").last().value("data").toString(), QStringLiteral("{\"type\":\"finish\"}"));
        // All it sent is in: one tick a period, none more, and the pause.
        QCOMPARE(ticks("TOUR1").size(), 10);
    }

    // A signed-in rider outside a private room lets friends join: the stream request and the
    // ticks say so.
    void friendsFlag()
    {
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::login, QStringLiteral("rider_9")));
        m->lobby().setRoom(QStringLiteral("pals"));
        m->lobby().setAllowFriendsToJoin(true);
        const Ride ride = demoRide();
        m->stream().rideEndpoint(ride);
        QTRY_COMPARE(inRoom("WS", "PALS").size(), 1);
        QVERIFY(inRoom("WS", "PALS").first().value("query").toString().endsWith("&friends=1"));
        frames(0.3, [&] { m->stream().tick(ride, false); });
        QTRY_VERIFY(!ticks("PALS").isEmpty());
        QCOMPARE(ticks("PALS").first().value("friends").toBool(), true);
        m->signOut();
        QTRY_COMPARE(inRoom("WSCLOSE", "PALS").size(), 1);
        // The logout follows the finishing close.
        QTRY_VERIFY(!captured("POST").isEmpty() && captured("POST").last().value("path") == "/v1/logout");
    }

    // A server that accepts the stream but never sends a state: lost after just over 7 s, then
    // reconnections after 1, 2 and 4 s.
    void silenceAndBackOff()
    {
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::guest));
        m->lobby().setRoom(QStringLiteral("quiet"));
        const Ride ride = demoRide();
        m->stream().rideEndpoint(ride);
        QTRY_COMPARE(inRoom("WS", "QUIET").size(), 1);
        for (const double delay : {1.0, 2.0, 4.0}) {
            const double opened = m_now;
            while (m->stream().hasSocket())
                frames(1.0 / 60, [&] { m->stream().tick(ride, false); });
            QVERIFY(m_now - opened > RideStream::lossSilence);
            QVERIFY(m_now - opened < RideStream::lossSilence + 0.05);
            QVERIFY(m->stream().reconnecting());
            QCOMPARE(m->statusLine(), multiplayertext::reconnecting);
            QCOMPARE(m->stream().retryAt() - m_now, delay);
            const double lost = m_now;
            const int connections = inRoom("WS", "QUIET").size();
            while (!m->stream().hasSocket())
                frames(1.0 / 60, [&] { m->stream().tick(ride, false); });
            QVERIFY(m_now - lost >= delay);
            QVERIFY(m_now - lost < delay + 0.05);
            QTRY_COMPARE(inRoom("WS", "QUIET").size(), connections + 1);
        }
        QCOMPARE(m->stream().retryDelay(), 8.0);
        m->restoreLobby();
    }

    // Refused stream requests: 403 and 404 continue offline, 401 signs out.
    void refusedStream_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("signedOut");
        QTest::newRow("403") << "GONE" << false;
        QTest::newRow("404") << "NOWHERE" << false;
        QTest::newRow("401") << "EXPIRED" << true;
    }
    void refusedStream()
    {
        QFETCH(QString, room);
        QFETCH(bool, signedOut);
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::login, QStringLiteral("rider_9")));
        m->lobby().setRoom(room);
        m->stream().rideEndpoint(demoRide());
        QTRY_VERIFY(!m->stream().riding());
        QCOMPARE(m->account().signedIn(), !signedOut);
        QVERIFY(!m->lobby().participate());
        QVERIFY(!m->stream().reconnecting());
        if (signedOut) {
            QCOMPARE(m->account().errorText(), onlinetext::expired);
            QVERIFY(!m->socialError());
        } else {
            QCOMPARE(m->account().errorText(), multiplayertext::roomGone);
            QCOMPARE(m->socialErrorText(), multiplayertext::roomGone);
        }
    }

    // The ride stream reads messages of up to 131,072 bytes. A longer one fails the receive as soon
    // as a frame header announces a length past the cap, before those bytes are read: the client
    // closes the connection with "too much data", nothing of the message reaches the ride, and
    // the stream waits to reconnect. Each room answers the ride's first tick with its one message;
    // the test clock stands still meanwhile, so the stream cannot end on silence instead.
    void messageCap_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<bool>("read");
        QTest::newRow("a state of exactly the cap") << "EXACT" << true;
        QTest::newRow("a state one byte over") << "OVER" << false;
        QTest::newRow("a state one byte over, in two frames") << "SPLIT" << false;
        QTest::newRow("4 MB announced, 4 KB of it sent") << "BIG" << false;
    }
    void messageCap()
    {
        QFETCH(QString, room);
        QFETCH(bool, read);
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::guest));
        m->lobby().setRoom(room);
        const Ride ride = demoRide();
        m->stream().rideEndpoint(ride);
        // The code of the first close the client sends on the stream's socket.
        QWebSocket *socket = m->stream().findChild<QWebSocket *>();
        QVERIFY(socket);
        std::optional<int> closedWith;
        QObject watch;
        connect(socket, &QWebSocket::aboutToClose, &watch, [&] {
            if (!closedWith)
                closedWith = socket->closeCode();
        });
        m->stream().tick(ride, false);
        QVERIFY(pm::test::waitFor([&] { return m->stream().state() || m->stream().reconnecting(); }));
        if (read) {
            QCOMPARE(m->stream().roomCount(), 1);
            QVERIFY(!closedWith);
        } else {
            QCOMPARE(closedWith.value_or(0), int(QWebSocketProtocol::CloseCodeTooMuchData));
            QVERIFY(!m->stream().state());
            QCOMPARE(m->stream().roomCount(), 0);
            QCOMPARE(m->statusLine(), multiplayertext::reconnecting);
            QTRY_COMPARE(inRoom("WSCLOSE", room).size(), 1);
        }
        m->restoreLobby();
    }

    // Two sessions in one room see each other with distance and watts, and cheer.
    void ridingTogether()
    {
        auto a = make();
        auto b = make();
        QVERIFY(signIn(*a, OnlineAccess::login, QStringLiteral("ana_1")));
        QVERIFY(signIn(*b, OnlineAccess::login, QStringLiteral("bo_1")));
        a->lobby().setRoom(QStringLiteral("duo"));
        b->lobby().setRoom(QStringLiteral("duo"));
        const Ride rideA = demoRide(RideWorld(), 120, 210);
        const Ride rideB = demoRide(RideWorld(), 80, 150);
        a->stream().rideEndpoint(rideA);
        b->stream().rideEndpoint(rideB);
        const auto sees = [](const Multiplayer &m, const QString &id, double distance, int watts) {
            for (const OnlineRider &r : m.stream().riders())
                if (r.id == id && r.distance == distance && r.watts == watts)
                    return true;
            return false;
        };
        QVERIFY(pm::test::waitFor([&] {
            m_now += 1.0 / 60;
            a->stream().tick(rideA, false);
            b->stream().tick(rideB, false);
            return sees(*a, "id-bo_1", 80, 150) && sees(*b, "id-ana_1", 120, 210);
        }));
        const RoomRiders &list = *a->stream().riderList();
        QCOMPARE(list.rowCount(), 1);
        QCOMPARE(list.data(list.index(0), RoomRiders::NameRole).toString(), QStringLiteral("bo_1"));

        a->stream().cheer(QStringLiteral("id-bo_1"));
        QCOMPARE(a->stream().cheerText(), QStringLiteral("Cheered bo_1"));
        QTRY_COMPARE(b->stream().cheerText(), QStringLiteral("ana_1 cheered you!"));
        const qsizetype cheers = captured("WSMSG").size();
        const qsizetype closed = inRoom("WSCLOSE", "DUO").size();
        a->stream().cheer(QStringLiteral("id-bo_1")); // within 3 s: nothing
        // What the first session sent before its ride ended reached the server before its close.
        a->restoreLobby();
        QTRY_COMPARE(inRoom("WSCLOSE", "DUO").size(), closed + 1);
        int cheerCount = 0;
        for (const QJsonObject &o : captured("WSMSG").mid(cheers))
            cheerCount += o.value("data").toString().contains("cheer");
        QCOMPARE(cheerCount, 0);
        b->restoreLobby();
    }

    // Social operations: sign-in required, texts of refusals and failures, one at a time, and an
    // expired token signs out.
    void socialOperations()
    {
        auto guest = make();
        QVERIFY(signIn(*guest, OnlineAccess::guest));
        const int sentBefore = captured().size();
        std::optional<bool> answer;
        guest->requestFriend(QStringLiteral("ana_1"), [&](bool ok) { answer = ok; });
        QCOMPARE(answer, std::optional<bool>(false));
        QCOMPARE(guest->socialErrorText(), multiplayertext::signInForFriends);
        QCOMPARE(captured().size(), sentBefore);

        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::login, QStringLiteral("rider_9")));
        answer.reset();
        m->requestFriend(QStringLiteral(" Ana_1 "), [&](bool ok) { answer = ok; });
        QVERIFY(m->socialBusy());
        // A second operation while one runs answers false and leaves the text alone.
        std::optional<bool> second;
        m->acceptFriend(QStringLiteral("bo_1"), [&](bool ok) { second = ok; });
        QCOMPARE(second, std::optional<bool>(false));
        QTRY_VERIFY(answer.has_value());
        QVERIFY(*answer);
        QVERIFY(m->hasSocial()); // refreshed after the change
        QCOMPARE(m->social()->username, QStringLiteral("rider_9"));
        QVERIFY(!m->socialBusy());

        const int before = captured().size();
        answer.reset();
        m->removeFriend(QStringLiteral("ab"), [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(m->socialErrorText(), socialtext::badUsername);
        QCOMPARE(captured().size(), before);

        answer.reset();
        m->requestFriend(QStringLiteral("nobody"), [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer.has_value());
        QVERIFY(!*answer);
        QCOMPARE(m->socialErrorText(), QStringLiteral("No such account."));

        QStringList many;
        for (int k = 0; k < 33; ++k)
            many.append(QStringLiteral("friend_%1").arg(k));
        answer.reset();
        m->scheduleRide(QStringLiteral("Loop"), RideWorld(RideWorld::Kind::fjord), QString(), 1800000000, false, many,
                        [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(m->socialErrorText(), socialtext::tooManyInvitees);

        auto gone = make();
        QVERIFY(signIn(*gone, OnlineAccess::login, QStringLiteral("gone")));
        std::optional<std::optional<OnlineSocial>> refreshed;
        gone->refreshSocial([&](std::optional<OnlineSocial> s) { refreshed = s; });
        QTRY_VERIFY(refreshed.has_value());
        QVERIFY(!gone->account().signedIn());
        QCOMPARE(gone->account().errorText(), onlinetext::expired);
        QVERIFY(!gone->socialError());
        QVERIFY(!gone->socialBusy());
    }

    // The refresh that runs by itself leaves the rider's message on the error line until the
    // rider's next operation, failing or not; its own failure it clears once it succeeds again.
    // Here every other read of the social data fails.
    void backgroundRefreshKeepsTheRidersMessage()
    {
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::login, QStringLiteral("flaky")));
        const auto inBackground = [&] {
            const int reads = captured().size();
            m->refreshInBackground();
            QTRY_VERIFY(captured().size() > reads && !m->socialBusy());
        };
        inBackground(); // fails
        const QString failed = m->socialErrorText();
        QVERIFY(!failed.isEmpty());
        inBackground(); // succeeds
        QVERIFY(!m->socialError());
        QVERIFY(m->hasSocial());

        std::optional<bool> answer;
        m->removeFriend(QStringLiteral("ab"), [&](bool ok) { answer = ok; });
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(m->socialErrorText(), socialtext::badUsername);
        inBackground(); // fails
        QCOMPARE(m->socialErrorText(), socialtext::badUsername);
        inBackground(); // succeeds
        QCOMPARE(m->socialErrorText(), socialtext::badUsername);

        // The rider's refresh is the rider's next operation: its failure replaces the message,
        // its success clears it.
        std::optional<std::optional<OnlineSocial>> refreshed;
        m->refreshSocial([&](std::optional<OnlineSocial> s) { refreshed = s; });
        QTRY_VERIFY(refreshed.has_value());
        QCOMPARE(m->socialErrorText(), failed);
        refreshed.reset();
        m->refreshSocial([&](std::optional<OnlineSocial> s) { refreshed = s; });
        QTRY_VERIFY(refreshed.has_value());
        QVERIFY(!m->socialError());
    }

    // Joins: stamped with the generation, refused at the start after a sign-out, on a route only
    // when the rider has it in the same direction.
    void joins()
    {
        auto m = make();
        QVERIFY(signIn(*m, OnlineAccess::login, QStringLiteral("rider_9")));
        const auto joinFriend = [&](const QString &name, const RouteList &routes) {
            std::optional<std::optional<RideJoin>> out;
            m->joinFriend(name, routes, [&](std::optional<RideJoin> j) { out = j; });
            [&] { QTRY_VERIFY(out.has_value()); }();
            return out.value_or(std::nullopt);
        };
        const auto join = joinFriend(QStringLiteral("ana_1"), {});
        QVERIFY(join);
        QCOMPARE(join->world.rawValue(), QStringLiteral("dunes"));
        QCOMPARE(join->distance, 500.0);
        QCOMPARE(join->generation, std::optional<QUuid>(m->account().generation()));

        const auto track = route();
        const auto onRoute = joinFriend(QStringLiteral("route_rider"), {track});
        QVERIFY(onRoute);
        QCOMPARE(onRoute->world.rawValue(), QStringLiteral("gpx-") + track->id());
        QCOMPARE(onRoute->distance, 150.0);
        QVERIFY(!joinFriend(QStringLiteral("route_rider"), {track->reversed()}));
        QCOMPARE(m->socialErrorText(), socialtext::missingRoute);
        QVERIFY(!joinFriend(QStringLiteral("route_rider"), {}));
        QCOMPARE(m->socialErrorText(), socialtext::missingRoute);
        QVERIFY(!joinFriend(QStringLiteral("finish_rider"), {track}));
        QCOMPARE(m->socialErrorText(), socialtext::reachedFinish);

        // The join starts a ride in its room; the lobby comes back after it.
        m->lobby().setRoom(QStringLiteral("mine"));
        QVERIFY(m->beginJoinedRide(*join));
        QCOMPARE(m->lobby().room(), QString());
        m->restoreLobby();
        QCOMPARE(m->lobby().room(), QStringLiteral("mine"));

        // While riding, no join is asked for.
        m->stream().rideEndpoint(demoRide());
        QVERIFY(m->stream().riding());
        const int before = captured().size();
        QVERIFY(!joinFriend(QStringLiteral("ana_1"), {}));
        QCOMPARE(m->socialErrorText(), multiplayertext::finishFirst);
        QCOMPARE(captured().size(), before);
        QVERIFY(!m->beginJoinedRide(*join));
        m->restoreLobby();

        // A sign-out makes the join stale, and drops a join still in flight.
        m->signOut();
        QCOMPARE(m->account().address(), OnlineAccount::builtInAddress);
        m->account().setAddress(m_base);
        QVERIFY(signIn(*m, OnlineAccess::login, QStringLiteral("rider_9")));
        QVERIFY(!m->beginJoinedRide(*join));
        std::optional<std::optional<RideJoin>> late;
        m->joinFriend(QStringLiteral("ana_1"), RouteList{}, [&](std::optional<RideJoin> j) { late = j; });
        m->signOut();
        QTRY_VERIFY(late.has_value());
        QVERIFY(!*late);
        QVERIFY(!m->socialError());
    }
};

QTEST_GUILESS_MAIN(TestMultiplayer)
#include "tst_multiplayer.moc"
