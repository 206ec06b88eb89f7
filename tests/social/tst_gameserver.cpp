#include "online/OnlineAccess.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineServer.h"
#include "online/OnlineSession.h"
#include "online/OnlineStats.h"
#include "online/OnlineTexts.h"
#include "ride/RideWorld.h"
#include "social/SocialClient.h"
#include "social/SocialTexts.h"
#include "social/FakeGameServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

using namespace pm;

class TestGameServer : public QObject
{
    Q_OBJECT

    test::FakeGameServer m_server;
    // Empty until initTestCase() has a running server, because the port is part of the address.
    std::optional<OnlineServer> m_address;
    std::unique_ptr<OnlineSession> m_session;

    // Makes one account request and waits for its answer, so that a test can read the result as a
    // return value. T is the type a successful reply decodes to.
    template <class T>
    OnlineResult<T> account(OnlineAccess access, const QString &user, const QString &password, const QString &name = {})
    {
        auto request = makeAccountRequest(m_address->url(), access, user, password, name);
        // Details refused while the request is being made come back as the error at once, and
        // nothing is sent.
        if (auto *e = std::get_if<OnlineError>(&request))
            return *e;
        std::optional<OnlineResult<T>> out;
        performAccount<T>(*m_session, std::get<OnlineRequest>(request), this, [&](OnlineResult<T> r) { out = r; });
        // QTRY_VERIFY runs the event loop while it waits and does a plain return when it gives up,
        // which does not compile in a function that returns a value. The lambda gives it a void
        // function to leave, and the code goes on below.
        [&] { QTRY_VERIFY(out.has_value()); }();
        // Reached without a result only after the wait above has already failed the test; the
        // message just gives the caller something to hold.
        return out.value_or(OnlineResult<T>(OnlineError::message(QStringLiteral("no answer"))));
    }

    // Runs one social action that answers with a bool. The caller's function gets a fresh client
    // and the callback to pass on, and the client lives until the wait is over.
    OnlineResult<bool> social(std::function<void(SocialClient &, SocialClient::Done)> run, const QString &token = QStringLiteral("tok-rider_9"))
    {
        SocialClient client(*m_address, m_session.get(), token);
        std::optional<OnlineResult<bool>> out;
        run(client, [&](OnlineResult<bool> r) { out = r; });
        [&] { QTRY_VERIFY(out.has_value()); }();
        // With no answer the result is false, so a caller that verifies the bool fails too.
        return out.value_or(OnlineResult<bool>(false));
    }

    // Reads the log file anew on each call, so sizes taken before and after an action show whether
    // it reached the server.
    QList<QJsonObject> captured() const { return m_server.logged(); }

private slots:
    // Runs before the tests; a skip or failure here keeps all of them from running. jsonschema is
    // asked for at this point because zz_capturedRequests() needs it at the end.
    void initTestCase()
    {
        if (!test::FakeGameServer::runnable(QStringLiteral("jsonschema")))
            QSKIP("python3-aiohttp and python3-jsonschema are needed for the fake game server");
        QString error;
        QVERIFY2(m_server.start(&error), qPrintable(error));
        // base() holds the real port only after start() has read it from the server.
        m_address = OnlineServer::fromAddress(m_server.base());
        QVERIFY(m_address);
        m_session = std::make_unique<OnlineSession>(1500);
    }

    void cleanupTestCase()
    {
        // The session goes before the server is killed, so no client is left on a dead connection.
        // Both steps also work when initTestCase() stopped early: the pointer is then null, and
        // stop() skips a process that is not running.
        m_session.reset();
        m_server.stop();
    }

    void accounts()
    {
        const auto guest = account<OnlineIdentity>(OnlineAccess::guest, QStringLiteral("x"), QString());
        QVERIFY(std::holds_alternative<OnlineIdentity>(guest));
        QVERIFY(std::get<OnlineIdentity>(guest).guest);
        QVERIFY(std::get<OnlineIdentity>(guest).isValid());

        // The name goes in with spaces and a capital, and the token for rider_9 comes back. This
        // is also the login that gives the lower-case check in zz_capturedRequests() something to
        // catch.
        const auto login = account<OnlineIdentity>(OnlineAccess::login, QStringLiteral(" Rider_9 "), QStringLiteral("password1"));
        QVERIFY(std::holds_alternative<OnlineIdentity>(login));
        QCOMPARE(std::get<OnlineIdentity>(login).token, QStringLiteral("tok-rider_9"));

        const auto wrong = account<OnlineIdentity>(OnlineAccess::login, QStringLiteral("rider_9"), QStringLiteral("password2"));
        QCOMPARE(failureText(wrong), QStringLiteral("Check your username and password and try again."));

        // The display name loses its outer spaces, but keeps its capital, unlike a username.
        const auto signup = account<OnlineIdentity>(OnlineAccess::registration, QStringLiteral("new_one"), QStringLiteral("password1"), QStringLiteral(" Nova "));
        QCOMPARE(std::get<OnlineIdentity>(signup).name, QStringLiteral("Nova"));
        const auto taken = account<OnlineIdentity>(OnlineAccess::registration, QStringLiteral("taken"), QStringLiteral("password1"));
        QCOMPARE(failureText(taken), QStringLiteral("Username already taken. Try another or sign in."));
    }

    // These requests carry a token and are built by functions of their own, so they go straight to
    // performAccount() and not through account().
    void rankings()
    {
        std::optional<OnlineResult<OnlineLeaders>> leaders;
        performAccount<OnlineLeaders>(*m_session, leadersRequest(*m_address, "tok-rider_9", RideWorld(RideWorld::Kind::dunes)), this,
                                      [&](OnlineResult<OnlineLeaders> r) { leaders = r; });
        QTRY_VERIFY(leaders.has_value());
        QCOMPARE(std::get<OnlineLeaders>(*leaders).sprint->at(0).value, 11.5);
        std::optional<OnlineResult<OnlineStats>> stats;
        performAccount<OnlineStats>(*m_session, statsRequest(*m_address, "tok-rider_9", RideWorld(RideWorld::Kind::dunes)), this,
                                    [&](OnlineResult<OnlineStats> r) { stats = r; });
        QTRY_VERIFY(stats.has_value());
        // The rank is optional, so the expected 7 is wrapped in the same type; a missing rank
        // fails the comparison.
        QCOMPARE(std::get<OnlineStats>(*stats).distanceRank, std::optional<std::int64_t>(7));
        // A refused token on a request that carried one: the session expired.
        std::optional<OnlineResult<OnlineStats>> expired;
        performAccount<OnlineStats>(*m_session, statsRequest(*m_address, "nope", RideWorld(RideWorld::Kind::dunes)), this,
                                    [&](OnlineResult<OnlineStats> r) { expired = r; });
        QTRY_VERIFY(expired.has_value());
        QCOMPARE(std::get<OnlineError>(*expired), OnlineError::expired());
    }

    // The username picks how the server misbehaves. std::get throws when the result holds another
    // alternative, so a success cannot pass for a refusal.
    void refusals()
    {
        // A redirect is not followed: the 302 is the reply, and it is refused.
        const auto redirected = account<OnlineIdentity>(OnlineAccess::login, QStringLiteral("redirect"), QStringLiteral("password1"));
        QCOMPARE(std::get<OnlineError>(redirected), OnlineError::badResponse());
        // Oversized replies are refused while they arrive, announced or not.
        const auto big = account<OnlineIdentity>(OnlineAccess::login, QStringLiteral("bigreply"), QStringLiteral("password1"));
        QCOMPARE(std::get<OnlineError>(big), OnlineError::badResponse());
        const auto announced = account<OnlineIdentity>(OnlineAccess::login, QStringLiteral("biglength"), QStringLiteral("password1"));
        QCOMPARE(std::get<OnlineError>(announced), OnlineError::badResponse());
        // A server that never answers times out as a transport error.
        const auto slow = account<OnlineIdentity>(OnlineAccess::login, QStringLiteral("slowpoke"), QStringLiteral("password1"));
        // A timeout is a different alternative from OnlineError, which is for replies that did
        // arrive.
        QVERIFY(std::holds_alternative<TransportError>(slow));
        QCOMPARE(failureText(slow), onlinetext::unreachable);
        // The guest reply set a cookie; no request carries one.
        for (const QJsonObject &r : captured())
            QVERIFY(!r.value("headers").toObject().contains("Cookie"));
        // The oversized replies were cut off while they arrived: the client hung up before the
        // server had written them.
        QTRY_COMPARE(streams().size(), 2);
        // toBool(true) reads a missing flag as complete, so an entry without one fails as well.
        for (const QJsonObject &s : streams())
            QCOMPARE(s.value("complete").toBool(true), false);
    }

private:
    // Picks out the log entries that tell how a streamed reply ended. It stands outside the slots
    // because Qt Test would run a private slot as a test.
    QList<QJsonObject> streams() const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &r : captured())
            if (r.value("method").toString() == "STREAM")
                out.append(r);
        return out;
    }

private slots:
    void socialLists()
    {
        // refresh() answers with lists and not a bool, so social() does not fit and the client is
        // made here.
        SocialClient client(*m_address, m_session.get(), QStringLiteral("tok-rider_9"));
        std::optional<OnlineResult<OnlineSocial>> lists;
        client.refresh(this, [&](OnlineResult<OnlineSocial> r) { lists = r; });
        QTRY_VERIFY(lists.has_value());
        const OnlineSocial &s = std::get<OnlineSocial>(*lists);
        QCOMPARE(s.friends.at(0).liveWorld, std::optional<QString>(QStringLiteral("dunes")));
        // QCOMPARE allows doubles a relative difference of about 1e-12, near 0.002 at this size,
        // so a time cut to whole seconds would fail.
        QCOMPARE(s.rides.at(0).startsAt, 1800000000.25);
        // An expired token, and a social reply past 1,048,576 bytes.
        SocialClient stale(*m_address, m_session.get(), QStringLiteral("tok-big"));
        std::optional<OnlineResult<OnlineSocial>> big;
        stale.refresh(this, [&](OnlineResult<OnlineSocial> r) { big = r; });
        QTRY_VERIFY(big.has_value());
        QCOMPARE(std::get<OnlineError>(*big), OnlineError::badResponse());
        // Two of the three come from refusals(), which must have run earlier; the third is the
        // reply just refused. The wait is needed because the server may log the entry after the
        // client has its answer.
        QTRY_COMPARE(streams().size(), 3);
        QCOMPARE(streams().last().value("complete").toBool(true), false);
        SocialClient expired(*m_address, m_session.get(), QStringLiteral("gone"));
        std::optional<OnlineResult<OnlineSocial>> gone;
        expired.refresh(this, [&](OnlineResult<OnlineSocial> r) { gone = r; });
        QTRY_VERIFY(gone.has_value());
        QCOMPARE(std::get<OnlineError>(*gone), OnlineError::expired());
    }

    void socialActions()
    {
        QVERIFY(std::get<bool>(social([&](SocialClient &c, SocialClient::Done d) { c.updateFriend("request", "  Ana_1 ", this, d); })));
        QCOMPARE(failureText(social([&](SocialClient &c, SocialClient::Done d) { c.updateFriend("request", "nobody", this, d); })),
                 QStringLiteral("No such account."));
        // Counted before the call: the refusal of "ab" has to come from the client itself, with no
        // new entry in the log.
        const int before = captured().size();
        QCOMPARE(failureText(social([&](SocialClient &c, SocialClient::Done d) { c.updateFriend("accept", "ab", this, d); })),
                 socialtext::badUsername);
        QCOMPARE(captured().size(), before); // nothing sent
        QVERIFY(std::get<bool>(social([&](SocialClient &c, SocialClient::Done d) {
            // The title's spaces, the fraction of a second, the route name and the repeated
            // invitee are there for zz_capturedRequests(), which checks what became of the last
            // three in the request.
            c.scheduleRide(" Morning loop ", RideWorld(RideWorld::Kind::fjord), "ignored", 1800000000.9, true,
                           {"Bo_1", " ana_1", "BO_1"}, this, d);
        })));
        QVERIFY(std::get<bool>(social([&](SocialClient &c, SocialClient::Done d) { c.respondToRide("Ride-1", false, this, d); })));
        QVERIFY(std::get<bool>(social([&](SocialClient &c, SocialClient::Done d) { c.cancelRide("Ride-1", this, d); })));
        // An acknowledgement of false is a bad response.
        QCOMPARE(std::get<OnlineError>(social([&](SocialClient &c, SocialClient::Done d) { c.cancelRide("refused", this, d); })),
                 OnlineError::badResponse());
    }

    void joins()
    {
        SocialClient client(*m_address, m_session.get(), QStringLiteral("tok-rider_9"));
        std::optional<OnlineResult<RideJoin>> joined;
        client.join(QStringLiteral(" Ana_1 "), std::nullopt, RouteList{}, this, [&](OnlineResult<RideJoin> r) { joined = r; });
        QTRY_VERIFY(joined.has_value());
        // j refers into joined, so it must not be used after the reset() below.
        const RideJoin &j = std::get<RideJoin>(*joined);
        QCOMPARE(j.world.rawValue(), QStringLiteral("dunes"));
        QCOMPARE(j.distance, 500.0);
        QVERIFY(j.demo);
        ScheduledRide ride;
        ride.id = QStringLiteral("Ride-1");
        ride.world = QStringLiteral("fjord");
        // Emptied before each new call; otherwise the wait would pass at once on the previous
        // answer.
        joined.reset();
        // With a ride given, the username does not matter: the answer is the ride's distance of
        // 600, not the 500 that came for the name above.
        client.join(QStringLiteral("ignored"), ride, RouteList{}, this, [&](OnlineResult<RideJoin> r) { joined = r; });
        QTRY_VERIFY(joined.has_value());
        QCOMPARE(std::get<RideJoin>(*joined).distance, 600.0);
        QCOMPARE(std::get<RideJoin>(*joined).room, QStringLiteral("RVEAB"));
        // A scheduled ride on a route the caller lacks fails before anything is sent.
        const int before = captured().size();
        ride.world = QStringLiteral("gpx-0123456789abcdef0123456789abcdef");
        joined.reset();
        client.join(std::nullopt, ride, RouteList{}, this, [&](OnlineResult<RideJoin> r) { joined = r; });
        QTRY_VERIFY(joined.has_value());
        QCOMPARE(failureText(*joined), socialtext::missingRoute);
        joined.reset();
        // With neither a name nor a ride there is nobody to join, and the result is the text for a
        // bad username.
        client.join(std::nullopt, std::nullopt, RouteList{}, this, [&](OnlineResult<RideJoin> r) { joined = r; });
        QTRY_VERIFY(joined.has_value());
        QCOMPARE(failureText(*joined), socialtext::badUsername);
        // One count covers both failed joins, the missing route and the missing name.
        QCOMPARE(captured().size(), before);
    }

    // Runs last: every request the tests sent, checked against the request schemas.
    void zz_capturedRequests()
    {
        const QList<QJsonObject> requests = captured();
        // Guards against a log that is empty or cut short, over which the loops below would pass
        // without checking much.
        QVERIFY(requests.size() >= 15);
        QSet<QString> paths;
        for (const QJsonObject &r : requests) {
            if (r.value("method").toString() == "STREAM")
                continue;
            const QString path = r.value("path").toString();
            paths.insert(path);
            const QJsonObject headers = r.value("headers").toObject();
            const bool account = path == "/v1/guest" || path == "/v1/login" || path == "/v1/register";
            // The three account calls must go out without a token and every other request with
            // one, so this compares both ways.
            QCOMPARE(headers.contains("Authorization"), !account);
            if (r.value("method").toString() == "POST")
                QCOMPARE(headers.value("Content-Type").toString(), QStringLiteral("application/json"));
        }
        // The sets must be equal: a path that no test reached fails here just like an unexpected
        // one.
        QCOMPARE(paths, (QSet<QString>{"/v1/guest", "/v1/login", "/v1/register", "/v1/leaders", "/v1/me", "/v1/social",
                                       "/v1/friends", "/v1/schedule", "/v1/join"}));
        // Checks each POST body against the schema filed under its path and prints the number that
        // failed, with details on stderr. A path without a schema raises inside the try as well,
        // so it counts as a failure and does not end the script.
        const QString script = QStringLiteral(R"(
import json, sys, jsonschema
schemas = json.load(open(sys.argv[1]))
bad = 0
for line in open(sys.argv[2]):
    r = json.loads(line)
    if r["method"] != "POST":
        continue
    try:
        jsonschema.validate(json.loads(r["body"]), schemas[r["path"]])
    except Exception as e:
        bad += 1
        print(r["path"], r["body"], e, file=sys.stderr)
print(bad)
)");
        QString error;
        const auto out = runPythonScript(script, {}, &error,
                                         {test::sourcePath(QStringLiteral("tests/social/request_schemas.json")), m_server.logPath()});
        QVERIFY2(out, qPrintable(error));
        QCOMPARE(out->trimmed(), QByteArray("0"));
        // The new ride went out with its invitees lower-cased, once each, sorted; no route name.
        for (const QJsonObject &r : requests) {
            // The log holds the body as a string, so it is parsed a second time. An empty or
            // unreadable body gives an empty object, which neither check below applies to.
            const QJsonObject body = QJsonDocument::fromJson(r.value("body").toString().toUtf8()).object();
            if (body.value("action").toString() == "create") {
                QCOMPARE(body.value("invitees").toArray(), (QJsonArray{"ana_1", "bo_1"}));
                // 1800000000.9 was passed in; rounding would give 1800000001. toInteger() returns
                // 0 for a number with a fraction, so a time sent uncut fails too.
                QCOMPARE(body.value("startsAt").toInteger(), 1800000000);
                QVERIFY(!body.contains("routeName"));
            }
            if (r.value("path").toString() == "/v1/login" && body.contains("username"))
                QVERIFY(body.value("username").toString() == body.value("username").toString().toLower());
        }
    }
};

// The tests need an event loop for the network but no display.
QTEST_GUILESS_MAIN(TestGameServer)
#include "tst_gameserver.moc"
