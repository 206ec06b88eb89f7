/*
 * Pins down the data exchanged with the online server: what a ride becomes when OnlineTick packs
 * and encodes it, and which replies the OnlineEvent, OnlineIdentity, OnlineStats and OnlineLeaders
 * decoders accept. Most tests are table-driven: Qt Test calls the method ending in _data first,
 * then runs its namesake once per row, where QFETCH reads the columns by name. The event tests
 * keep two kinds of failure apart, JSON that does not fit the expected types and well-typed
 * messages whose values break a rule. The tests share helpers that build rides and JSON text but
 * no state, so they can run in any order.
 */
#include "online/OnlineError.h"
#include "online/OnlineEvent.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineStats.h"
#include "online/OnlineTexts.h"
#include "online/OnlineTick.h"
#include "reallife/TrackFixtures.h"
#include "ride/Ride.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;

namespace {

// Sets routeOffset again after make, so that the offset is exactly the passed value whatever make
// does with it. The distance checks rest on this: they expect offset plus ridden distance.
Ride rideOn(const RideWorld &world, double offset)
{
    Ride ride = Ride::make(Rider::makeDefault(), world, offset, RideInput::demo, Mode::free, Workout(), 1);
    ride.routeOffset = offset;
    return ride;
}

// Builds a valid state message. The extra text lands right before the closing brace, so it has to
// begin with a comma; without it the object stays complete, with no optional key.
QByteArray stateJson(const QString &extra = {})
{
    return QStringLiteral(R"({"type":"state","count":2,"green":false,"pace":7.5,"leader":"","best":0,"last":0%1})")
        .arg(extra)
        .toUtf8();
}

// Joins n whole copies of a string. The QString constructor with a count repeats only a single
// UTF-16 unit, which is not enough for a flag emoji of four units. A count of zero gives an empty
// string.
QString repeated(const QString &s, int n)
{
    QString out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// The first two values are accepted messages. Refused means the JSON was read but its content
// broke a rule; undecodable means it could not be read into the expected types.
enum class Outcome { state, cheer, refused, undecodable };

// Folds the variant that decode returns into one comparable value, so that a table row can name
// its expected result.
Outcome outcomeOf(const QByteArray &bytes)
{
    const auto r = OnlineEvent::decode(bytes);
    if (std::holds_alternative<DecodingError>(r))
        return Outcome::undecodable;
    // An OnlineError other than badResponse is reported as undecodable, so a row that expects a
    // refusal fails if the error changes.
    if (std::holds_alternative<OnlineError>(r)) {
        // Every refusal is the bad-response case.
        return std::get<OnlineError>(r) == OnlineError::badResponse() ? Outcome::refused : Outcome::undecodable;
    }
    // Both error alternatives are ruled out by now, which std::get needs: it throws when the
    // variant holds another type. A kind other than state counts as a cheer.
    return std::get<OnlineEvent>(r).kind == OnlineEvent::Kind::state ? Outcome::state : Outcome::cheer;
}

// A complete rider record with the optional design but without a shared kit. The colour 16711680
// is 0xFF0000, the form in which stateFields checks it.
const char *riderJson = R"({"id":"r1","name":"Ana","distance":120.5,"speed":9.5,"watts":210,"rpm":88,"bike":"retro","color":16711680,"green":true,"demo":false,"design":"abc"})";

} // namespace

// Makes Outcome known to the metatype system through which Qt Test stores and fetches column
// values. The macro specialises a Qt template, so it has to stand at global scope, outside the
// namespace above.
Q_DECLARE_METATYPE(Outcome)

class TestOnlineWire : public QObject
{
    Q_OBJECT

private slots:
    void errorTexts()
    {
        // The text given to message comes back unchanged, including the en dash, which is not
        // ASCII.
        QCOMPARE(OnlineError::message(QStringLiteral("Use a password of 8–128 bytes.")).description(),
                 QStringLiteral("Use a password of 8–128 bytes."));
        QCOMPARE(OnlineError::expired().description(), QStringLiteral("Session expired. Please join again."));
        QCOMPARE(OnlineError::badResponse().description(),
                 QStringLiteral("Incompatible server response. Check the server address."));
        // Neither the number nor the text of the transport error reaches the user; the sentence
        // shown is a general one.
        QCOMPARE(failureText(TransportError{4, "timeout"}),
                 QStringLiteral("Can’t reach the server. Check the address and your connection."));
    }

    void tickFromRide_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("solo"); // NaN: none
        QTest::addColumn<qint64>("watts");
        QTest::addColumn<int>("rpm"); // −1: none
        QTest::addColumn<double>("wantSpeed");
        QTest::addColumn<double>("wantSolo");
        QTest::addColumn<qint64>("wantWatts");
        QTest::addColumn<qint64>("wantRpm");
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("plain") << false << 9.0 << 8.0 << qint64(200) << 90 << 9.0 << 8.0 << qint64(200) << qint64(90);
        // Pausing sends zero for both speeds, power and cadence, although the ride still holds 9,
        // 8, 200 and 90.
        QTest::newRow("paused") << true << 9.0 << 8.0 << qint64(200) << 90 << 0.0 << 0.0 << qint64(0) << qint64(0);
        // Without a solo speed the tick sends the normal speed for it, here 9; without a cadence
        // it sends 0.
        QTest::newRow("no cadence") << false << 9.0 << none << qint64(200) << -1 << 9.0 << 9.0 << qint64(200) << qint64(0);
        // Each value is cut to its upper limit: 50 to 45, 5000 to 4000 and 300 to 255. The solo
        // speed is absent and takes over the speed, so it ends at 45 as well.
        QTest::newRow("caps") << false << 50.0 << none << qint64(5000) << 300 << 45.0 << 45.0 << qint64(4000) << qint64(255);
        // Power is limited only upwards; −5 goes out as it is.
        QTest::newRow("negative watts stay") << false << 3.0 << 2.0 << qint64(-5) << 60 << 3.0 << 2.0 << qint64(-5) << qint64(60);
    }
    void tickFromRide()
    {
        QFETCH(bool, paused);
        QFETCH(double, speed);
        QFETCH(double, solo);
        QFETCH(qint64, watts);
        QFETCH(int, rpm);
        Ride ride = rideOn(RideWorld(RideWorld::Kind::vuraz), 500);
        // Together with the offset of 500 this gives the 20500 expected below. On this world the
        // sum is sent whole; tickOnRoute covers the route, where it is cut at the end.
        ride.distance = 20000;
        ride.ascent = 33.5;
        ride.speed = speed;
        ride.soloSpeed = std::isnan(solo) ? std::nullopt : std::optional<double>(solo);
        ride.watts = watts;
        ride.rpm = rpm < 0 ? std::nullopt : std::optional<std::int64_t>(rpm);
        const OnlineTick t = OnlineTick::fromRide(ride, paused);
        QFETCH(double, wantSpeed);
        QFETCH(double, wantSolo);
        QFETCH(qint64, wantWatts);
        QFETCH(qint64, wantRpm);
        QCOMPARE(t.speed, wantSpeed);
        QCOMPARE(t.soloSpeed, wantSolo);
        QCOMPARE(t.watts, wantWatts);
        QCOMPARE(t.rpm, wantRpm);
        // Distance, ascent, bike and colour whatever the pause.
        QCOMPARE(t.distance, 20500.0);
        QCOMPARE(t.ascent, 33.5);
        QCOMPARE(t.bike, QStringLiteral("terraRace"));
        QCOMPARE(t.color, 0xFF5322u);
        QCOMPARE(t.paused, paused);
        // fromRide leaves these four optional fields empty. As tickEncoding shows, an empty one is
        // left out of the message.
        QVERIFY(!t.design && !t.latitude && !t.longitude && !t.friends);
    }

    // NaN turns into the cap of 45 for both speeds. JSON has no way to write NaN, so the value
    // must be replaced before the tick can be sent.
    void tickNotANumberSpeedIsCapped()
    {
        Ride ride = rideOn(RideWorld(RideWorld::Kind::vuraz), 0);
        ride.speed = std::numeric_limits<double>::quiet_NaN();
        const OnlineTick t = OnlineTick::fromRide(ride, false);
        QCOMPARE(t.speed, 45.0);
        QCOMPARE(t.soloSpeed, 45.0);
    }

    // The ride starts 1000 m into a 5000 m route. Ridden 4500 m would make 5500 and is cut to
    // 5000; 3900 m makes 4900 and passes; 4000 m meets the end exactly.
    void tickOnRoute_data()
    {
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("sent");
        QTest::newRow("past the end") << 4500.0 << 5000.0;
        QTest::newRow("before the end") << 3900.0 << 4900.0;
        QTest::newRow("exactly at the end") << 4000.0 << 5000.0;
    }
    void tickOnRoute()
    {
        QFETCH(double, distance);
        QFETCH(double, sent);
        // 5000 m route: 1251 samples 4 m apart.
        const auto track = trackfixture::flat(1251, 4);
        // Checks the fixture first: 1251 samples have 1250 gaps of 4 m. With another length the
        // expected values in the table would mean nothing.
        QCOMPARE(track->length(), 5000.0);
        Ride ride = rideOn(RideWorld::route(track), 1000);
        ride.distance = distance;
        QCOMPARE(OnlineTick::fromRide(ride, false).distance, sent);
    }

    void tickKitColour()
    {
        Ride ride = rideOn(RideWorld(RideWorld::Kind::vuraz), 0);
        RiderKit kit;
        // With no design in the kit, the colour sent comes from the jersey finish and the bike
        // name from the club bike.
        kit.jersey = RiderKit::Finish::cobalt;
        kit.clubBike = ClubBike::retro;
        ride.rider.kit = kit;
        QCOMPARE(OnlineTick::fromRide(ride, false).color, 0x3175FFu);
        QCOMPARE(OnlineTick::fromRide(ride, false).bike, QStringLiteral("retro"));
        // A jersey colour in the design takes precedence over the cobalt finish, which is still
        // set. The text #12ab34 is 0x12AB34, or 1223476 in decimal.
        kit.design = RiderKit::Design{{QStringLiteral("jerseyColor"), QStringLiteral("#12ab34")}};
        // The ride holds its own copy of the kit, so the changed one has to be assigned again.
        ride.rider.kit = kit;
        QCOMPARE(OnlineTick::fromRide(ride, false).color, 1223476u);
    }

    void tickEncoding()
    {
        OnlineTick t;
        t.distance = 10;
        t.bike = QStringLiteral("retro");
        t.watts = -5;
        auto bytes = t.encode();
        QVERIFY(bytes);
        // Unset optional fields are left out altogether, not written as null.
        QVERIFY(!bytes->contains("null"));
        const QJsonObject o = QJsonDocument::fromJson(*bytes).object();
        // QJsonObject returns its keys sorted, so this list is alphabetical and says nothing about
        // the order in the bytes. Comparing the whole list also catches a key that should not be
        // there.
        QCOMPARE(o.keys(), (QStringList{"ascent", "bike", "color", "distance", "paused", "rpm", "soloSpeed", "speed",
                                        "type", "watts"}));
        QCOMPARE(o.value("type").toString(), QStringLiteral("tick"));
        QCOMPARE(o.value("watts").toInteger(), -5);
        // The default of true makes the check fail if the key is absent; with the usual default of
        // false an absent key would pass unnoticed.
        QCOMPARE(o.value("paused").toBool(true), false);
        // The optional now holds a value, though its text is empty. Whether it holds one decides
        // if the key is written, not the text itself.
        t.design = QString();
        t.latitude = 53.5;
        t.longitude = 10;
        t.friends = true;
        const QJsonObject full = QJsonDocument::fromJson(*t.encode()).object();
        // The fallback x tells an absent key from a present but empty text.
        QCOMPARE(full.value("design").toString(QStringLiteral("x")), QString());
        QCOMPARE(full.value("latitude").toDouble(), 53.5);
        QCOMPARE(full.value("friends").toBool(), true);
        // A non-finite number does not encode.
        for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
            // Starts again from t, which encoded without trouble above. Only one field is bad at a
            // time, so a refusal can come only from that field.
            OnlineTick n = t;
            n.distance = bad;
            QVERIFY(!n.encode());
            n = t;
            n.ascent = bad;
            QVERIFY(!n.encode());
            n = t;
            n.latitude = bad;
            QVERIFY(!n.encode());
        }
    }

    // Rows mostly come in pairs around a limit, the last accepted value next to the first refused
    // one. A wrong JSON type or an absent required field is undecodable; a well-typed value out of
    // range, or a type name that is not known, is refused.
    void events_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("state") << stateJson() << Outcome::state;
        QTest::newRow("count 0") << QByteArray(R"({"type":"state","count":0,"green":false,"pace":1,"leader":"","best":0,"last":0})") << Outcome::refused;
        // The upper limit for pace belongs to the accepted range: 24 passes and 24.001 does not.
        QTest::newRow("pace 24") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":24,"leader":"","best":0,"last":0})") << Outcome::state;
        QTest::newRow("pace 24.001") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":24.001,"leader":"","best":0,"last":0})") << Outcome::refused;
        QTest::newRow("pace negative") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":-0.1,"leader":"","best":0,"last":0})") << Outcome::refused;
        // One flag is two code points, four UTF-16 units and eight UTF-8 bytes. Thirty of them
        // pass, so the limit of 30 counts characters as the reader sees them; counted in units the
        // text would be 120 long.
        QTest::newRow("leader 30") << QStringLiteral(R"({"type":"state","count":1,"green":false,"pace":1,"leader":"%1","best":0,"last":0})").arg(repeated("🇩🇪", 30)).toUtf8() << Outcome::state;
        QTest::newRow("leader 31") << QStringLiteral(R"({"type":"state","count":1,"green":false,"pace":1,"leader":"%1","best":0,"last":0})").arg(repeated("a", 31)).toUtf8() << Outcome::refused;
        // Both times may reach 86400 inclusive. The two rows below show that best and last are
        // checked separately, one below zero and one above the limit.
        QTest::newRow("best 86400") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":1,"leader":"","best":86400,"last":86400})") << Outcome::state;
        QTest::newRow("best -0.5") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":1,"leader":"","best":-0.5,"last":0})") << Outcome::refused;
        QTest::newRow("last too long") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":1,"leader":"","best":0,"last":86400.5})") << Outcome::refused;
        // A fraction cannot become an integer, so this fails while decoding and never reaches the
        // range check. The next row shows that 1.0 counts as whole and is taken.
        QTest::newRow("count fraction") << QByteArray(R"({"type":"state","count":1.5,"green":false,"pace":1,"leader":"","best":0,"last":0})") << Outcome::undecodable;
        QTest::newRow("count 1.0") << QByteArray(R"({"type":"state","count":1.0,"green":false,"pace":1,"leader":"","best":0,"last":0})") << Outcome::state;
        // The number is whole but far above what a 64-bit integer holds, about 9.2e18, so it fails
        // as a type error and not as a range error.
        QTest::newRow("count too big") << QByteArray(R"({"type":"state","count":1e30,"green":false,"pace":1,"leader":"","best":0,"last":0})") << Outcome::undecodable;
        QTest::newRow("green a string") << QByteArray(R"({"type":"state","count":1,"green":"no","pace":1,"leader":"","best":0,"last":0})") << Outcome::undecodable;
        // Null does not stand for an empty text in a required field.
        QTest::newRow("leader null") << QByteArray(R"({"type":"state","count":1,"green":false,"pace":1,"leader":null,"best":0,"last":0})") << Outcome::undecodable;
        QTest::newRow("pace missing") << QByteArray(R"({"type":"state","count":1,"green":false,"leader":"","best":0,"last":0})") << Outcome::undecodable;
        // For the optional fields null means the same as an absent key.
        QTest::newRow("designs null") << stateJson(",\"designs\":null,\"mapAvailable\":null,\"riders\":null,\"locations\":null") << Outcome::state;
        QTest::newRow("designs a number") << stateJson(",\"designs\":1") << Outcome::undecodable;
        QTest::newRow("riders not an array") << stateJson(",\"riders\":{}") << Outcome::undecodable;
        // One incomplete rider makes the whole message undecodable; the rider is not simply
        // skipped.
        QTest::newRow("rider without demo") << stateJson(R"(,"riders":[{"id":"a","name":"A","distance":1,"speed":1,"watts":1,"rpm":1,"bike":"","color":1,"green":false}])") << Outcome::undecodable;
        // This is 2 to the power of 32, one more than an unsigned 32-bit number can hold. The row
        // below uses the largest value that fits.
        QTest::newRow("rider colour too big") << stateJson(R"(,"riders":[{"id":"a","name":"A","distance":1,"speed":1,"watts":1,"rpm":1,"bike":"","color":4294967296,"green":false,"demo":false}])") << Outcome::undecodable;
        QTest::newRow("rider colour top") << stateJson(R"(,"riders":[{"id":"a","name":"A","distance":1,"speed":1,"watts":1,"rpm":1,"bike":"","color":4294967295,"green":false,"demo":false}])") << Outcome::state;
        QTest::newRow("rider negative colour") << stateJson(R"(,"riders":[{"id":"a","name":"A","distance":1,"speed":1,"watts":1,"rpm":1,"bike":"","color":-1,"green":false,"demo":false}])") << Outcome::undecodable;
        // Odd values in a rider do not cost the whole state, as long as their types fit. Ranges
        // and empty names are sorted out later, when RiderPack decides whom to draw.
        QTest::newRow("rider out of range kept") << stateJson(R"(,"riders":[{"id":"","name":"","distance":-1,"speed":500,"watts":-3,"rpm":999,"bike":"","color":1,"green":false,"demo":false}])") << Outcome::state;
        QTest::newRow("location bad latitude type") << stateJson(R"(,"locations":[{"id":"a","name":"A","latitude":"1","longitude":2,"trackID":"ab"}])") << Outcome::undecodable;
        QTest::newRow("cheer") << QByteArray(R"({"type":"cheer","name":"Ana"})") << Outcome::cheer;
        // An é takes more than one byte in UTF-8, so thirty of them pass only because the limit
        // does not count bytes.
        QTest::newRow("cheer 30 wide") << QStringLiteral(R"({"type":"cheer","name":"%1"})").arg(repeated("é", 30)).toUtf8() << Outcome::cheer;
        QTest::newRow("cheer 31") << QStringLiteral(R"({"type":"cheer","name":"%1"})").arg(repeated("a", 31)).toUtf8() << Outcome::refused;
        // A cheer needs a name, whereas the leader of a state may be empty, as in the first row.
        QTest::newRow("cheer empty") << QByteArray(R"({"type":"cheer","name":""})") << Outcome::refused;
        // An absent name is refused, while a name of the wrong type, as in the next row, is
        // undecodable. Here the absence counts as a broken rule and not as a decoding failure.
        QTest::newRow("cheer without name") << QByteArray(R"({"type":"cheer"})") << Outcome::refused;
        QTest::newRow("cheer name a number") << QByteArray(R"({"type":"cheer","name":5})") << Outcome::undecodable;
        // Type names are compared with case, so State is as unknown as finish in the next row.
        QTest::newRow("State") << QByteArray(R"({"type":"State","count":1,"green":false,"pace":1,"leader":"","best":0,"last":0})") << Outcome::refused;
        QTest::newRow("finish") << QByteArray(R"({"type":"finish"})") << Outcome::refused;
        // Without a type there is nothing to choose a message by, which counts as a decoding
        // failure, unlike an unknown type.
        QTest::newRow("no type") << QByteArray(R"({"count":1})") << Outcome::undecodable;
        QTest::newRow("not JSON") << QByteArray("hello") << Outcome::undecodable;
        // Valid JSON alone is not enough; the top level has to be an object.
        QTest::newRow("array") << QByteArray("[1]") << Outcome::undecodable;
        QTest::newRow("empty") << QByteArray() << Outcome::undecodable;
    }
    void events()
    {
        QFETCH(QByteArray, message);
        QFETCH(Outcome, outcome);
        QCOMPARE(outcomeOf(message), outcome);
    }

    void stateFields()
    {
        // Adds every optional part of a state plus two keys the decoder does not know, one inside
        // the location and one at the top level. Unknown keys have to be ignored, so that a server
        // may add fields.
        const QByteArray bytes = stateJson(QStringLiteral(",\"designs\":true,\"mapAvailable\":false,\"riders\":[%1],"
                                                          "\"locations\":[{\"id\":\"x\",\"name\":\"X\",\"latitude\":53.5,"
                                                          "\"longitude\":-10.25,\"trackID\":\"0a\",\"extra\":1}],\"unknown\":[1]")
                                               .arg(QString::fromLatin1(riderJson)));
        const auto r = OnlineEvent::decode(bytes);
        // Has to come before std::get, which would throw on another alternative. QVERIFY leaves
        // the method when it fails.
        QVERIFY(std::holds_alternative<OnlineEvent>(r));
        // Refers into r, so r has to stay alive and unchanged for the checks below.
        const OnlineState &s = std::get<OnlineEvent>(r).state;
        QCOMPARE(s.count, 2);
        QCOMPARE(s.pace, 7.5);
        QCOMPARE(s.designs, std::optional<bool>(true));
        QCOMPARE(s.mapAvailable, std::optional<bool>(false));
        QCOMPARE(s.riders.size(), 1);
        const OnlineRider &rider = s.riders[0];
        QCOMPARE(rider.id, QStringLiteral("r1"));
        QCOMPARE(rider.name, QStringLiteral("Ana"));
        QCOMPARE(rider.distance, 120.5);
        QCOMPARE(rider.speed, 9.5);
        QCOMPARE(rider.watts, 210);
        QCOMPARE(rider.rpm, 88);
        QCOMPARE(rider.bike, QStringLiteral("retro"));
        QCOMPARE(rider.color, 0xFF0000);
        QVERIFY(rider.green);
        QVERIFY(!rider.demo);
        QCOMPARE(rider.design, std::optional<QString>(QStringLiteral("abc")));
        QVERIFY(!rider.sharedKit);
        QVERIFY(s.locations);
        QCOMPARE(s.locations->size(), 1);
        QCOMPARE(s.locations->at(0), (RealLocation{"x", "X", 53.5, -10.25, "0a"}));
        // Without riders and locations: no riders.
        const auto bare = OnlineEvent::decode(stateJson());
        QVERIFY(std::get<OnlineEvent>(bare).state.riders.isEmpty());
        // Absent riders become an empty list, but absent locations stay an empty optional, which
        // keeps "not sent" distinct from "sent with no entries".
        QVERIFY(!std::get<OnlineEvent>(bare).state.locations);
        // Binary and text messages are the same bytes; the cheer keeps its name.
        QCOMPARE(std::get<OnlineEvent>(OnlineEvent::decode(R"({"type":"cheer","name":"Bo"})")).cheerName, QStringLiteral("Bo"));
    }

    // Decoding checks only that the fields are there with the right types; isValid then judges
    // their content. Where decodes is false the valid column is not looked at.
    void identity_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::addColumn<bool>("valid");
        const QByteArray token1024(1024, 'k');
        QTest::newRow("plain") << QByteArray(R"({"token":"abc","id":"u1","name":"Ana","guest":false})") << true << true;
        QTest::newRow("guest") << QByteArray(R"({"token":"abc","id":"u1","name":"Ana","guest":true})") << true << true;
        QTest::newRow("token with space") << QByteArray(R"({"token":"a b","id":"u1","name":"Ana","guest":false})") << true << false;
        // The token is spliced between two raw string pieces. 1024 characters are still valid; the
        // next row adds one k to reach 1025.
        QTest::newRow("token 1024") << (R"({"token":")" + token1024 + R"(","id":"u1","name":"Ana","guest":false})") << true << true;
        QTest::newRow("token 1025") << (R"({"token":")" + token1024 + R"(k","id":"u1","name":"Ana","guest":false})") << true << false;
        QTest::newRow("token non-ASCII") << QByteArray(R"({"token":"abcé","id":"u1","name":"Ana","guest":false})") << true << false;
        QTest::newRow("empty token") << QByteArray(R"({"token":"","id":"u1","name":"Ana","guest":false})") << true << false;
        QTest::newRow("empty id") << QByteArray(R"({"token":"abc","id":"","name":"Ana","guest":false})") << true << false;
        QTest::newRow("empty name") << QByteArray(R"({"token":"abc","id":"u","name":"","guest":false})") << true << false;
        QTest::newRow("name 31") << QByteArray(R"({"token":"abc","id":"u","name":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","guest":false})") << true << false;
        QTest::newRow("guest missing") << QByteArray(R"({"token":"abc","id":"u1","name":"Ana"})") << false << false;
        QTest::newRow("guest a string") << QByteArray(R"({"token":"abc","id":"u1","name":"Ana","guest":"no"})") << false << false;
    }
    void identity()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        QFETCH(bool, valid);
        const auto id = OnlineIdentity::decode(body);
        QCOMPARE(bool(id), decodes);
        // A failed decode leaves nothing to dereference, and rows that expect the failure still
        // have to pass.
        if (id)
            QCOMPARE(id->isValid(), valid);
    }

    void stats_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("full") << QByteArray(R"({"name":"Ana","meters":1200.5,"ascent":30,"seconds":600,"rides":3,"wins":1,"distanceRank":4,"sprintRank":9})") << true;
        // A null rank and an absent rank both mean no rank: distanceRank is null here and
        // sprintRank is not there at all.
        QTest::newRow("unranked") << QByteArray(R"({"name":"Ana","meters":0,"ascent":0,"seconds":0,"rides":0,"wins":0,"distanceRank":null})") << true;
        // The ride count has to be whole, while metres may have a fraction, as 1200.5 in the first
        // row.
        QTest::newRow("rides fraction") << QByteArray(R"({"name":"Ana","meters":0,"ascent":0,"seconds":0,"rides":0.5,"wins":0})") << false;
        QTest::newRow("meters missing") << QByteArray(R"({"name":"Ana","ascent":0,"seconds":0,"rides":0,"wins":0})") << false;
        QTest::newRow("rank a string") << QByteArray(R"({"name":"Ana","meters":0,"ascent":0,"seconds":0,"rides":0,"wins":0,"sprintRank":"1"})") << false;
    }
    void stats()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const auto s = OnlineStats::decode(body);
        // On a mismatch QCOMPARE returns from the method, so the rows checked below do not
        // dereference an empty result.
        QCOMPARE(bool(s), decodes);
        // The tag is a C string; wrapping the other side in QByteArray compares the text instead
        // of the addresses.
        if (QTest::currentDataTag() == QByteArray("full")) {
            QCOMPARE(s->meters, 1200.5);
            QCOMPARE(s->rides, 3);
            QCOMPARE(s->distanceRank, std::optional<std::int64_t>(4));
            QCOMPARE(s->sprintRank, std::optional<std::int64_t>(9));
        }
        if (QTest::currentDataTag() == QByteArray("unranked"))
            QVERIFY(!s->distanceRank && !s->sprintRank);
    }

    void leaders_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("both") << QByteArray(R"({"distance":[{"name":"A","value":5000},{"name":"B","value":10}],"sprint":[{"name":"C","value":12.25}]})") << true;
        // Both boards are optional, so an empty object decodes to a result without either of them.
        QTest::newRow("none") << QByteArray(R"({})") << true;
        // A single bad entry fails the whole reply, just as a bad rider does in a state.
        QTest::newRow("entry without value") << QByteArray(R"({"distance":[{"name":"A"}]})") << false;
        QTest::newRow("entry not an object") << QByteArray(R"({"sprint":[1]})") << false;
        QTest::newRow("board an object") << QByteArray(R"({"sprint":{}})") << false;
    }
    void leaders()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, decodes);
        const auto l = OnlineLeaders::decode(body);
        QCOMPARE(bool(l), decodes);
        if (QTest::currentDataTag() == QByteArray("both")) {
            QCOMPARE(l->distance->size(), 2);
            QCOMPARE(l->distance->at(1), (OnlineLeaders::Entry{"B", 10}));
            QCOMPARE(l->sprint->at(0).value, 12.25);
        }
        if (QTest::currentDataTag() == QByteArray("none"))
            QVERIFY(!l->distance && !l->sprint);
    }
};

// Creates only a QCoreApplication, so the tests run without a display. The moc file is included
// after the class because a class with Q_OBJECT is defined here in a source file and not in a
// header.
QTEST_GUILESS_MAIN(TestOnlineWire)
#include "tst_onlinewire.moc"
