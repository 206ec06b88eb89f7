// The frame a ride tick makes, and the stored mix.
#include "sound/BikeMix.h"
#include "sound/BikeSoundFrame.h"
#include "sound/BikeSoundRules.h"

#include "bike/BikeRunningGear.h"
#include "ride/Ride.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace pm;
using namespace pm::sound;

// Checks the BikeSoundFrame that rideSoundFrame derives from a ride, a speech flag, a mix and a
// cadence, then the JSON form of BikeMix. The ride cases build a ride with rideOn and kitOn,
// overwrite its public fields and read the resulting frame, so no ride tick or audio output runs.
// The mix cases feed bytes to BikeMix::stored and fromJson. Expected numbers are mostly recomputed
// here from wheelRadius and the written-out formulas.
Q_DECLARE_METATYPE(pm::sound::HubVoice)

namespace {

// Passing nullopt gives a rider without a kit. World, mode and the remaining arguments are fixed,
// so rides differ just by kit until a test changes their fields.
Ride rideOn(std::optional<RiderKit> kit)
{
    Rider rider = Rider::makeDefault();
    rider.kit = std::move(kit);
    return Ride::make(rider, RideWorld(RideWorld::Kind::vuraz), 0, RideInput::demo, Mode::free, Workout{}, 1);
}

RiderKit kitOn(ClubBike frame, RiderKit::Design design = {})
{
    RiderKit kit;
    kit.clubBike = frame;
    // An empty design leaves kit.design as RiderKit sets it, so a test that names no parts
    // exercises the choice made by the frame alone.
    if (!design.isEmpty())
        kit.design = design;
    return kit;
}

} // namespace

class TestSoundFrame : public QObject
{
    Q_OBJECT

private slots:
    void treadAndGearingOfEveryClubFrame_data();
    void treadAndGearingOfEveryClubFrame();
    void tyresDecideTreadBeforeTheFrame();
    void riderWithoutKit();
    void hubVoiceFromDesign_data();
    void hubVoiceFromDesign();
    void inputsAreClampedAndSane();
    void freewheelRate();
    void loadAndBrake();
    void storedMix_data();
    void storedMix();
    void mixRoundTrip();
};

void TestSoundFrame::treadAndGearingOfEveryClubFrame_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<double>("tread");
    QTest::addColumn<double>("k");
    QTest::addColumn<double>("teeth");
    const struct { ClubBike::Case frame; double tread, k, teeth; } rows[] = {
        {ClubBike::terraRace, 0.55, 2, 42},   {ClubBike::stahlmaschine, 0, 2, 50}, {ClubBike::brff, 0.55, 2, 42},
        {ClubBike::backroadAL, 0.55, 2, 42},  {ClubBike::retro, 0, 2, 50},         {ClubBike::falkner, 0, 2, 50},
        {ClubBike::lavender, 0.55, 2, 42},    {ClubBike::muellrad, 0.55, 3, 42},   {ClubBike::ajcpt3, 0, 2, 50},
        {ClubBike::vanyon, 0, 2, 50},         {ClubBike::huso, 0, 2, 50},          {ClubBike::kubikes, 0.55, 3, 28},
        {ClubBike::ardixRide, 0, 3, 42},      {ClubBike::intec, 0, 2, 42},
    };
    // A club frame added to ClubBike without a row here stops the build. The check counts rows, so
    // a duplicated frame would still pass it.
    static_assert(std::size(rows) == ClubBike::count);
    for (const auto &r : rows)
        QTest::newRow(qPrintable(ClubBike(r.frame).key())) << int(r.frame) << r.tread << r.k << r.teeth;
}

void TestSoundFrame::treadAndGearingOfEveryClubFrame()
{
    QFETCH(int, frame);
    QFETCH(double, tread);
    QFETCH(double, k);
    QFETCH(double, teeth);
    const ClubBike club(static_cast<ClubBike::Case>(frame));
    // The helpers are checked directly first, then through a whole frame. With no tyres named in
    // the kit, both ways must give the same tread.
    QCOMPARE(treadOf(club), tread);
    QCOMPARE(freewheelGearing(club), k);
    const BikeSoundFrame f = rideSoundFrame(rideOn(kitOn(club)), false, BikeMix{}, 0);
    QCOMPARE(f.tread, tread);
    QCOMPARE(f.teeth, teeth);
    // The freewheel formula divides by this radius, so a zero or wrongly scaled value would spoil
    // every rate derived from it.
    QVERIFY(wheelRadius(club) > 0.2 && wheelRadius(club) < 0.4);
}

void TestSoundFrame::tyresDecideTreadBeforeTheFrame()
{
    // A knobby catalogue tyre on a slick frame, a slick one on a knobby frame, and a name the
    // catalogue does not know (the frame decides).
    QCOMPARE(rideSoundFrame(rideOn(kitOn(ClubBike::retro, {{"tyres", "Maxxis Rambler"}})), false, {}, 0).tread, 1.0);
    QCOMPARE(rideSoundFrame(rideOn(kitOn(ClubBike::terraRace, {{"tyres", "Continental GP 5000"}})), false, {}, 0).tread, 0.0);
    QCOMPARE(rideSoundFrame(rideOn(kitOn(ClubBike::terraRace, {{"tyres", "Tubeless Dream"}})), false, {}, 0).tread, 0.55);
}

void TestSoundFrame::riderWithoutKit()
{
    Ride ride = rideOn(std::nullopt);
    ride.speed = 10;
    ride.watts = 0;
    ride.rpm.reset();
    const BikeSoundFrame f = rideSoundFrame(ride, true, BikeMix{}, 0);
    QCOMPARE(f.tread, 0.55);
    QCOMPARE(f.teeth, 42.0);
    QCOMPARE(f.hub, HubVoice::stock);
    // Below 4 W the bike coasts, and with a cadence of 0 nothing is subtracted, which leaves the
    // full wheel rate: speed over circumference, using terraRace's radius.
    QCOMPARE(f.freewheelRPS, 10 / (2 * std::numbers::pi * wheelRadius(ClubBike::terraRace)));
    QVERIFY(f.speaking);
    QVERIFY(!f.solo);
    QCOMPARE(f.shiftID, 0u);
    // A kit without a club frame counts as terraRace too.
    RiderKit bare;
    bare.clubBike.reset();
    QCOMPARE(rideSoundFrame(rideOn(bare), false, {}, 0).teeth, 42.0);
}

void TestSoundFrame::hubVoiceFromDesign_data()
{
    QTest::addColumn<QString>("value");
    // This column type needs the metatype declaration at the top; QFETCH must name the same type.
    QTest::addColumn<HubVoice>("voice");
    QTest::newRow("Hope Pro 5") << "Hope Pro 5" << HubVoice::hope;
    QTest::newRow("Chris King") << "Chris King" << HubVoice::chrisKing;
    QTest::newRow("DT Swiss 240") << "DT Swiss 240" << HubVoice::dtSwiss;
    QTest::newRow("Onyx Vesper") << "Onyx Vesper" << HubVoice::onyx;
    QTest::newRow("Phil Wood") << "Phil Wood" << HubVoice::philWood;
    QTest::newRow("Stock") << "Stock" << HubVoice::stock;
    QTest::newRow("unknown") << "Campagnolo Record" << HubVoice::stock;
    QTest::newRow("case differs") << "hope pro 5" << HubVoice::stock;
    QTest::newRow("empty") << "" << HubVoice::stock;
}

void TestSoundFrame::hubVoiceFromDesign()
{
    QFETCH(QString, value);
    QFETCH(HubVoice, voice);
    QCOMPARE(rideSoundFrame(rideOn(kitOn(ClubBike::vanyon, {{"hubs", value}})), false, {}, 0).hub, voice);
    // Names that match no voice fall back to stock, whose raw value is "Stock" and not the text
    // given, so the round trip is checked just for rows whose name is a voice.
    if (voice != HubVoice::stock || value == "Stock")
        QCOMPARE(rawValue(voice), value);
}

void TestSoundFrame::inputsAreClampedAndSane()
{
    Ride ride = rideOn(kitOn(ClubBike::vanyon));
    ride.speed = -3;
    ride.brakeWatts = 400;
    BikeSoundFrame f = rideSoundFrame(ride, false, {}, 400);
    // QCOMPARE compares doubles relatively, so against 0.0 nothing but an exact zero passes.
    QCOMPARE(f.speed, 0.0);
    QCOMPARE(f.airSpeed, 0.0);
    // 400 W of braking would give 0.8 on a moving bike (250 W gives 0.5), but a bike that isn't
    // rolling forward has no brake sound.
    QCOMPARE(f.brake, 0.0);
    QCOMPARE(f.rpm, 300.0);
    // NaN fails every ordered comparison, so a plain clamp can let it through; both speed and
    // cadence must come out as 0.
    ride.speed = std::nan("");
    f = rideSoundFrame(ride, false, {}, std::nan(""));
    QCOMPARE(f.speed, 0.0);
    QCOMPARE(f.rpm, 0.0);
    QCOMPARE(rideSoundFrame(ride, false, {}, -20).rpm, 0.0);
    // On a built-in world the air is still and the road dry, whatever the weather says.
    ride.speed = 9;
    RideWeather rain;
    rain.precipitation = 3;
    rain.wind = 12;
    ride.weather = rain;
    f = rideSoundFrame(ride, false, {}, 90);
    QCOMPARE(f.airSpeed, 9.0);
    QCOMPARE(f.wet, 0.0);
    QCOMPARE(f.surface, ride.physics.surface);
}

void TestSoundFrame::freewheelRate()
{
    // Power below 4 W at 10 m/s on a 0.339 m wheel: 10/(2π·0.339) turns/s less the pedalled part.
    Ride ride = rideOn(kitOn(ClubBike::vanyon));
    const double r = wheelRadius(ClubBike::vanyon);
    ride.speed = 10;
    ride.watts = 2;
    ride.rpm = 0;
    const double wheel = 10 / (2 * std::numbers::pi * r);
    QCOMPARE(rideSoundFrame(ride, false, {}, 0).freewheelRPS, wheel);
    // 90 rpm is 1.5 crank turns a second; times the gearing of 2 that drives the hub at 3 turns/s.
    // With a wheel rate near 4.69 about 1.69 remains, and the result never drops below 0.
    QCOMPARE(rideSoundFrame(ride, false, {}, 90).freewheelRPS, std::max(0.0, wheel - 3));
    // Pedalling with power: no freewheeling, unless the cadence reads 0.
    ride.watts = 150;
    ride.rpm = 80;
    QCOMPARE(rideSoundFrame(ride, false, {}, 80).freewheelRPS, 0.0);
    // ride.rpm still holds 80 here, so the cadence that counts as 0 is the last argument; ride.rpm
    // matters by having a value at all, as the next case shows.
    QCOMPARE(rideSoundFrame(ride, false, {}, 0).freewheelRPS, wheel);
    ride.rpm.reset(); // no cadence reading at all: power decides
    QCOMPARE(rideSoundFrame(ride, false, {}, 0).freewheelRPS, 0.0);
    // k = 3 on kubikes.
    Ride kub = rideOn(kitOn(ClubBike::kubikes));
    kub.speed = 10;
    kub.watts = 0;
    const double kw = 10 / (2 * std::numbers::pi * wheelRadius(ClubBike::kubikes));
    // 60 rpm is one crank turn a second, times 3. No floor at 0 is needed: a radius under 0.4 puts
    // the wheel above 3.97 turns/s.
    QCOMPARE(rideSoundFrame(kub, false, {}, 60).freewheelRPS, kw - 3);
}

void TestSoundFrame::loadAndBrake()
{
    Ride ride = rideOn(kitOn(ClubBike::vanyon));
    ride.speed = 8;
    ride.watts = 200;
    BikeSoundFrame f = rideSoundFrame(ride, false, {}, 90);
    // Load is crank torque over 45, with torque as power divided by angular speed: 200 W at 90 rpm
    // is about 21.2 Nm, so 0.47.
    QCOMPARE(f.load, 200.0 * 30 / (std::numbers::pi * 90) / 45);
    f = rideSoundFrame(ride, false, {}, 10); // cadence floored at 30 rpm
    QCOMPARE(f.load, std::min(200.0 * 30 / (std::numbers::pi * 30) / 45, 1.0));
    ride.watts = 2000;
    // 2000 W at 90 rpm would be about 4.7, so the cap at 1 applies.
    QCOMPARE(rideSoundFrame(ride, false, {}, 90).load, 1.0);
    ride.brakeWatts = 250;
    // Full braking is 500 W, so 250 W gives 0.5 and the 900 W below, 1.8 uncapped, gives 1. The
    // speed of 8 set above matters, since a standing bike reports 0.
    QCOMPARE(rideSoundFrame(ride, false, {}, 90).brake, 0.5);
    ride.brakeWatts = 900;
    QCOMPARE(rideSoundFrame(ride, false, {}, 90).brake, 1.0);
}

void TestSoundFrame::storedMix_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("accepted");
    const BikeMix custom{false, true, 0.5, 0, 1, 0.25, 0.75};
    QTest::newRow("valid") << *custom.toJson() << true;
    // The levels here are the bare integers 0 and 1, so this row also shows that both ends of the
    // range are allowed.
    QTest::newRow("integers count as numbers")
        << QByteArray(R"({"enabled":true,"desktop":false,"master":1,"hub":0,"drivetrain":1,"tyres":0,"wind":1})") << true;
    // From here on each JSON object breaks a single rule. Its other levels differ from the
    // defaults, so keeping the good part of a bad mix would show up in storedMix.
    QTest::newRow("level 1.2")
        << QByteArray(R"({"enabled":true,"desktop":false,"master":1.2,"hub":0.9,"drivetrain":0.8,"tyres":0.6,"wind":0.5})") << false;
    QTest::newRow("negative level")
        << QByteArray(R"({"enabled":true,"desktop":false,"master":0.6,"hub":-0.1,"drivetrain":0.8,"tyres":0.6,"wind":0.5})") << false;
    QTest::newRow("missing key")
        << QByteArray(R"({"enabled":true,"desktop":false,"master":0.6,"hub":0.9,"drivetrain":0.8,"tyres":0.6})") << false;
    QTest::newRow("level as text")
        << QByteArray(R"({"enabled":true,"desktop":false,"master":"0.6","hub":0.9,"drivetrain":0.8,"tyres":0.6,"wind":0.5})") << false;
    QTest::newRow("switch as number")
        << QByteArray(R"({"enabled":1,"desktop":false,"master":0.6,"hub":0.9,"drivetrain":0.8,"tyres":0.6,"wind":0.5})") << false;
    QTest::newRow("null level")
        << QByteArray(R"({"enabled":true,"desktop":false,"master":null,"hub":0.9,"drivetrain":0.8,"tyres":0.6,"wind":0.5})") << false;
    QTest::newRow("not JSON") << QByteArray("@ByteArray(garbage") << false;
    QTest::newRow("array") << QByteArray("[1,2,3]") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestSoundFrame::storedMix()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, accepted);
    // stored always yields a usable mix: what fromJson accepts, or the complete defaults when the
    // bytes are rejected or absent.
    const BikeMix mix = BikeMix::stored(json);
    if (accepted)
        QCOMPARE(mix, *BikeMix::fromJson(json));
    else
        QCOMPARE(mix, BikeMix{});
    QCOMPARE(BikeMix::stored(std::nullopt), BikeMix{});
}

void TestSoundFrame::mixRoundTrip()
{
    const BikeMix defaults;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    QCOMPARE(defaults, (BikeMix{true, false, 0.65, 0.92, 0.82, 0.64, 0.55}));
    const BikeMix custom{false, true, 0.1, 0.2, 0.3, 0.4, 0.5};
    QCOMPARE(*BikeMix::fromJson(*custom.toJson()), custom);
    QVERIFY(!custom.toJson()->contains('\n'));
    BikeMix bad;
    bad.wind = std::nan("");
    // JSON has no NaN, so toJson returns no value instead of text that could not be read back as a
    // level.
    QVERIFY(!bad.toJson());
}

// No application object is created, so nothing in these tests may depend on an event loop.
QTEST_APPLESS_MAIN(TestSoundFrame)
#include "tst_soundframe.moc"
