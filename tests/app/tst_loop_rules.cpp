/*
 * Pins down the ride loop's decision functions with tables of inputs and expected results, calling
 * them directly without a running loop or a display. Small builders make the gate states,
 * readings, rides and room riders that the rows need. Each data function fills the table for the
 * test of the same name, which fetches one row at a time. The gate is the only rule here with a
 * memory: gateHolds changes the state passed to it, so its test compares that state as well as the
 * answer. Drafting and the ERG target are judged by their return values alone.
 */
#include "app/RideLoop.h"
#include "online/OnlineEvent.h"
#include "ride/Ride.h"
#include "ride/Rider.h"
#include "ride/RideWorld.h"
#include "ride/Workout.h"

#include <QTest>

#include <cmath>

using namespace pm::app;

// Lets the two gate types be columns of test data; the macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SpinUp)
Q_DECLARE_METATYPE(GateReading)

namespace {

// Below every real time stamp, so the first packet after a fresh start always counts as new.
constexpr double never = -std::numeric_limits<double>::infinity();

// With only `easing` given, this is a gate that has just started over: no packets counted, no
// start time. The other arguments put it partway through a count.
SpinUp gate(bool easing, int samples = 0, std::optional<double> start = std::nullopt, double lastPacket = never)
{
    SpinUp g;
    g.easing = easing;
    g.samples = samples;
    g.start = start;
    g.lastPacket = lastPacket;
    return g;
}

GateReading reading(std::optional<std::int64_t> cadence, double cadenceAt, bool unloaded = true, bool power = true)
{
    // Without power `watts` keeps its default, which is how a row stands for a trainer that
    // reports none.
    GateReading r;
    if (power)
        r.watts = 120;
    r.cadence = cadence;
    r.cadenceAt = cadenceAt;
    r.unloaded = unloaded;
    return r;
}

// A demo ride on the free course (an 8000 m lap) that has ridden `distance` m at `watts`.
pm::Ride freeRide(double distance, std::int64_t watts, pm::RideInput input = pm::RideInput::demo)
{
    pm::Ride ride = pm::Ride::make(pm::Rider::makeDefault(), pm::RideWorld(pm::RideWorld::Kind::vuraz), 0, input,
                                   pm::Mode::free, pm::Workout::builtIn().first());
    // Set directly, with no ride step run, so a row fixes the exact place and effort.
    ride.distance = distance;
    ride.watts = watts;
    return ride;
}

// `distance` is the other rider's total, not a place on the lap, so it may exceed 8000 m.
pm::OnlineRider roomRider(double distance, double speed, bool demo)
{
    pm::OnlineRider r;
    r.id = QStringLiteral("r1");
    r.distance = distance;
    r.speed = speed;
    r.demo = demo;
    return r;
}

} // namespace

// The ride loop's rules: the start gate, drafting and the trainer's ERG target.
class TestLoopRules : public QObject
{
    Q_OBJECT

private slots:
    void startGate_data()
    {
        QTest::addColumn<SpinUp>("before");
        QTest::addColumn<double>("now");
        QTest::addColumn<GateReading>("reading");
        QTest::addColumn<bool>("holds");
        QTest::addColumn<bool>("easing");
        QTest::addColumn<int>("samples");

        QTest::newRow("no power: starts over") << gate(true, 2, 10.0, 11.0) << 12.0 << reading(60, 12, true, false) << true << true << 0;
        QTest::newRow("no cadence: starts over") << gate(true, 2, 10.0, 11.0) << 12.0 << reading(std::nullopt, 12) << true << true << 0;
        QTest::newRow("first steady packet") << gate(true) << 100.5 << reading(50, 100) << true << true << 1;
        // A packet is known by its time stamp: 100 equals the last one counted, so the count stays
        // at 1.
        QTest::newRow("the same packet again") << gate(true, 1, 100.5, 100.0) << 100.6 << reading(50, 100) << true << true << 1;
        // Three packets are in, but only 101.6 - 100.0 = 1.6 s have passed since the start. The
        // next row has 2.0 s and opens, at 45 rpm, the lowest cadence that counts while easing.
        QTest::newRow("third packet within 1.8 s") << gate(true, 2, 100.0, 101.0) << 101.6 << reading(50, 101.5) << true << true << 3;
        QTest::newRow("third packet after 1.8 s opens") << gate(true, 2, 100.0, 101.0) << 102.0 << reading(45, 101.9) << false << false << 3;
        QTest::newRow("44 rpm while easing: starts over") << gate(true, 2, 100.0, 101.0) << 101.9 << reading(44, 101.8) << true << true << 0;
        QTest::newRow("stale cadence while easing: starts over") << gate(true, 2, 100.0, 101.0) << 104.1 << reading(50, 101.8) << true << true << 0;
        // The cadence's age is 101.0 - 101.8 = -0.8 s. An upper limit on age alone would let it
        // through, so a negative age has to start the gate over too.
        QTest::newRow("cadence stamped ahead of the clock") << gate(true, 2, 100.0, 101.0) << 101.0 << reading(50, 101.8) << true << true << 0;
        QTest::newRow("trainer not unloaded yet: starts over") << gate(true, 2, 100.0, 101.0) << 101.9 << reading(50, 101.8, false) << true << true << 0;
        // An open gate is more lenient than an easing one: 35 rpm keeps it open though 45 is
        // needed to open it, so a small dip doesn't stop the ride.
        QTest::newRow("open at 35 rpm") << gate(false, 3, 100.0, 101.8) << 110.0 << reading(35, 109.0) << false << false << 3;
        QTest::newRow("open, 34 rpm: holds and starts over") << gate(false, 3, 100.0, 101.8) << 110.0 << reading(34, 109.0) << true << true << 0;
        QTest::newRow("open, cadence 2.1 s old") << gate(false, 3, 100.0, 101.8) << 111.1 << reading(80, 109.0) << false << false << 3;
        QTest::newRow("open, cadence 2.3 s old: holds") << gate(false, 3, 100.0, 101.8) << 111.3 << reading(80, 109.0) << true << true << 0;
    }
    void startGate()
    {
        QFETCH(SpinUp, before);
        QFETCH(double, now);
        QFETCH(GateReading, reading);
        QFETCH(bool, holds);
        QFETCH(bool, easing);
        QFETCH(int, samples);
        // gateHolds writes to its argument, so it must run before the state is compared below.
        SpinUp g = before;
        QCOMPARE(gateHolds(g, now, reading), holds);
        QCOMPARE(g.easing, easing);
        QCOMPARE(g.samples, samples);
        // Starting over must clear the times as well as the count, or the next attempt would
        // measure its 1.8 s from the old start.
        if (samples == 0)
            QVERIFY(!g.start && std::isinf(g.lastPacket));
    }

    void drafting_data()
    {
        QTest::addColumn<double>("position");
        // A row's values must have exactly the column's type, hence the std::int64_t casts in the
        // rows.
        QTest::addColumn<std::int64_t>("watts");
        QTest::addColumn<double>("gap");
        QTest::addColumn<double>("speed");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<bool>("drafts");
        QTest::newRow("2 m behind") << 100.0 << std::int64_t(150) << 2.0 << 10.0 << true << true;
        QTest::newRow("12 m behind") << 100.0 << std::int64_t(150) << 12.0 << 10.0 << true << true;
        QTest::newRow("12.5 m behind") << 100.0 << std::int64_t(150) << 12.5 << 10.0 << true << false;
        QTest::newRow("1.5 m behind") << 100.0 << std::int64_t(150) << 1.5 << 10.0 << true << false;
        QTest::newRow("ahead of the rider") << 100.0 << std::int64_t(150) << -5.0 << 10.0 << true << false;
        // 100 + 8005 = 8105 m is 105 m on the 8000 m lap, so the gap is 5 m: laps ridden don't
        // matter, only places on the road.
        QTest::newRow("a lap and 5 m ahead") << 100.0 << std::int64_t(150) << 8005.0 << 10.0 << true << true;
        QTest::newRow("a rider of the other kind") << 100.0 << std::int64_t(150) << 5.0 << 10.0 << false << false;
        QTest::newRow("a rider at 1 m/s") << 100.0 << std::int64_t(150) << 5.0 << 1.0 << true << false;
        QTest::newRow("not pedalling") << 100.0 << std::int64_t(0) << 5.0 << 10.0 << true << false;
        QTest::newRow("in the sprint zone") << 300.0 << std::int64_t(150) << 5.0 << 10.0 << true << false;
        QTest::newRow("just past the sprint zone") << 451.0 << std::int64_t(150) << 5.0 << 10.0 << true << true;
    }
    void drafting()
    {
        QFETCH(double, position);
        QFETCH(std::int64_t, watts);
        QFETCH(double, gap);
        QFETCH(double, speed);
        QFETCH(bool, demo);
        QFETCH(bool, drafts);
        const pm::Ride ride = freeRide(position, watts);
        // Holds because the positions in the table are all within the first lap.
        QCOMPARE(ridePosition(ride), position);
        QCOMPARE(draftsBehind(ride, {roomRider(position + gap, speed, demo)}), drafts);
        // A Bluetooth ride drafts behind Bluetooth riders only.
        QCOMPARE(draftsBehind(freeRide(position, watts, pm::RideInput::bluetooth), {roomRider(position + gap, speed, !demo)}),
                 drafts);
    }
    // The same place and power draft in the table above, so only the empty list decides here.
    void noRiderNoDraft() { QVERIFY(!draftsBehind(freeRide(100, 150), {})); }

    void ergTarget_data()
    {
        QTest::addColumn<std::int64_t>("watts");
        QTest::addColumn<int>("sent");
        QTest::newRow("negative") << std::int64_t(-20) << 0;
        QTest::newRow("in range") << std::int64_t(250) << 250;
        QTest::newRow("the most") << std::int64_t(1200) << 1200;
        QTest::newRow("beyond") << std::int64_t(5000) << 1200;
    }
    void ergTarget()
    {
        QFETCH(std::int64_t, watts);
        QFETCH(int, sent);
        // Qualified because this test slot has the same name and would hide the function.
        QCOMPARE(pm::app::ergTarget(watts), sent);
    }
};

QTEST_GUILESS_MAIN(TestLoopRules)
#include "tst_loop_rules.moc"
