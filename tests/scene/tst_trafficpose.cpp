#include "ride/RideWorld.h"
#include "ride/TrafficPass.h"
#include "scene/TrafficCarMesh.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace pm;

namespace {

Float3 xyz(Float4 v)
{
    return {v.x, v.y, v.z};
}

Float3 f3(Vec3f v)
{
    return {v.x, v.y, v.z};
}

bool near(Float3 a, Float3 b, float eps = 1e-4f)
{
    return length(a - b) < eps;
}

TrafficPass passAt(double age)
{
    TrafficPass p;
    p.id = 1;
    p.car.body = TrafficCar::Body::suv;
    p.approach = 5.8;
    p.returnLane = 1.6;
    p.age = age;
    return p;
}

} // namespace

class TestTrafficPose : public QObject
{
    Q_OBJECT

private slots:
    // The car's place, lane and heading at the sample ages of a pass on a built-in course.
    void placeAndHeading_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<double>("ahead");
        QTest::addColumn<double>("lateral");
        QTest::addColumn<bool>("turning");
        QTest::newRow("start") << 0.0 << -11.6 << -1.79 << false;
        QTest::newRow("level") << 2.0 << 0.0 << -1.79 << false;
        QTest::newRow("swerve begins") << 2.7 << 2.7 * 0.7 + (1 - std::exp(-0.7)) * 3.1 << -1.79 << false;
        QTest::newRow("halfway") << 3.525 << 1.525 * 2.7 + (1 - std::exp(-1.525)) * 3.1 << (1.6 - 1.79) / 2 << true;
        QTest::newRow("in lane") << 4.35 << 2.35 * 2.7 + (1 - std::exp(-2.35)) * 3.1 << 1.6 << false;
        QTest::newRow("pulling away") << 10.0 << 8 * 2.7 + (1 - std::exp(-8.0)) * 3.1 + 0.98 * 25 << 1.6 << false;
    }
    void placeAndHeading()
    {
        QFETCH(double, age);
        QFETCH(double, ahead);
        QFETCH(double, lateral);
        QFETCH(bool, turning);
        const RideWorld world(RideWorld::Kind::canyon);
        const TrafficPass pass = passAt(age);
        QVERIFY(std::fabs(pass.offset() - ahead) < 1e-9);
        QVERIFY(std::fabs(pass.lateral() - lateral) < 1e-9);

        const float lap = 1234.5f;
        const auto joints = trafficPassPose(pass, world, lap, 5000.0, 9.0f);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(joints[std::size_t(i)], Float4x4::identity());
        const RideWorld::Pose road = world.pose(float(ahead) + lap);
        const Float4x4 &B = joints[4];
        const Float3 origin = xyz(B.columns[3]);
        const Float3 expected = f3(RideWorld::offsetPoint(road, float(lateral), 0.008f));
        QVERIFY(near(origin, expected, 1e-3f));
        QCOMPARE(B.columns[3].w, 1.0f);
        // The car's front (-z) points along the road, turned toward the right while it swerves.
        const Float3 front = -xyz(B.columns[2]);
        const float side = dot(front, f3(road.right));
        if (turning) {
            QVERIFY(side > 0.05f);
            QVERIFY(std::fabs(std::atan2(side, dot(front, f3(road.tangent))) - float(pass.yaw(9.0))) < 1e-4f);
        } else {
            QVERIFY(std::fabs(side) < 1e-5f);
            QVERIFY(near(front, f3(road.tangent)));
        }
        // Wheels sit at their centres on the body.
        const auto centres = pass.car.wheelCenters();
        for (std::size_t i = 0; i < 4; ++i) {
            const Float3 hub = xyz(joints[5 + i].columns[3]);
            QVERIFY(near(hub, xyz(B * Float4{centres[i].x, centres[i].y, centres[i].z, 1})));
            // Turning about the axle keeps the wheel's x axis on the body's.
            QVERIFY(near(xyz(joints[5 + i].columns[0]), xyz(B.columns[0])));
        }
    }

    void wheelTurns()
    {
        const RideWorld world(RideWorld::Kind::dunes);
        TrafficPass pass = passAt(2.0); // level with the rider: offset 0
        const double R = double(pass.car.wheelRadius());
        // A quarter turn: the top of the wheel has rolled forward, along the direction of travel.
        const auto quarter = trafficPassPose(pass, world, 100.0f, R * std::numbers::pi / 2, 8.0f);
        const Float3 front = -xyz(quarter[4].columns[2]);
        QVERIFY(near(xyz(quarter[5].columns[1]), front, 1e-4f));
        // Early in a ride with the car behind, the angle is negative: a quarter turn backwards.
        pass.age = 0;
        const double behind = pass.offset();
        const auto early = trafficPassPose(pass, world, 0.0f, -behind - R * std::numbers::pi / 2, 0.0f);
        QVERIFY(near(xyz(early[6].columns[1]), xyz(early[4].columns[2]), 1e-4f));
        // Full turns wrap.
        pass.age = 2.0;
        const auto full = trafficPassPose(pass, world, 100.0f, R * 2 * std::numbers::pi * 3, 8.0f);
        QVERIFY(near(xyz(full[7].columns[1]), xyz(full[4].columns[1]), 1e-3f));
        // Values that are not numbers never reach the matrices.
        const auto bad = trafficPassPose(pass, world, 100.0f, std::nan(""), std::nanf(""));
        for (const Float4x4 &m : bad)
            for (const Float4 &c : m.columns)
                QVERIFY(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.w));
    }

    void standingRiderStillSwerves()
    {
        // With the rider standing the forward speed is still 8 m/s: the heading stays small.
        const TrafficPass pass = passAt(3.525);
        const double yaw = pass.yaw(0);
        QCOMPARE(yaw, std::atan2(1.5 * (1.6 + 1.79) / 1.65, 8.0));
        QVERIFY(yaw < 0.4);
    }
};

QTEST_APPLESS_MAIN(TestTrafficPose)
#include "tst_trafficpose.moc"
