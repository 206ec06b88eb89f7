#include "ride/TrafficFlow.h"

#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// Runs the flow for `seconds` of moving sub-steps of dt.
void ride(TrafficFlow &flow, double seconds, double dt, bool demo = true, bool moving = true)
{
    const int steps = int(std::llround(seconds / dt));
    for (int i = 0; i < steps; ++i)
        flow.advance(demo, moving, dt);
}

} // namespace

class TestTrafficFlow : public QObject
{
    Q_OBJECT

private slots:
    void newFlow()
    {
        const TrafficFlow flow = TrafficFlow::seeded(0);
        QCOMPARE(flow.random.state, std::uint64_t(117));
        QVERIFY(!flow.next && !flow.pass);
        QCOMPARE(flow.serial, 0);
        QCOMPARE(flow.reports, 0);
        QCOMPARE(flow.honks, 0);
        QCOMPARE(TrafficFlow::seeded(1).random.state, std::uint64_t(0x9E3779B97F4A7C8AULL));
    }

    void carDraw()
    {
        // Seed 117: body draw 0.443 -> wagon, paint 0.804 -> violet, plate 0.641 -> 64.
        LandscapeRandom r{117};
        const TrafficCar car = TrafficCar::random(r);
        QCOMPARE(car.body, TrafficCar::Body::wagon);
        QCOMPARE(car.paint, 0xB46AEEu);
        QCOMPARE(car.plate, QStringLiteral("RV 64"));
        LandscapeRandom three{117};
        three.next();
        three.next();
        three.next();
        QCOMPARE(r.state, three.state);
        LandscapeRandom again{117};
        QCOMPARE(TrafficCar::random(again), car);
        QCOMPARE(qHash(TrafficCar::random(three = LandscapeRandom{117})), qHash(car));

        QCOMPARE(TrafficCar::plateText(7), QStringLiteral("RV 07"));
        QCOMPARE(TrafficCar::plateText(99), QStringLiteral("RV 99"));
        QVERIFY(!TrafficCar::bodyFromRaw(3));
        QVERIFY(!TrafficCar::bodyFromRaw(-1));
        QCOMPARE(*TrafficCar::bodyFromRaw(2), TrafficCar::Body::suv);

        // Extreme draws stay in range: the body clamps to suv, plates run 1...99.
        for (std::uint64_t seed = 0; seed < 2000; ++seed) {
            LandscapeRandom s{seed * 7919};
            const TrafficCar c = TrafficCar::random(s);
            const int number = c.plate.mid(3).toInt();
            QVERIFY(number >= 1 && number <= 99);
            QCOMPARE(c.plate.size(), 5);
        }
    }

    void wheels_data()
    {
        QTest::addColumn<int>("body");
        QTest::addColumn<float>("track");
        QTest::addColumn<float>("radius");
        QTest::addColumn<float>("halfBase");
        QTest::newRow("hatch") << 0 << 0.753f << 0.306f << 1.24f;
        QTest::newRow("wagon") << 1 << 0.771f << 0.319f << 1.36f;
        QTest::newRow("suv") << 2 << 0.79f << 0.354f << 1.33f;
    }
    void wheels()
    {
        QFETCH(int, body);
        QFETCH(float, track);
        QFETCH(float, radius);
        QFETCH(float, halfBase);
        TrafficCar car;
        car.body = *TrafficCar::bodyFromRaw(body);
        QCOMPARE(car.wheelRadius(), radius);
        const auto w = car.wheelCenters();
        QCOMPARE(w[0], (Vec3f{-track, radius, -halfBase}));
        QCOMPARE(w[1], (Vec3f{track, radius, -halfBase}));
        QCOMPARE(w[2], (Vec3f{-track, radius, halfBase}));
        QCOMPARE(w[3], (Vec3f{track, radius, halfBase}));
    }

    // A demo ride on seed 117: the first pass after 8 s, its honk, report window and end.
    void demoTimeline()
    {
        TrafficFlow flow = TrafficFlow::seeded(0);
        const double dt = 0.125; // exact in binary: 64 steps reach 8 s exactly
        ride(flow, 7.875, dt);
        QVERIFY(!flow.pass);
        QCOMPARE(flow.random.state, std::uint64_t(117)); // the demo's 8 s need no draw
        flow.advance(true, true, dt);
        QVERIFY(flow.pass);
        QCOMPARE(flow.serial, 1);
        QCOMPARE(flow.pass->id, 1);
        QCOMPARE(flow.pass->age, 0.0);
        QCOMPARE(flow.pass->car.plate, QStringLiteral("RV 64"));
        QCOMPARE(flow.pass->approach, double(6.180905818939209f));
        QCOMPARE(flow.pass->returnLane, double(1.6574047803878784f));
        QCOMPARE(*flow.next, double(180.01231384277344f));
        // Six draws for the pass.
        LandscapeRandom six{117};
        for (int i = 0; i < 6; ++i)
            six.next();
        QCOMPARE(flow.random.state, six.state);

        // Honk exactly once, in the sub-step that crosses 1.85 s.
        ride(flow, 1.75, dt); // age 1.75
        QCOMPARE(flow.honks, 0);
        flow.advance(true, true, dt); // 1.875
        QCOMPARE(flow.honks, 1);
        ride(flow, 1.25, dt); // 3.125
        QCOMPARE(flow.honks, 1);
        QVERIFY(!flow.report(1)); // too early
        flow.advance(true, false, 0.075); // standing: the pass still ages, to 3.2
        QCOMPARE(flow.pass->age, 3.2);
        QVERIFY(!flow.report(2)); // not the current pass
        QVERIFY(flow.report(1));
        QCOMPARE(*flow.pass->reportedAt, 3.2);
        QCOMPARE(flow.reports, 1);
        QVERIFY(!flow.report(1)); // once only
        QCOMPARE(flow.reports, 1);

        // The countdown ran during the pass (moving steps only) and the pass ends at 21 s.
        const double nextBefore = *flow.next;
        flow.advance(true, false, 1.0);
        QCOMPARE(*flow.next, nextBefore);
        ride(flow, 16.8, 0.1, true, false);
        QVERIFY(!flow.pass);
        QCOMPARE(flow.honks, 1);
        QCOMPARE(flow.serial, 1);
    }

    void reportWindow_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("3.19") << 3.19 << false;
        QTest::newRow("3.2") << 3.2 << true;
        QTest::newRow("15.19") << 15.19 << true;
        QTest::newRow("15.2") << 15.2 << false;
    }
    void reportWindow()
    {
        QFETCH(double, age);
        QFETCH(bool, accepted);
        TrafficFlow flow;
        QVERIFY(!flow.report(0)); // no pass
        flow.pass = TrafficPass{};
        flow.pass->id = 4;
        flow.pass->age = age;
        QCOMPARE(flow.report(4), accepted);
        QCOMPARE(flow.reports, accepted ? 1 : 0);
        QCOMPARE(flow.pass->reportedAt.has_value(), accepted);
    }

    void overshootAndTrainer()
    {
        // A sub-step crossing the due moment starts the pass with the overshoot as its age.
        TrafficFlow flow = TrafficFlow::seeded(0);
        flow.next = 0.05;
        flow.advance(false, true, 0.125);
        QVERIFY(flow.pass);
        QCOMPARE(flow.pass->age, 0.125 - 0.05);

        // A trainer ride: the first due time is drawn (120-240 s), seven draws when it starts in the
        // same call.
        TrafficFlow trainer = TrafficFlow::seeded(0);
        trainer.advance(false, true, 0.1);
        const double due = 0.1 + *trainer.next;
        QCOMPARE(due, 173.19229125976562); // the first draw of seed 117
        QVERIFY(due >= 120 && due < 240);
        ride(trainer, 110, 0.1, false);
        QVERIFY(!trainer.pass);
        TrafficFlow huge = TrafficFlow::seeded(0);
        huge.advance(false, true, 500);
        QVERIFY(huge.pass);
        LandscapeRandom seven{117};
        for (int i = 0; i < 7; ++i)
            seven.next();
        QCOMPARE(huge.random.state, seven.state);
    }

    void standingAndBadSteps()
    {
        TrafficFlow flow = TrafficFlow::seeded(3);
        flow.advance(true, false, 5.0);
        QVERIFY(!flow.next); // standing: nothing scheduled
        flow.advance(true, true, 1.0);
        QCOMPARE(*flow.next, 7.0);
        const TrafficFlow before = flow;
        flow.advance(true, true, 0.0);
        flow.advance(true, true, -1.0);
        flow.advance(true, true, std::nan(""));
        flow.advance(true, true, INFINITY);
        QVERIFY(flow == before);
    }

    void switchOffAndOn()
    {
        TrafficFlow flow = TrafficFlow::seeded(0);
        ride(flow, 8.0, 0.125);
        QVERIFY(flow.pass);
        ride(flow, 4.0, 0.125);
        QVERIFY(flow.report(1));
        const auto state = flow.random.state;
        flow.switchOff();
        QVERIFY(!flow.pass && !flow.next);
        QCOMPARE(flow.serial, 1);
        QCOMPARE(flow.reports, 1);
        QCOMPARE(flow.honks, 1);
        QCOMPARE(flow.random.state, state);
        // On again in the same demo ride: 120-240 s, not 8 s.
        flow.advance(true, true, 0.125);
        QVERIFY(*flow.next + 0.125 >= 120.0);
        ride(flow, 100, 0.125);
        QVERIFY(!flow.pass);
    }

    void motion()
    {
        TrafficPass pass;
        pass.approach = 5.8;
        pass.returnLane = 1.5;
        pass.age = 0;
        QCOMPARE(pass.offset(), -11.6);
        pass.approach = 7.3;
        QCOMPARE(pass.offset(), -14.6);
        pass.age = 2;
        QCOMPARE(pass.offset(), 0.0);
        // The slope is continuous at age 2: both sides close in at `approach`.
        const double h = 1e-6;
        pass.age = 2 - h;
        const double before = pass.offset();
        pass.age = 2 + h;
        const double after = pass.offset();
        QVERIFY(std::fabs((after - before) / (2 * h) - 7.3) < 1e-4);
        pass.age = 21;
        QVERIFY(pass.offset() > 300 && pass.offset() < 310);

        pass.age = 2.69;
        QCOMPARE(pass.lateral(), -1.79);
        QCOMPARE(pass.yaw(10), 0.0);
        pass.age = 4.35;
        QCOMPARE(pass.lateral(), 1.5);
        pass.age = 5;
        QCOMPARE(pass.yaw(10), 0.0);
        pass.age = 3.525;
        QVERIFY(std::fabs(pass.lateral() - (1.5 - 1.79) / 2) < 1e-12);
        const double middle = pass.yaw(0);
        pass.age = 3.0;
        QVERIFY(pass.yaw(0) > 0 && pass.yaw(0) < middle);
        // Standing rider: the forward speed is still at least 8 m/s.
        pass.age = 3.525;
        QCOMPARE(middle, std::atan2(1.5 * (1.5 + 1.79) / 1.65, 8.0));
        pass.age = std::nan("");
        QCOMPARE(pass.lateral(), -1.79);
        QVERIFY(std::isfinite(pass.yaw(std::nan(""))));
    }
};

QTEST_APPLESS_MAIN(TestTrafficFlow)
#include "tst_trafficflow.moc"
