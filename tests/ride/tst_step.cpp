/*
 * Drives simulated rides with chosen readings and time steps and compares speed, distance, samples
 * and test results with values worked out by hand. Rides come from build() with a fixed seed and
 * are mostly fed through advance(); groupHelp calls integrate() directly to look at single physics
 * steps. A plain copy of a Ride serves as a second continuation of the same state. Where a test
 * needs a place far along the course, it sets distance, speed and elapsed itself and resizes the
 * sample list to fit.
 */
#include "RouteFixture.h"

#include "ride/Ride.h"

#include <QTest>
#include <QUuid>

#include <cmath>

using namespace pm;

namespace {

// One tick of 1/60 s; sixty of them make a second, apart from floating-point rounding.
constexpr double tick = 1.0 / 60;

// An FTP of 250 keeps targets easy to check: 80 % is 200 W and 56 % is 140 W.
Rider testRider(qint64 ftp = 250)
{
    Rider r = Rider::makeDefault();
    r.ftp = ftp;
    return r;
}

// Puts the arguments tests vary most first and hands them to Ride::make in its own order. The seed
// 42 is fixed, so the traffic of a built ride can be compared with TrafficFlow::seeded(42).
Ride build(Mode mode, RideInput input = RideInput::bluetooth, const Workout &workout = Workout{},
           RideWorld world = RideWorld(RideWorld::Kind::vuraz), double offset = 0, Rider rider = testRider())
{
    return Ride::make(rider, world, offset, input, mode, workout, 42);
}

RideReading power(qint64 watts, qint64 cadence = 90)
{
    return RideReading{watts, cadence, 140};
}

// Feeds a constant reading for `seconds` of ride time in ticks of 1/60 s.
void ride(Ride &r, double seconds, const RideReading &reading, double dt = tick)
{
    // Rounds rather than truncates: 1/60 has no exact binary form, so a quotient just under a
    // whole number would otherwise lose a tick, and the tests that count samples to the second
    // would come up short.
    const qint64 ticks = qint64(std::llround(seconds / dt));
    for (qint64 i = 0; i < ticks; ++i)
        r.advance(reading, false, true, dt, 0);
}

} // namespace

class StepTest : public QObject
{
    Q_OBJECT

private slots:
    void building()
    {
        const Ride r = build(Mode::workout, RideInput::bluetooth, Workout::sweetSpot(),
                             RideWorld(RideWorld::Kind::dunes), 9000);
        // 9000 m is two laps of 4000 m and 1000 m more.
        QCOMPARE(r.routeOffset, 1000.0); // modulo the 4000 m lap
        QCOMPARE(r.title, Workout::sweetSpot().name);
        QCOMPARE(r.blocks, Workout::sweetSpot().blocks);
        QVERIFY(!r.customWorkout);
        QCOMPARE(r.gear, 12);
        QCOMPARE(r.simulatedHeart, 108.0);
        // The corner limits start wide open, with infinities that stand for no bend yet.
        QVERIFY(std::isinf(r.bends.local) && std::isinf(r.bends.center) && r.bends.center < 0);
        QCOMPARE(r.traffic, TrafficFlow::seeded(42));
        Workout mine = Workout::sweetSpot();
        // The workout is the built-in one except for its id, so a new id is enough to make it
        // count as custom.
        mine.id = QUuid::createUuid();
        QVERIFY(build(Mode::workout, RideInput::demo, mine).customWorkout);
        QCOMPARE(build(Mode::twenty).title, QStringLiteral("20 min test"));
        // Negative and NaN offsets fall back to the start instead of reaching the modulo.
        QCOMPARE(build(Mode::free, RideInput::demo, {}, RideWorld(), -5).routeOffset, 0.0);
        QCOMPARE(build(Mode::free, RideInput::demo, {}, RideWorld(), std::nan("")).routeOffset, 0.0);
        const RideWorld route = RideWorld::route(routefixture::straight(101));
        // The route is 400 m long. Unlike on a lap, an offset does not wrap here: 399 is kept,
        // while 400 and beyond restart at 0, since a ride set at the end would be complete before
        // it began.
        QCOMPARE(build(Mode::free, RideInput::demo, {}, route, 399).routeOffset, 399.0);
        QCOMPARE(build(Mode::free, RideInput::demo, {}, route, 400).routeOffset, 0.0);
        QVERIFY(!build(Mode::free, RideInput::demo, {}, route, 1e6).isComplete());
    }

    // A tick is cut at whole seconds and after the longest sub-step; the result equals the same
    // time given in those pieces, and differs from other cuts.
    void subSteps()
    {
        // 0.25 s is cut into 0.1, 0.1 and 0.05. Two ticks of 0.125 s are each cut into 0.1 and
        // 0.025, and this different sequence integrates to a slightly different distance.
        Ride one = build(Mode::free);
        one.advance(power(250), false, false, 0.25, 0);
        Ride pieces = build(Mode::free);
        for (double h : {0.1, 0.1, 0.05})
            pieces.advance(power(250), false, false, h, 0);
        // QCOMPARE compares doubles with a small relative tolerance, so the last bits may differ
        // here.
        QCOMPARE(one.speed, pieces.speed);
        QCOMPARE(one.distance, pieces.distance);
        Ride halves = build(Mode::free);
        halves.advance(power(250), false, false, 0.125, 0);
        halves.advance(power(250), false, false, 0.125, 0);
        QVERIFY(halves.distance != one.distance);

        // From 0.95 s a tick of 0.1 s splits at 1 s, and the sample of second 1 lies between.
        Ride r = build(Mode::free);
        r.advance(power(250), false, false, 0.95, 0);
        QVERIFY(r.points.isEmpty());
        // The copy is taken at 0.95 s, so both rides go on from the same state: one crosses second
        // 1 within a tick, the other stops on it.
        Ride ref = r;
        r.advance(power(250), false, false, 0.1, 0);
        ref.advance(power(250), false, false, 0.05, 0);
        QCOMPARE(ref.points.size(), 1);
        QCOMPARE(ref.points[0].second, 1);
        QCOMPARE(ref.elapsed, 1.0);
        QCOMPARE(r.points.size(), 1);
        QCOMPARE(r.points[0].second, ref.points[0].second);
        QVERIFY(std::abs(r.points[0].distance - ref.points[0].distance) < 1e-9);
        QVERIFY(std::abs(r.elapsed - 1.05) < 1e-12);

        // Irregular ticks still give exactly one sample per whole second.
        Ride irregular = build(Mode::free);
        // The tick lengths share no common step with the second, and 1.7 s is longer than the gap
        // between two samples, so neither a skipped nor a doubled second would go unnoticed.
        const double ticks[] = {0.013, 0.4, 0.0071, 0.33, 0.21, 1.7, 0.05};
        for (int i = 0; i < 40; ++i)
            irregular.advance(power(200), false, false, ticks[i % 7], 0);
        // Sample i belongs to second i + 1, which the later tests rely on when they index points
        // by time.
        for (int i = 0; i < irregular.points.size(); ++i)
            QCOMPARE(irregular.points[i].second, i + 1);
        QCOMPARE(irregular.points.size(), qsizetype(std::floor(irregular.elapsed)));

        // Nothing for dt ≤ 1e-8.
        Ride still = build(Mode::free);
        still.advance(power(250), false, false, 1e-9, 0);
        // With an expected value of 0 the relative tolerance is nil, so elapsed must not have
        // moved at all.
        QCOMPARE(still.elapsed, 0.0);
    }

    void bluetoothInput()
    {
        Ride r = build(Mode::free);
        // Power is clamped to 0…4000 W before it is used. The peak follows the clamped value, so a
        // reading of 5000 is recorded as 4000.
        r.advance(RideReading{-50, 90, 120}, false, false, tick, 0);
        QCOMPARE(r.watts, 0);
        r.advance(RideReading{5000, std::nullopt, std::nullopt}, false, false, tick, 0);
        QCOMPARE(r.watts, 4000);
        // Missing cadence and heart rate clear the values of the tick before; they are not held.
        // An empty reading likewise drops the power to 0.
        QVERIFY(!r.rpm && !r.heart);
        QCOMPARE(r.peak, 4000);
        r.advance(RideReading{}, false, false, tick, 0);
        QCOMPARE(r.watts, 0);
    }

    void demoInput()
    {
        // Flat at t = 0: 0.84 · 220 = 184.8 → 185 W plus 2 W per % of grade.
        Rider rider = testRider(220);
        Ride r = build(Mode::free, RideInput::demo, {}, RideWorld(), 0, rider);
        // Read before the first tick, while the ride is still at distance 0, as the demo power
        // depends on the grade there.
        const double grade = r.world.grade(0).grade;
        r.advance(RideReading{}, false, false, tick, 0);
        QCOMPARE(r.watts, std::llround(184.8 + 2 * grade));
        QCOMPARE(r.rpm, 88);
        Ride up = build(Mode::free, RideInput::demo, {}, RideWorld(), 0, rider);
        up.shift(1);
        QCOMPARE(up.gear, 13);
        up.advance(RideReading{}, false, false, tick, 0);
        // One gear above the starting gear 12 adds 10 W: 184.8 becomes 194.8 before the grade and
        // the rounding.
        QCOMPARE(up.watts, std::llround(194.8 + 2 * grade));
        // Heart rate starts at 108 and heads for 78 + 77 · W / FTP at 0.17 of the gap per second.
        QVERIFY(std::abs(r.simulatedHeart - (108 + tick * (r.watts / 220.0 * 77 + 78 - 108) * 0.17)) < 1e-12);
        // The shown heart rate is the simulated one rounded. On the flat, 185 W heads for about
        // 142.8, so one tick adds 34.8 · 0.17 / 60, roughly 0.1, and 108.1 still shows as 108.
        QCOMPARE(r.heart, 108);
        // With a target the demo rides it (plus a small wave).
        Ride erg = build(Mode::workout, RideInput::demo, Workout::steadyEndurance(), RideWorld(), 0, rider);
        erg.advance(RideReading{}, false, false, tick, 0);
        // At the first tick the wave must be too small to survive rounding.
        QCOMPARE(erg.watts, 110); // 50 % of 220
        // FTP 0: the heart heads for 199 without dividing by zero.
        Rider none = testRider(0);
        Ride zero = build(Mode::free, RideInput::demo, {}, RideWorld(), 0, none);
        ride(zero, 30, RideReading{});
        QVERIFY(std::isfinite(zero.simulatedHeart));
        // The heart rate closes in on 199 without reaching it: after 30 s at 0.17 per second the
        // starting gap of 91 has shrunk to about 0.6, so the upper bound is strict.
        QVERIFY(zero.simulatedHeart > 108 && zero.simulatedHeart < 199);
    }

    void blockEnds()
    {
        // Targets are 200 W for 300 s and 250 W for 60 s, 360 s in all.
        Workout w{QUuid::createUuid(), QStringLiteral("Two"),
                  {Interval::make("One", 300, 80), Interval::make("Two", 60, 100)}};
        Ride r = build(Mode::workout, RideInput::bluetooth, w);
        const double ticks[] = {0.07, 0.013, 0.29, 0.5};
        int i = 0;
        // Coarse ticks lead up to just before the border; fine ones of 0.0137 s then stop at the
        // first tick that changes the block. That bounds the overshoot to one tick, which the
        // check on elapsed below uses.
        while (r.elapsed < 299.5)
            r.advance(power(200), false, false, ticks[i++ % 4], 0);
        while (r.index == 0)
            r.advance(power(200), false, false, 0.0137, 0);
        // Second 300 is sampled before the block index moves on. In the other order this sample
        // would carry 250, the target of the second block.
        QCOMPARE(r.points[299].second, 300);
        QCOMPARE(r.points[299].erg, 200); // 80 % of 250: the last second keeps its block's target
        QVERIFY(!r.points[299].gear);
        QVERIFY(r.elapsed >= 300 && r.elapsed < 300.0137);
        // The time past the border is carried into the new block, so no ride time is lost when a
        // tick straddles two blocks.
        QVERIFY(std::abs(r.blockElapsed - (r.elapsed - 300)) < 1e-9);
        // The ride is already slightly past 300 s, so these 60 s would overrun the workout; it
        // must stop by itself with 360 samples.
        ride(r, 60, power(200));
        QVERIFY(r.isComplete());
        QCOMPARE(r.points.size(), 360);
        QCOMPARE(r.points.last().erg, 250);
        const Ride done = r;
        r.advance(power(200), false, false, 1, 0);
        QCOMPARE(r.elapsed, done.elapsed); // a complete ride does not move
        const RideSummary s = r.summary(500);
        QVERIFY(*s.workoutCompleted);
        QVERIFY(*s.customWorkout);
        QCOMPARE(s.duration, 360);
        QCOMPARE(s.mode, QStringLiteral("ERG workout"));
    }

    void shiftAndSkip()
    {
        Ride erg = build(Mode::workout, RideInput::bluetooth, Workout::quickSpins());
        for (int i = 0; i < 8; ++i)
            erg.shift(1);
        // In a workout shifting changes the bias and leaves the gear alone. A step is 5, so eight
        // steps would make 40, but the bias stops at 30; one step back gives 25.
        QCOMPARE(erg.bias, 30);
        QCOMPARE(erg.gear, 12);
        erg.shift(-1);
        QCOMPARE(erg.bias, 25);
        // The workout has twelve blocks: after eleven skips the last one is still running, and the
        // twelfth skip ends the ride. Complete in this way, it still does not count as a completed
        // workout.
        for (int i = 0; i < 11; ++i)
            erg.skipBlock();
        QVERIFY(!erg.isComplete());
        erg.skipBlock();
        QVERIFY(erg.isComplete());
        QVERIFY(erg.skipped);
        QVERIFY(!*erg.summary().workoutCompleted);

        // A ramp test ignores both shifting and skipping, so its fixed targets and block order
        // cannot be altered.
        Ride ramp = build(Mode::ramp);
        ramp.shift(1);
        QCOMPARE(ramp.bias, 0);
        QCOMPARE(ramp.gear, 12);
        ramp.skipBlock();
        QCOMPARE(ramp.index, 0);

        Ride free = build(Mode::free);
        free.skipBlock();
        // Skipping has nothing to act on in a free ride and must not leave the skipped flag
        // behind.
        QVERIFY(!free.skipped);
        for (int i = 0; i < 20; ++i)
            free.shift(1);
        // Gears stop at both ends: 20 steps up from 12 end at 24, and 30 down from there end at 1.
        QCOMPARE(free.gear, 24);
        for (int i = 0; i < 30; ++i)
            free.shift(-1);
        QCOMPARE(free.gear, 1);
    }

    // A whole 20-minute test fed a known power trace.
    void twentyMinuteTest_data()
    {
        QTest::addColumn<int>("effortSeconds");
        QTest::addColumn<bool>("estimates");
        QTest::newRow("full effort") << 1200 << true;
        QTest::newRow("finished a second early") << 1199 << false;
    }
    void twentyMinuteTest()
    {
        QFETCH(int, effortSeconds);
        QFETCH(bool, estimates);
        Ride r = build(Mode::twenty);
        // The blocks before the effort last 1200 s together, so the next second fed is the first
        // one of the effort.
        ride(r, 1200, power(200)); // warm-up, build, hard effort, recover
        QVERIFY(r.inTestEffort());
        // 250 W average over the effort, alternating 240 and 260 W each second.
        for (int s = 0; s < effortSeconds; ++s)
            ride(r, 1, power(s % 2 ? 260 : 240));
        // 600 seconds at 240 W and 600 at 260 W add up to 300000 W·s, an average of 250 W. The
        // estimate is 95 % of that, 237.5, and the half goes up to 238.
        if (estimates) {
            QCOMPARE(r.twentySamples, 1200);
            QCOMPARE(r.twentyTotal, 300000);
            QCOMPARE(r.testFTP(), 238); // 237.5 away from zero
            // The closing 300 s bring the total to 1200 + 1200 + 300 = 2700 s, and the easy 150 W
            // must not change the estimate.
            ride(r, 300, power(150));
            QVERIFY(r.isComplete());
            QCOMPARE(r.elapsed, 2700.0);
            const RideSummary s = r.summary();
            QCOMPARE(s.ftp, 238);
            QCOMPARE(s.duration, 2700);
        } else {
            // A single missing second is enough to withhold the estimate; it is not scaled up from
            // 1199 samples.
            QCOMPARE(r.twentySamples, 1199);
            QVERIFY(!r.testFTP());
            QVERIFY(!r.summary().ftp);
        }
        // A demo test never estimates; an invalid one neither.
        Ride demo = r;
        // Changing one field on a copy isolates its effect: in the full-effort row the same ride
        // does give 238.
        demo.source = RideInput::demo;
        QVERIFY(!demo.testFTP());
        Ride invalid = r;
        invalid.invalidTest = true;
        QVERIFY(!invalid.testFTP());
    }

    void rampTest()
    {
        Ride r = build(Mode::ramp);
        // The first block lasts 300 s and does not belong to the effort, so its 120 W are kept out
        // of the best minute.
        ride(r, 300, power(120));
        QCOMPARE(r.index, 1);
        QVERIFY(r.inTestEffort());
        ride(r, 59, power(300));
        QVERIFY(!r.testFTP()); // 59 s of ramp effort
        ride(r, 1, power(300));
        // bestMinute is a sum in W·s, not an average: 60 · 300 = 18000. The estimate is 75 % of
        // the 300 W average, 225.
        QCOMPARE(r.bestMinute, 18000);
        QCOMPARE(r.testFTP(), 225);
        ride(r, 30, power(100));
        // The window holds the latest 60 seconds, here half at 300 W and half at 100 W, a sum of
        // 12000. The lower sum must not replace the best one.
        QCOMPARE(r.window.size(), 60);
        QCOMPARE(r.windowSum, 30 * 300 + 30 * 100);
        QCOMPARE(r.bestMinute, 18000);
        QCOMPARE(r.testFTP(), 225);
        // The blocks carry the ramp targets: ramp 2 is 56 % of 250.
        QCOMPARE(r.currentTargetWatts(), 140);
        // No help in a test.
        r.advance(power(300), true, false, tick, 8);
        QCOMPARE(r.assistance, Ride::Assistance::none);
        QVERIFY(!r.assisted);
    }

    void lapsAndSprint()
    {
        // Crossing 8000 m from a start at 0 sets previousLap.
        Ride r = build(Mode::free);
        // The ride is set 5 m before the second line of the 4000 m lap. The 700 empty samples
        // match the 700 s elapsed, so sampling goes on at second 701.
        r.distance = 7995;
        r.speed = 10;
        r.elapsed = 700;
        r.points.resize(700);
        ride(r, 2, power(250));
        QVERIFY(r.previousLap);
        // The lap time is the crossing time minus the previous lapStart. That was still 0, since
        // the ride was moved here by hand, so both values agree.
        QVERIFY(std::abs(*r.previousLap - r.lapStart) < 1e-9);
        QVERIFY(r.lapStart > 700 && r.lapStart < 701);

        // From a 3000 m offset the first crossing only moves lapStart; the second sets previousLap.
        Ride offset = build(Mode::free, RideInput::bluetooth, {}, RideWorld(), 3000);
        // 3000 + 4995 puts the rider at 7995 m counted from the line, again 5 m short of a
        // crossing. The stretch ridden so far did not begin at a line, so it gives no lap time.
        offset.distance = 4995;
        offset.speed = 10;
        offset.elapsed = 500;
        offset.points.resize(500);
        ride(offset, 2, power(250));
        QVERIFY(!offset.previousLap);
        QVERIFY(offset.lapStart > 500);
        QCOMPARE(offset.lapCount(), 1);
        // 3000 + 12995 is 15995 m, just before the next line. Now lapStart marks a real crossing,
        // so a lap time can be given.
        offset.distance = 12995;
        ride(offset, 2, power(250));
        QVERIFY(offset.previousLap);

        // The sprint runs from 250 m to 450 m after the line.
        Ride s = build(Mode::free);
        // 8240 m is two laps and 240 m, 10 m before the sprint starts. At 12 m/s the rider enters
        // it within a second and, after the further 60 s, has left it at 8450 m.
        s.distance = 8240;
        s.speed = 12;
        s.elapsed = 800;
        s.points.resize(800);
        ride(s, 3, power(400));
        QVERIFY(s.sprint.startedAt);
        ride(s, 60, power(400));
        QVERIFY2(!s.sprint.startedAt, qPrintable(QStringLiteral("%1 %2 %3").arg(s.distance).arg(*s.sprint.startedAt).arg(s.speed)));
        QCOMPARE(s.sprint.attempts, 1);
        // The sprint is 200 m long, so a time over 10 s means an average below 20 m/s.
        QVERIFY(s.sprint.best && *s.sprint.best > 10 && *s.sprint.best < 60);
        QCOMPARE(s.sprint.last, s.sprint.best);
        QCOMPARE(s.summary().bestSprint, s.sprint.best);
    }

    void groupHelp()
    {
        // Band: 8 m/s pace from 5 m/s: +4 m/s² (capped), 5.4 m/s, 0.52 m in 0.1 s.
        Ride r = build(Mode::free);
        r.distance = 1000;
        r.speed = 5;
        r.watts = 200;
        r.rpm = 90;
        double h = 0.1;
        const double d = r.integrate(h, true, 8);
        QVERIFY(std::abs(r.speed - 5.4) < 1e-12);
        // The distance uses the mean of the old and the new speed: (5 + 5.4) / 2 · 0.1 = 0.52 m.
        QVERIFY(std::abs(d - 0.52) < 1e-12);
        QCOMPARE(r.assistance, Ride::Assistance::band);
        QVERIFY(r.assisted && r.soloSpeed);
        r.speed = 7.9;
        r.integrate(h, false, 8);
        // Close to the pace the pull fades with the gap: 0.1 m/s short gives 0.16 m/s², or 0.016
        // m/s in 0.1 s. At a gap of 3 m/s the same factor of 1.6 would give 4.8, hence the cap of
        // 4 above.
        QVERIFY(std::abs(r.speed - 7.916) < 1e-12);
        r.speed = 20;
        r.integrate(h, false, 40); // treated as 30
        QVERIFY(std::abs(r.speed - 20.4) < 1e-12);
        // After the band the rider returns to the kept solo speed.
        const double solo = *r.soloSpeed;
        r.integrate(h, false, 0);
        QCOMPARE(r.assistance, Ride::Assistance::none);
        QVERIFY(r.speed < solo + 0.5);
        QVERIFY(!r.soloSpeed);

        // Drafting: after it ends the solo speed restarts from the actual speed.
        Ride draft = build(Mode::free);
        draft.distance = 1000;
        draft.speed = 10;
        draft.watts = 250;
        draft.rpm = 90;
        // Five seconds of drafting with no band pace, enough for the real speed to pull ahead of
        // the solo speed that is tracked beside it.
        for (int i = 0; i < 50; ++i) {
            double k = 0.1;
            draft.integrate(k, true, 0);
        }
        QCOMPARE(draft.assistance, Ride::Assistance::draft);
        QVERIFY(draft.speed > *draft.soloSpeed);
        const double drafted = draft.speed;
        double k = 0.1;
        draft.integrate(k, false, 0);
        // Unlike after the band, the speed must not fall back to the solo value; it changes by no
        // more than one ordinary step.
        QVERIFY(std::abs(draft.speed - drafted) < 0.05);

        // No help in the sprint zone or without pedalling.
        Ride zone = build(Mode::free);
        // 300 m lies between 250 and 450 m, where the sprint is ridden without help.
        zone.distance = 300;
        zone.speed = 5;
        zone.watts = 200;
        zone.rpm = 90;
        k = 0.1;
        zone.integrate(k, true, 8);
        QCOMPARE(zone.assistance, Ride::Assistance::none);
        // Power alone is not enough: rpm is left unset here, which counts as not pedalling.
        Ride idle = build(Mode::free);
        idle.distance = 1000;
        idle.speed = 5;
        idle.watts = 200;
        k = 0.1;
        idle.integrate(k, true, 8); // no cadence
        QCOMPARE(idle.assistance, Ride::Assistance::none);
        QVERIFY(!idle.assisted);
    }

    void routeRide()
    {
        const RideWorld route = RideWorld::route(routefixture::straight(101)); // 400 m
        // Starting at 100 m leaves 300 m to ride.
        Ride r = build(Mode::free, RideInput::bluetooth, {}, route, 100);
        // On a route a tick of 0.1 s is three sub-steps of 1/30 s.
        Ride pieces = r;
        r.advance(power(300), false, false, 0.1, 0);
        for (int i = 0; i < 3; ++i)
            pieces.advance(power(300), false, false, 1.0 / 30, 0);
        QCOMPARE(r.distance, pieces.distance);
        // 600 s is far more than the rest needs. The ride ends at the finish by itself, and the
        // remaining ticks must change nothing.
        ride(r, 600, power(300));
        QVERIFY(r.isComplete());
        QCOMPARE(r.distance + r.routeOffset, 400.0);
        QCOMPARE(r.coursePosition(), 400.0);
        const double elapsed = r.elapsed;
        QVERIFY(elapsed < 100);
        // Whole ticks would leave elapsed at a multiple of 1/60 s. It is not one, because the last
        // step is shortened to land on 400 m instead of running past it.
        QVERIFY(std::abs(elapsed * 60 - std::round(elapsed * 60)) > 1e-9); // the last sub-step was cut short
        r.advance(power(300), false, false, 1, 0);
        QCOMPARE(r.elapsed, elapsed);
        const RideSummary s = r.summary();
        QCOMPARE(s.routeID, QStringLiteral("00112233445566778899aabbccddeeff"));
        QCOMPARE(s.routeLength, 400.0);
        QCOMPARE(s.routeOffset, 100.0);
        // A route ride stores no built-in course; its course id is made from the route id with a
        // "gpx-" prefix.
        QVERIFY(!s.course);
        QCOMPARE(s.courseID(), QStringLiteral("gpx-00112233445566778899aabbccddeeff"));
    }

    void cornerOnRoute()
    {
        // Approaching a 20 m bend at 12 m/s the speed falls by at most 0.85 · lateral · h per sub-step.
        const RideWorld route = RideWorld::route(routefixture::bend(50, 20, M_PI / 2, 60));
        Ride r = build(Mode::free, RideInput::bluetooth, {}, route, 150);
        r.speed = 12;
        // Dropped because the speed was set by hand and a kept solo speed need not agree with it.
        r.soloSpeed.reset();
        bool braked = false;
        double before = r.speed;
        for (int i = 0; i < 150 && r.distance < 80; ++i) {
            r.advance(power(150), false, false, 1.0 / 30, 0);
            // With a lateral limit of 4.4129925 m/s² the allowed loss is about 0.125 m/s per step.
            // A sudden drop to the corner speed would fail here.
            QVERIFY(before - r.speed <= 0.85 * 4.4129925 / 30 + 1e-9);
            if (r.brakeWatts > 0) {
                braked = true;
                QVERIFY(r.speed < before);
            }
            before = r.speed;
        }
        QVERIFY(braked);
        // The corner allows v² = 4.4129925 · 20, about 88.3, or 9.4 m/s. The bound of 100, which
        // is 10 m/s, leaves some room.
        QVERIFY(r.speed * r.speed < 100);

        // Built-in worlds keep their corner limits open.
        Ride world = build(Mode::free);
        ride(world, 5, power(300));
        QVERIFY(std::isinf(world.bends.local) && world.bends.lateral == 0);
    }

    void summaryOfFreeRide()
    {
        Ride r = build(Mode::free, RideInput::demo);
        ride(r, 30, RideReading{});
        r.joules = 1234500;
        const RideSummary s = r.summary(123.5);
        // 1234500 J is 1234.5 kJ, and the half rounds up.
        QCOMPARE(s.kilojoules, 1235);
        QCOMPARE(s.date, 123.5);
        QCOMPARE(s.input, QStringLiteral("Demo"));
        QCOMPARE(s.course, RideWorld(RideWorld::Kind::vuraz));
        QVERIFY(!s.routeOffset && !s.routeID);
        // The field is set for a free ride too, with the value false, so it can be read without
        // checking for a workout.
        QVERIFY(!*s.workoutCompleted);
        QVERIFY(!s.trafficReports);
        // Thirty samples are enough for a best 5 s but not for a best minute, which stays unset
        // rather than 0.
        QVERIFY(s.analytics && s.analytics->best5s && !s.analytics->best1min);
        // The reference time is far in the future, so the date cannot be the reason for the
        // refusal; the demo input is.
        QVERIFY(!s.countsTowardProgress(r.rider.id, 1e12));
        QCOMPARE(s.duration, 30);
        QVERIFY(s.ascent >= 0);
    }
};

QTEST_GUILESS_MAIN(StepTest)
#include "tst_step.moc"
