/*
 * Checks the social records and rules on plain values, with no server started: field rules,
 * decoding and validity of JSON replies, turning a destination into a join, route titles, page
 * equality, the body of a ride invitation, and the reading of HTTP statuses. Small builders make a
 * valid friend, guest, ride and social reply, and a case then changes one thing in a copy, so that
 * its outcome can be put down to that change. Most checks are table driven: a slot whose name ends
 * in _data fills rows, and Qt Test runs the slot of the same name once for each row. The cases
 * share no mutable state and need no order.
 */
#include "online/OnlineTexts.h"
#include "reallife/TrackFixtures.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "social/RouteTitle.h"
#include "social/SocialClient.h"
#include "social/SocialPage.h"
#include "social/SocialReplies.h"
#include "social/SocialRules.h"
#include "social/SocialTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace pm;

namespace {

// Needed for text that one QChar cannot hold. QString(n, ch) repeats a single UTF-16 unit, while a
// flag emoji takes four, so the flag titles are joined from whole strings.
QString repeated(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// A friend that passes validation as it stands. It leaves out liveWorld, which the "plain" row and
// socialFields() rely on to show that the key is optional; the other keys are present so that a
// case can remove or spoil one of them.
QJsonObject friendJson(const QString &username = QStringLiteral("ana_1"))
{
    return {{"username", username}, {"name", "Ana"}, {"status", "friend"}, {"live", false}, {"liveDemo", false}};
}

QJsonObject guestJson(const QString &username)
{
    return {{"username", username}, {"name", "Guest"}, {"rsvp", "going"}};
}

// A ride that passes validation as it stands. The start time carries a half second so that
// socialFields() can tell a decoder that keeps fractions from one that rounds. The id is the part
// that must differ between two rides of one reply.
QJsonObject rideJson(const QString &id = QStringLiteral("ride-1"))
{
    return {{"id", id}, {"title", "Morning loop"}, {"host", "ana_1"}, {"world", "dunes"}, {"routeName", ""},
            {"startsAt", 1700000000.5}, {"band", true}, {"rsvp", "host"}, {"guests", QJsonArray{guestJson("bo_1")}},
            {"live", false}};
}

// Serialises at once, so a caller may go on changing the object it passed and reuse it for the
// next row without touching the bytes already made.
QByteArray socialJson(const QJsonArray &friends, const QJsonArray &rides, const QString &username = QStringLiteral("me_1"))
{
    return QJsonDocument(QJsonObject{{"username", username}, {"friends", friends}, {"rides", rides}}).toJson();
}

// 0 valid, 1 invalid, 2 undecodable
int judgeSocial(const QByteArray &body)
{
    // Decoding and validity are separate stages. A missing required key or a value of the wrong
    // JSON type stops the decoder and gives 2; a well-formed record with a value the rules refuse
    // decodes and gives 1. Keeping them apart lets a row fail if a check moves from one stage to
    // the other.
    const auto s = OnlineSocial::decode(body);
    if (!s)
        return 2;
    return s->isValid() ? 0 : 1;
}

// 32 hex digits, the longest id the course rule accepts after "gpx-". joins() and routeTitles()
// also expect the track from trackfixture::flat(26, 4) to carry exactly this id, so a change to
// the fixture's points or to how ids are derived has to be matched here.
const QString gpxId = QStringLiteral("0123456789abcdef0123456789abcdef");

} // namespace

class TestSocialRecords : public QObject
{
    Q_OBJECT

private slots:
    void rules_data()
    {
        // Picks the rule function in rules(). The text has to match one of the names tested there,
        // because a name that matches none leaves the result false.
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("username") << "username" << "rider_9" << true;
        QTest::newRow("username upper") << "username" << "Rider_9" << false;
        QTest::newRow("username 2") << "username" << "ab" << false;
        QTest::newRow("username 24") << "username" << QString(24, 'a') << true;
        QTest::newRow("username 25") << "username" << QString(25, 'a') << false;
        // The rules judge the text as it is and do not trim it: a blank in front makes this
        // username invalid, whereas a title with a leading blank is accepted further down.
        QTest::newRow("username blank") << "username" << " abc" << false;
        QTest::newRow("course dunes") << "course" << "dunes" << true;
        QTest::newRow("course Dunes") << "course" << "Dunes" << false;
        QTest::newRow("course azure name") << "course" << "azure" << false;
        QTest::newRow("course bare prefix") << "course" << "gpx-" << false;
        // Pairs with the next row to fix the upper bound: 32 digits after the prefix pass and 33
        // fail. The rows around them fix the lower bound at one digit and refuse capitals.
        QTest::newRow("course 32 hex") << "course" << "gpx-" + gpxId << true;
        QTest::newRow("course 33 hex") << "course" << "gpx-" + gpxId + "a" << false;
        QTest::newRow("course upper hex") << "course" << "gpx-ABCDEF" << false;
        QTest::newRow("course 1 hex") << "course" << "gpx-a" << true;
        // Shows that length is counted in Unicode code points. A flag is two code points, so 30
        // flags make 60, the longest title allowed, and 31 make 62. Counted in UTF-16 units the 30
        // flags would be 120 and fail; counted as visible characters the 31 would pass.
        QTest::newRow("title 30 flags") << "title" << repeated("🇩🇪", 30) << true;
        QTest::newRow("title 31 flags") << "title" << repeated("🇩🇪", 31) << false;
        QTest::newRow("title tab") << "title" << "a\tb" << false;
        QTest::newRow("title leading blank") << "title" << " Ride" << true;
        QTest::newRow("title empty") << "title" << "" << false;
        // U+200E is an invisible direction mark. Together with the tab and the line separator it
        // shows that titles refuse control, format and separator characters, not just ASCII
        // controls.
        QTest::newRow("title format char") << "title" << QStringLiteral("a\u200Eb") << false;
        QTest::newRow("title line separator") << "title" << QStringLiteral("a\u2028b") << false;
        QTest::newRow("display 30") << "display" << QString(30, 'n') << true;
        QTest::newRow("display 31") << "display" << QString(31, 'n') << false;
        QTest::newRow("display empty") << "display" << "" << false;
        // An empty route name is valid, unlike an empty title or display name, since a ride on a
        // built-in world has none; rideJson() sends it that way.
        QTest::newRow("route empty") << "route" << "" << true;
        QTest::newRow("route 80") << "route" << QString(80, 'r') << true;
        QTest::newRow("route 81") << "route" << QString(81, 'r') << false;
        QTest::newRow("route NEL") << "route" << QStringLiteral("a\u0085b") << false;
        QTest::newRow("ride id mixed") << "rideid" << "Ab-9_z" << true;
        QTest::newRow("ride id dot") << "rideid" << "a.b" << false;
        QTest::newRow("ride id accent") << "rideid" << "é" << false;
        QTest::newRow("ride id 128") << "rideid" << QString(128, 'x') << true;
        QTest::newRow("ride id 129") << "rideid" << QString(129, 'x') << false;
        // The empty room is valid by this rule. Where a room is required, as for a scheduled ride,
        // the join has to check that itself.
        QTest::newRow("room empty") << "room" << "" << true;
        QTest::newRow("room 16") << "room" << "RVEABCDEFGH23456" << true;
        QTest::newRow("room 17") << "room" << "RVEABCDEFGH234567" << false;
        QTest::newRow("room lower") << "room" << "abc" << false;
    }
    void rules()
    {
        QFETCH(QString, rule);
        QFETCH(QString, text);
        QFETCH(bool, valid);
        bool got = false;
        if (rule == "username") got = socialrules::isValidUsername(text);
        else if (rule == "course") got = socialrules::isValidRouteID(text);
        else if (rule == "title") got = socialrules::isValidTitle(text);
        else if (rule == "display") got = socialrules::isValidDisplayName(text);
        else if (rule == "route") got = socialrules::isValidRouteName(text);
        else if (rule == "rideid") got = socialrules::isValidRideID(text);
        else if (rule == "room") got = socialrules::isValidRoom(text);
        QCOMPARE(got, valid);
    }

    // Compares the two lists in order, not as sets. A world added, renamed or moved in RideWorld
    // therefore needs the same change in the rules' own list of ids.
    void courseIDsAreTheWorlds()
    {
        QStringList worlds;
        for (const RideWorld &w : RideWorld::allCases())
            worlds.append(w.rawValue());
        QStringList ids;
        for (const char *id : socialrules::builtInCourseIDs)
            ids.append(QString::fromLatin1(id));
        QCOMPARE(ids, worlds);
    }

    // Both ranges include their ends. NaN has its own cases because every ordered comparison with
    // it is false: a check written as "refuse if below 0 or above the limit" would let it through,
    // while "accept if at least 0 and at most the limit" refuses it.
    void numberRules()
    {
        QVERIFY(socialrules::isValidStart(0));
        QVERIFY(socialrules::isValidStart(4102444800.0));
        QVERIFY(!socialrules::isValidStart(4102444801.0));
        QVERIFY(!socialrules::isValidStart(-1));
        QVERIFY(!socialrules::isValidStart(std::numeric_limits<double>::quiet_NaN()));
        QVERIFY(socialrules::isValidJoinDistance(10000000));
        QVERIFY(!socialrules::isValidJoinDistance(10000001));
        QVERIFY(!socialrules::isValidJoinDistance(-1));
        QVERIFY(!socialrules::isValidJoinDistance(std::numeric_limits<double>::quiet_NaN()));
    }

    void socialReplies_data()
    {
        // Rows must pass a QByteArray explicitly, because Qt Test stores a bare string literal as
        // a QString, which would not match the type of this column.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("outcome"); // 0 valid, 1 invalid, 2 undecodable
        QTest::newRow("plain") << socialJson({friendJson()}, {rideJson()}) << 0;
        QTest::newRow("empty lists") << socialJson({}, {}) << 0;
        QTest::newRow("own name upper") << socialJson({}, {}, "Me_1") << 1;
        // The same live flag is valid with status "friend", as the live demo row shows, so what is
        // refused here is the combination: someone who has only been sent a request may not be
        // reported as live.
        QJsonObject liveOutgoing = friendJson();
        liveOutgoing["live"] = true;
        liveOutgoing["status"] = "outgoing";
        QTest::newRow("live outgoing") << socialJson({liveOutgoing}, {}) << 1;
        QJsonObject liveDemo = friendJson();
        liveDemo["live"] = true;
        liveDemo["liveDemo"] = true;
        liveDemo["liveWorld"] = "gpx-" + gpxId;
        QTest::newRow("live demo friend") << socialJson({liveDemo}, {}) << 0;
        // An empty string and a null both count as no live world and stay valid. A bare "gpx-"
        // below is neither empty nor a course id, and makes the reply invalid.
        QJsonObject emptyWorld = friendJson();
        emptyWorld["liveWorld"] = "";
        QTest::newRow("empty liveWorld") << socialJson({emptyWorld}, {}) << 0;
        QJsonObject nullWorld = friendJson();
        nullWorld["liveWorld"] = QJsonValue::Null;
        QTest::newRow("null liveWorld") << socialJson({nullWorld}, {}) << 0;
        QJsonObject badWorld = friendJson();
        badWorld["liveWorld"] = "gpx-";
        QTest::newRow("bare prefix liveWorld") << socialJson({badWorld}, {}) << 1;
        QJsonObject badStatus = friendJson();
        badStatus["status"] = "blocked";
        QTest::newRow("unknown status") << socialJson({badStatus}, {}) << 1;
        // The flag has no default: leaving it out makes the whole reply undecodable, unlike
        // liveWorld, which may be absent.
        QJsonObject noDemo = friendJson();
        noDemo.remove("liveDemo");
        QTest::newRow("liveDemo missing") << socialJson({noDemo}, {}) << 2;
        // Two friends with one username, and in the next row two rides with one id, are each valid
        // alone; uniqueness is a rule of the reply as a whole.
        QTest::newRow("duplicate friends") << socialJson({friendJson(), friendJson()}, {}) << 1;
        QTest::newRow("duplicate rides") << socialJson({}, {rideJson(), rideJson()}) << 1;
        QJsonObject late = rideJson();
        late["startsAt"] = 4102444800.0;
        QTest::newRow("start at the limit") << socialJson({}, {late}) << 0;
        late["startsAt"] = 4102444801.0;
        QTest::newRow("start past the limit") << socialJson({}, {late}) << 1;
        late["startsAt"] = -1;
        QTest::newRow("negative start") << socialJson({}, {late}) << 1;
        // Gives 2 where the out-of-range numbers above give 1, because a string is the wrong type
        // and never reaches the range check.
        late["startsAt"] = "soon";
        QTest::newRow("start a string") << socialJson({}, {late}) << 2;
        QJsonArray guests33, guests34;
        for (int i = 0; i < 34; ++i)
            (i < 33 ? guests33 : guests34).append(guestJson(QStringLiteral("guest_%1").arg(i)));
        // Starts from the 33 accepted guests and adds one new name, so the 34 are distinct and the
        // row can only fail on the count, not on the rule against duplicates.
        guests34 = guests33;
        guests34.append(guestJson("guest_99"));
        QJsonObject r33 = rideJson(), r34 = rideJson();
        r33["guests"] = guests33;
        r34["guests"] = guests34;
        QTest::newRow("33 guests") << socialJson({}, {r33}) << 0;
        QTest::newRow("34 guests") << socialJson({}, {r34}) << 1;
        QJsonObject twins = rideJson();
        twins["guests"] = QJsonArray{guestJson("bo_1"), guestJson("bo_1")};
        QTest::newRow("duplicate guests") << socialJson({}, {twins}) << 1;
        QJsonObject title = rideJson();
        title["title"] = " Ride";
        QTest::newRow("leading blank title") << socialJson({}, {title}) << 0;
        title["title"] = "Ride\t1";
        QTest::newRow("tab title") << socialJson({}, {title}) << 1;
        QJsonObject hostUpper = rideJson();
        hostUpper["host"] = "Ana";
        QTest::newRow("host upper") << socialJson({}, {hostUpper}) << 1;
        QJsonObject noGuests = rideJson();
        noGuests.remove("guests");
        QTest::newRow("guests missing") << socialJson({}, {noGuests}) << 2;
        QJsonObject badGuest = rideJson();
        // The username is valid, so the line break in the display name is what makes the ride
        // invalid: the name rules reach down to the guests inside a ride.
        badGuest["guests"] = QJsonArray{QJsonObject{{"username", "bo_1"}, {"name", "Bo\nB"}, {"rsvp", "going"}}};
        QTest::newRow("guest name line break") << socialJson({}, {badGuest}) << 1;
        QTest::newRow("friends missing") << QByteArray(R"({"username":"me_1","rides":[]})") << 2;
        QTest::newRow("not JSON") << QByteArray("<html>") << 2;
    }
    void socialReplies()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, outcome);
        QCOMPARE(judgeSocial(body), outcome);
    }

    void socialFields()
    {
        const auto s = OnlineSocial::decode(socialJson({friendJson()}, {rideJson()}));
        QVERIFY(s);
        QCOMPARE(s->friends.at(0).username, QStringLiteral("ana_1"));
        // A key that was not sent decodes to an empty optional, not to an empty string.
        QVERIFY(!s->friends.at(0).liveWorld);
        const ScheduledRide &r = s->rides.at(0);
        QCOMPARE(r.startsAt, 1700000000.5);
        QVERIFY(r.band);
        QCOMPARE(r.guests.at(0), (RideGuest{"bo_1", "Guest", "going"}));
    }

    void replyRecords()
    {
        QVERIFY(SocialAcknowledgement::decode(R"({"ok":true})")->ok);
        QVERIFY(!SocialAcknowledgement::decode(R"({"ok":false})")->ok);
        QVERIFY(!SocialAcknowledgement::decode(R"({})"));
        // A number is not taken for a boolean, so 1 fails to decode instead of counting as true.
        QVERIFY(!SocialAcknowledgement::decode(R"({"ok":1})"));
        const auto d = SocialDestination::decode(R"({"world":"dunes","room":"RVE","band":true,"demo":false,"distance":12500})");
        QVERIFY(d);
        QCOMPARE(d->distance, 12500.0);
        // Lacks the demo flag, and is refused for that instead of assuming false.
        QVERIFY(!SocialDestination::decode(R"({"world":"dunes","room":"RVE","band":true,"distance":1})"));
        QVERIFY(SocialFailure::decode(R"({"error":"No such rider."})")->isShowable());
        QVERIFY(!SocialFailure::decode(R"({"error":""})")->isShowable());
        // One character decides whether a server's error text may be shown: 181 is too long. An
        // empty text or one with a line break is not shown either, although each decodes.
        QVERIFY(!SocialFailure::decode(QStringLiteral(R"({"error":"%1"})").arg(QString(181, 'e')).toUtf8())->isShowable());
        // In a raw string the backslash and n stay two characters, so the JSON parser sees its own
        // escape and yields a real line break.
        QVERIFY(!SocialFailure::decode(R"({"error":"a\nb"})")->isShowable());
    }

    void joins_data()
    {
        QTest::addColumn<QString>("world");
        QTest::addColumn<QString>("room");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("scheduled"); // the scheduled ride's course is the destination's world
        QTest::addColumn<QString>("error");  // empty: joined
        QTest::addColumn<double>("joined");
        const QString bad = onlinetext::badResponse;
        const QString gpx = "gpx-" + gpxId;
        // On a built-in world the distance is reduced to a position within the lap. The rows agree
        // with a dunes lap of 4000 m: 12500 less three laps is 500, and 4100 less one lap is 100.
        // On vuraz 8000 m falls exactly on a lap end and becomes 0.
        QTest::newRow("dunes wraps") << "dunes" << "" << 12500.0 << false << "" << 500.0;
        QTest::newRow("azure lap is 0") << "vuraz" << "RVE" << 8000.0 << false << "" << 0.0;
        QTest::newRow("negative") << "dunes" << "" << -1.0 << false << bad << 0.0;
        QTest::newRow("too far") << "dunes" << "" << 10000001.0 << false << bad << 0.0;
        QTest::newRow("lower-case room") << "dunes" << "rve" << 1.0 << false << bad << 0.0;
        QTest::newRow("17-character room") << "dunes" << "ABCDEFGHIJKLMNOPQ" << 1.0 << false << bad << 0.0;
        // An empty room is fine in the first row, so it is the scheduled ride that makes the room
        // mandatory.
        QTest::newRow("scheduled with empty room") << "dunes" << "" << 1.0 << true << bad << 0.0;
        QTest::newRow("scheduled") << "dunes" << "RVE2" << 4100.0 << true << "" << 100.0;
        QTest::newRow("unknown world") << "moon" << "" << 1.0 << false << bad << 0.0;
        QTest::newRow("route below its end") << gpx << "" << 99.5 << false << "" << 99.5;
        // A route has an end and does not wrap. On the 100 m track 99.5 m can be joined unchanged,
        // but 100 m, the end itself, already counts as finished.
        QTest::newRow("route at its end") << gpx << "" << 100.0 << false << socialtext::reachedFinish << 0.0;
        // The id is well formed but not in the rider's list, so the rider is told the route is
        // missing; an unknown name such as "moon" is instead a bad response from the server.
        QTest::newRow("missing route") << "gpx-ffffffffffffffffffffffffffffffff" << "" << 1.0 << false << socialtext::missingRoute << 0.0;
    }
    void joins()
    {
        QFETCH(QString, world);
        QFETCH(QString, room);
        QFETCH(double, distance);
        QFETCH(bool, scheduled);
        QFETCH(QString, error);
        QFETCH(double, joined);
        const RouteList routes{trackfixture::flat(26, 4)}; // 100 m
        // Filled by position: the first flag is the band and the second the demo. They are given
        // different values so that the check of j.band below notices if the two are swapped.
        SocialDestination d{world, room, true, false, distance};
        std::optional<RideWorld> course;
        // std::get throws if the world does not resolve, so a row may set scheduled only with a
        // world these routes can supply.
        if (scheduled)
            course = std::get<RideWorld>(resolveRouteWorld(world, routes));
        const auto r = RideJoin::fromDestination(d, course, routes);
        if (!error.isEmpty()) {
            QVERIFY(std::holds_alternative<OnlineError>(r));
            QCOMPARE(std::get<OnlineError>(r).description(), error);
            return;
        }
        const RideJoin &j = std::get<RideJoin>(r);
        QCOMPARE(j.world.rawValue(), world);
        QCOMPARE(j.distance, joined);
        QCOMPARE(j.room, room);
        QVERIFY(j.band);
        // The join is not yet tied to a sign-in here. Multiplayer stamps the account's generation
        // on it later and uses that to refuse a join made before a sign-out.
        QVERIFY(!j.generation);
    }

    // Room and distance are acceptable, so the mismatch between the world the server names and the
    // scheduled ride's course is the reason for the refusal.
    void scheduledCourseMustMatch()
    {
        const SocialDestination d{"fjord", "RVE", false, false, 10};
        const auto r = RideJoin::fromDestination(d, RideWorld(RideWorld::Kind::dunes), RouteList{});
        QCOMPARE(std::get<OnlineError>(r), OnlineError::badResponse());
    }

    // The list holds the track in one direction only. The id of the opposite direction is a
    // different course, since a distance along it would mean another place, and it must not
    // resolve to the track at hand.
    void reversedRouteDoesNotMatch()
    {
        const auto track = trackfixture::flat(26, 4);
        const auto r = resolveRouteWorld("gpx-" + track->reverseID(), RouteList{track});
        QCOMPARE(std::get<OnlineError>(r).description(), socialtext::missingRoute);
    }

    void routeTitles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("fallback");
        QTest::addColumn<QString>("title");
        QTest::newRow("midnight") << "midnight" << "x" << "Midnight Circuit";
        QTest::newRow("vuraz") << "vuraz" << "" << "Vuraz Coast";
        QTest::newRow("dunes") << "dunes" << "" << "Suncrest Dunes";
        QTest::newRow("fjord") << "fjord" << "" << "Glacier Fjord";
        QTest::newRow("alpine") << "alpine" << "" << "Alpine Divide";
        QTest::newRow("blossom") << "blossom" << "" << "Blossom Valley";
        QTest::newRow("canyon") << "canyon" << "" << "Copper Canyon";
        QTest::newRow("ember") << "ember" << "" << "Ember Ridge";
        // The rider's own name for a listed route wins over the fallback "x". The fallback counts
        // only for a route that is not listed, and the generic title only when the fallback is
        // empty too.
        QTest::newRow("listed route") << "gpx-" + gpxId << "x" << "Harbour";
        QTest::newRow("unlisted route, fallback") << "gpx-ffffffffffffffffffffffffffffffff" << "Elbe tour" << "Elbe tour";
        QTest::newRow("unlisted route, no fallback") << "gpx-ffffffffffffffffffffffffffffffff" << "" << "Real Life · GPX";
        QTest::newRow("malformed id") << "GPX-1" << "" << "Real Life · GPX";
    }
    void routeTitles()
    {
        QFETCH(QString, id);
        QFETCH(QString, fallback);
        QFETCH(QString, title);
        const RouteList routes{trackfixture::flat(26, 4, QStringLiteral("Harbour"))};
        QCOMPARE(routeTitle(id, routes, fallback), title);
    }

    void pages()
    {
        QCOMPARE(SocialPage::plan(), SocialPage::plan());
        QVERIFY(SocialPage::plan(QStringLiteral("ana")) != SocialPage::plan());
        QCOMPARE(SocialPage::plan(QStringLiteral("ana")), SocialPage::plan(QStringLiteral("ana")));
        // Both pages carry the same text, so equality has to include the kind of page as well.
        QVERIFY(SocialPage::friendPage(QStringLiteral("ana")) != SocialPage::event(QStringLiteral("ana")));
        QCOMPARE(SocialPage::overview(), SocialPage());
    }

    void invitations_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("route");
        QTest::addColumn<QString>("routeName");
        QTest::addColumn<double>("start");
        QTest::addColumn<QStringList>("invitees");
        QTest::addColumn<QString>("error");
        QStringList thirtyThree;
        for (int i = 0; i < 32; ++i)
            thirtyThree.append(QStringLiteral("rider_%1").arg(i, 2, 10, QChar(u'0')));
        // Copied while the list still holds 32 names. The twin trims and lower-cases to rider_05,
        // which is already there, so 33 entries count as 32 and are accepted. The original list
        // then gets a new 33rd name and is refused, so this copy has to come before that append.
        QStringList withCaseTwin = thirtyThree;
        withCaseTwin.append(QStringLiteral("  RIDER_05 "));
        thirtyThree.append(QStringLiteral("rider_99"));
        QTest::newRow("plain") << "Loop" << false << "" << 1.9 << QStringList{"Bo_1", "ana"} << "";
        QTest::newRow("case twin counts once") << "Loop" << false << "" << 1.0 << withCaseTwin << "";
        QTest::newRow("33 distinct") << "Loop" << false << "" << 1.0 << thirtyThree << socialtext::tooManyInvitees;
        QTest::newRow("blank title") << "   " << false << "" << 1.0 << QStringList{} << socialtext::badTitle;
        // Blanks are trimmed before the length is checked: 63 characters come down to the 60
        // allowed.
        QTest::newRow("60 with blanks") << "  " + QString(60, 't') + " " << false << "" << 1.0 << QStringList{} << "";
        QTest::newRow("61") << QString(61, 't') << false << "" << 1.0 << QStringList{} << socialtext::badTitle;
        // Ninety characters are over the limit, yet the invitation is accepted, because on a
        // built-in world the route name is neither checked nor sent.
        QTest::newRow("route name ignored on a world") << "Loop" << false << QString(90, 'r') << 1.0 << QStringList{} << "";
        QTest::newRow("route name too long") << "Loop" << true << QString(81, 'r') << 1.0 << QStringList{} << socialtext::badRouteName;
        QTest::newRow("route name kept") << "Loop" << true << " Harbour " << 1.0 << QStringList{} << "";
        QTest::newRow("empty route name") << "Loop" << true << "  " << 1.0 << QStringList{} << "";
        QTest::newRow("start negative") << "Loop" << false << "" << -1.0 << QStringList{} << socialtext::badStart;
        QTest::newRow("bad invitee") << "Loop" << false << "" << 1.0 << QStringList{"ok_1", "x"} << socialtext::badUsername;
        // Title and invitee are both bad; the expected text fixes which of the two the rider hears
        // about first.
        QTest::newRow("title checked before invitees") << "" << false << "" << 1.0 << QStringList{"x"} << socialtext::badTitle;
    }
    void invitations()
    {
        QFETCH(QString, title);
        QFETCH(bool, route);
        QFETCH(QString, routeName);
        QFETCH(double, start);
        QFETCH(QStringList, invitees);
        QFETCH(QString, error);
        const RideWorld world = route ? RideWorld::route(trackfixture::flat(26, 4)) : RideWorld(RideWorld::Kind::fjord);
        const auto r = SocialClient::invitation(title, world, routeName, start, true, invitees);
        if (!error.isEmpty()) {
            QCOMPARE(std::get<OnlineError>(r).description(), error);
            return;
        }
        const QJsonObject body = std::get<QJsonObject>(r);
        QCOMPARE(body.value("action").toString(), QStringLiteral("create"));
        QCOMPARE(body.value("title").toString(), title.trimmed());
        QCOMPARE(body.value("world").toString(), world.rawValue());
        // The start is cut to whole seconds, so 1.9 is sent as 1. toInteger() returns 0 for a
        // number with a fraction, so sending 1.9 unchanged would fail here.
        QCOMPARE(body.value("startsAt").toInteger(), qint64(start));
        QCOMPARE(body.value("band").toBool(), true);
        const QString trimmedRoute = routeName.trimmed();
        // The key is left out, not sent empty, when the world is built in or the name is blank
        // after trimming.
        QCOMPARE(body.contains("routeName"), route && !trimmedRoute.isEmpty());
        if (route && !trimmedRoute.isEmpty())
            QCOMPARE(body.value("routeName").toString(), trimmedRoute);
        const QJsonArray list = body.value("invitees").toArray();
        QStringList names;
        for (const QJsonValue &v : list)
            names.append(v.toString());
        // Works out the expected list on its own: trimmed, lower-cased, without repeats, then
        // sorted. "Bo_1" and "ana" thus become "ana", "bo_1". An empty invitee list compares equal
        // whether the key is missing or holds an empty array.
        QStringList expected;
        for (const QString &i : invitees)
            if (!expected.contains(i.trimmed().toLower()))
                expected.append(i.trimmed().toLower());
        expected.sort();
        QCOMPARE(names, expected);
    }

    void socialStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text"); // empty: the body
        QTest::newRow("200") << 200 << "/v1/social" << QByteArray("{}") << "";
        QTest::newRow("429") << 429 << "/v1/join" << QByteArray() << "Too many requests. Wait a minute before trying again.";
        // A 404 is read by path. On the social data it means the server has no friends feature and
        // gets a fixed text; on a join the server's own reason is shown.
        QTest::newRow("404 social") << 404 << "/v1/social" << QByteArray() << "Friends are unavailable on this server.";
        QTest::newRow("404 join, shown") << 404 << "/v1/join" << QByteArray(R"({"error":"That rider is offline."})") << "That rider is offline.";
        // The body holds a text that could be shown, but a 401 ignores it in favour of the fixed
        // message about the expired sign-in.
        QTest::newRow("401") << 401 << "/v1/friends" << QByteArray(R"({"error":"x"})") << onlinetext::expired;
        QTest::newRow("503") << 503 << "/v1/friends" << QByteArray() << "Server unavailable. Try again shortly.";
        QTest::newRow("400 shown") << 400 << "/v1/friends" << QByteArray(R"({"error":"No such account."})") << "No such account.";
        QTest::newRow("400 line break") << 400 << "/v1/friends" << QByteArray(R"({"error":"a\nb"})") << onlinetext::badResponse;
        QTest::newRow("400 no body") << 400 << "/v1/friends" << QByteArray() << onlinetext::badResponse;
        QTest::newRow("302") << 302 << "/v1/social" << QByteArray() << onlinetext::badResponse;
    }
    void socialStatuses()
    {
        QFETCH(int, status);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        const auto judged = SocialClient::judge(HttpReply{status, body}, path);
        // The result is either the untouched body or an error, and std::get throws if the other
        // one is held, so a success mistaken for an error cannot pass.
        if (text.isEmpty())
            QCOMPARE(std::get<QByteArray>(judged), body);
        else
            QCOMPARE(std::get<OnlineError>(judged).description(), text);
    }

    // The flag is appended at the end and the rest of the query stays as it was, including the
    // empty room. An empty URL comes back unchanged instead of turning into one that holds only a
    // query.
    void friendsOnTheStream()
    {
        const QUrl url(QStringLiteral("wss://example.com/v1/ride?world=dunes&room=&band=0&demo=1"));
        QCOMPARE(allowingFriends(url, false), url);
        QCOMPARE(allowingFriends(url, true).toString(),
                 QStringLiteral("wss://example.com/v1/ride?world=dunes&room=&band=0&demo=1&friends=1"));
        QCOMPARE(allowingFriends(QUrl(), true), QUrl());
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include that follows
// is required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestSocialRecords)
#include "tst_socialrecords.moc"
