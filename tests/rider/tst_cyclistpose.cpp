#include "rider/Cyclist.h"
#include "rider/RiderMath.h"

#include <QTest>

#include <cmath>

using namespace pm;
using namespace pm::rmath;

namespace {

// Inverse of a rigid transform (rotation and translation only).
Float4x4 rigidInverse(const Float4x4 &m)
{
    const Float3 x{m.columns[0].x, m.columns[0].y, m.columns[0].z};
    const Float3 y{m.columns[1].x, m.columns[1].y, m.columns[1].z};
    const Float3 z{m.columns[2].x, m.columns[2].y, m.columns[2].z};
    const Float3 t{m.columns[3].x, m.columns[3].y, m.columns[3].z};
    Float4x4 r;
    r.columns[0] = {x.x, y.x, z.x, 0};
    r.columns[1] = {x.y, y.y, z.y, 0};
    r.columns[2] = {x.z, y.z, z.z, 0};
    r.columns[3] = {-dot(x, t), -dot(y, t), -dot(z, t), 1};
    return r;
}

Float3 origin(const Float4x4 &m) { return {m.columns[3].x, m.columns[3].y, m.columns[3].z}; }

bool near(Float3 a, Float3 b, float tol) { return length(a - b) <= tol; }

Float3 f3(FrameGeometry::Point p) { return {p.x, p.y, p.z}; }

} // namespace

class TestCyclistPose : public QObject
{
    Q_OBJECT
private slots:
    void saddleLift_data();
    void saddleLift();
    void legLengthsFollowStature();
    void revolution_data();
    void revolution();
    void coastingStandsStill();
    void limitsSpinAndEffort();
    void pedalsMoveForward();
    void solverStretchesAndSurvivesDegenerateTargets();
};

void TestCyclistPose::saddleLift_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<float>("stature");
    QTest::addColumn<float>("rise");
    QTest::newRow("stature 1 keeps the saddle") << int(ClubBike::terraRace) << 1.0f << 0.0f;
    QTest::newRow("tall rider raises 0.102") << int(ClubBike::terraRace) << 1.15f << 0.102f;
    QTest::newRow("short rider lowers 0.102") << int(ClubBike::terraRace) << 0.85f << -0.102f;
    // The retro seat tube stands 0.152 above the top tube: the floor of 0.06 stops it at -0.092.
    QTest::newRow("saddle floor") << int(ClubBike::retro) << 0.85f << -0.092f;
    QTest::newRow("kubikes tall") << int(ClubBike::kubikes) << 1.15f << 0.102f;
}

void TestCyclistPose::saddleLift()
{
    QFETCH(int, frame);
    QFETCH(float, stature);
    QFETCH(float, rise);
    const FrameGeometry g = ClubBike(ClubBike::Case(frame)).frameGeometry();
    const Float3 lift = Cyclist::saddleLift(g, stature);
    QVERIFY2(std::abs(lift.y - rise) < 1e-5f, qPrintable(QString::number(lift.y)));
    // The shift runs along the seat tube.
    const Float3 tube = normalize(f3(g.seatTop) - f3(g.seatJoint));
    if (rise != 0)
        QVERIFY(length(cross(normalize(lift), tube)) < 1e-5f);
}

void TestCyclistPose::legLengthsFollowStature()
{
    const FrameGeometry g = ClubBike(ClubBike::terraRace).frameGeometry();
    const auto [t1, s1] = Cyclist::legLengths(g, 1);
    const auto [t2, s2] = Cyclist::legLengths(g, 1.15f);
    QVERIFY(t2 > t1 && s2 > s1);
    QCOMPARE_LT(std::abs(t1 / s1 - 0.507f / 0.493f), 1e-5f);
    // The legs reach slightly past the ankle at the bottom of the stroke.
    const Float3 seat = f3(g.saddle);
    const Float3 foot = f3(g.bottomBracket) - Float3{0, g.crankLength, 0} + Float3{0, 0.101f, 0.094f};
    QCOMPARE_LT(std::abs(t1 + s1 - 1.041f * length(foot - seat)), 1e-5f);
}

void TestCyclistPose::revolution_data()
{
    QTest::addColumn<int>("frame");
    QTest::addColumn<float>("spin");
    QTest::addColumn<float>("effort");
    QTest::addColumn<float>("stature");
    QTest::addColumn<float>("mass");
    QTest::newRow("terraRace cruising") << int(ClubBike::terraRace) << 1.0f << 0.5f << 1.0f << 0.0f;
    QTest::newRow("kubikes sprint") << int(ClubBike::kubikes) << 1.25f << 1.6f << 1.0f << 0.0f;
    QTest::newRow("retro short heavy") << int(ClubBike::retro) << 0.8f << 1.0f << 0.85f << 1.0f;
    QTest::newRow("muellrad tall light") << int(ClubBike::muellrad) << 1.1f << 0.2f << 1.15f << -1.0f;
    QTest::newRow("ardixRide coasting") << int(ClubBike::ardixRide) << 0.0f << 0.0f << 1.0f << 0.0f;
}

void TestCyclistPose::revolution()
{
    QFETCH(int, frame);
    QFETCH(float, spin);
    QFETCH(float, effort);
    QFETCH(float, stature);
    QFETCH(float, mass);

    Cyclist::PoseInput in;
    in.model = ClubBike::Case(frame);
    in.spin = spin;
    in.effort = effort;
    in.body.stature = stature;
    in.body.mass = mass;
    // A placement with heading and lean, as on a road.
    in.placement = translation({3, 0.2f, -40}) * rotY(0.7f) * rotZ(0.05f);
    const FrameGeometry g = in.model.frameGeometry();
    const auto [thigh, shin] = Cyclist::legLengths(g, stature);
    const Float3 bb = f3(g.bottomBracket);

    for (int step = 0; step < 72; ++step) {
        in.phase = float(step) * 6.283185f / 72;
        in.wheelAngle = in.phase * 2.6f;
        in.time = float(step) / 30;
        in.steer = 0.1f;
        const std::vector<Float4x4> m = Cyclist::pose(in);
        // The chain sections and cassette follow the rider's joints, except on frames without a chain.
        const bool chainless = in.model == ClubBike::kubikes || in.model == ClubBike::ardixRide;
        QCOMPARE(m.size(), std::size_t(chainless ? 23 : 32));
        for (const Float4x4 &x : m)
            QVERIFY(isFinite(x));

        const Float4x4 toBike = rigidInverse(m[0]);
        for (int side = 0; side < 2; ++side) {
            const float s = side == 0 ? 1 : -1;
            // The foot sits on its pedal circle, on its own side of the bike.
            const Float3 pedal = apply(toBike, origin(m[7 + 3 * side]));
            QCOMPARE_LT(std::abs(pedal.x - s * g.pedalOffset), 1e-4f);
            const float r = std::hypot(pedal.y - bb.y, pedal.z - bb.z);
            QVERIFY2(std::abs(r - g.crankLength) < 1e-4f, qPrintable(QString::number(r)));
            // The pedal lies on the crank arm.
            QVERIFY(near(pedal, apply(toBike * m[4], {s * g.pedalOffset, s * g.crankLength, 0}), 1e-4f));
            // The shin ends at the ankle above the pedal and the thigh at the knee.
            const Float3 ankle = apply(m[7 + 3 * side], {0, 0.101f, 0.094f});
            QVERIFY(near(apply(m[6 + 3 * side], {0, shin, 0}), ankle, 1e-4f));
            QVERIFY(near(apply(m[5 + 3 * side], {0, thigh, 0}), origin(m[6 + 3 * side]), 1e-4f));
            QVERIFY(near(origin(m[18 + side]), origin(m[6 + 3 * side]), 1e-5f));
            // The knee points forward.
            QCOMPARE_LT(apply(toBike, origin(m[18 + side])).z, apply(toBike, ankle).z + 0.2f);
            // The hands stay on the grips.
            const Float3 hand = apply(toBike, origin(m[14 + 3 * side]));
            QVERIFY(near(hand, {s * g.grip.x, g.grip.y, g.grip.z}, 1e-4f));
            // Elbows meet the forearms.
            QVERIFY(near(origin(m[20 + side]), origin(m[13 + 3 * side]), 1e-5f));
        }
        // The head sits above the hip, the hip on the saddle.
        const Float3 headPos = apply(toBike, origin(m[11]));
        const Float3 pelvis = apply(toBike, origin(m[22]));
        QCOMPARE_GT(headPos.y, pelvis.y + 0.2f);
        QCOMPARE_LT(headPos.z, pelvis.z); // leaning forward over the bars
        QVERIFY(near(origin(m[1]), origin(m[22]), 1e-5f));
    }
}

void TestCyclistPose::coastingStandsStill()
{
    Cyclist::PoseInput in;
    in.phase = 1.3f;
    in.spin = 0;
    in.effort = 0.5f;
    const std::vector<Float4x4> m = Cyclist::pose(in);
    QCOMPARE(m[0], Float4x4::identity());
    const FrameGeometry g = in.model.frameGeometry();
    // Wheels at angle 0 are pure translations to the axles.
    QCOMPARE(m[2], translation(f3(g.rearAxle)));
    QCOMPARE(m[3], translation(f3(g.frontAxle)));
    // Without spin the hip rests exactly on the saddle.
    QVERIFY(near(origin(m[22]), f3(g.saddle), 1e-6f));

    // At phase 0 the side-0 pedal is at the top, the other at the bottom.
    in.phase = 0;
    const std::vector<Float4x4> z = Cyclist::pose(in);
    const Float3 bb = f3(g.bottomBracket);
    QVERIFY(near(origin(z[7]), bb + Float3{g.pedalOffset, g.crankLength, 0}, 1e-6f));
    QVERIFY(near(origin(z[10]), bb + Float3{-g.pedalOffset, -g.crankLength, 0}, 1e-6f));

    // A tall rider sits 0.102 higher.
    in.body.stature = 1.15f;
    const std::vector<Float4x4> t = Cyclist::pose(in);
    QCOMPARE_LT(std::abs(origin(t[22]).y - g.saddle.y - 0.102f), 1e-5f);
}

void TestCyclistPose::limitsSpinAndEffort()
{
    Cyclist::PoseInput a, b;
    a.phase = b.phase = 0.9f;
    a.spin = 2;
    a.effort = 3;
    b.spin = 1.25f;
    b.effort = 1.6f;
    QCOMPARE(Cyclist::pose(a), Cyclist::pose(b));
    a.spin = -1;
    a.effort = std::nanf("");
    b.spin = 0;
    b.effort = 0;
    QCOMPARE(Cyclist::pose(a), Cyclist::pose(b));
    // Pedalling rocks the bike; coasting does not.
    b.spin = 1;
    QVERIFY(!(Cyclist::pose(b)[0] == Float4x4::identity()));
}

void TestCyclistPose::pedalsMoveForward()
{
    Cyclist::PoseInput in;
    const float z0 = origin(Cyclist::pose(in)[7]).z;
    in.phase = 0.2f;
    QCOMPARE_LT(origin(Cyclist::pose(in)[7]).z, z0); // forward is -z
}

void TestCyclistPose::solverStretchesAndSurvivesDegenerateTargets()
{
    // Out of reach: the bones stretch to meet the target.
    const Cyclist::Skeleton far = Cyclist::skeleton({0, 0, 0}, {0, -2, 0}, 0.4f, 0.4f, {0, 0, -1});
    QVERIFY(near(apply(far.lower, {0, 0.4f, 0}), {0, -2, 0}, 1e-4f));
    // Target on the root, hint along the limb: finite frames.
    const Cyclist::Skeleton same = Cyclist::skeleton({1, 1, 1}, {1, 1, 1}, 0.4f, 0.4f, {0, -1, 0});
    QVERIFY(isFinite(same.upper) && isFinite(same.lower) && isFinite(same.joint));
    // In reach: both bones keep their lengths and the joint bends toward the hint.
    const Cyclist::Skeleton bent = Cyclist::skeleton({0, 0, 0}, {0, -0.6f, 0}, 0.4f, 0.4f, {0, 0, -1});
    const Float3 knee = origin(bent.joint);
    QCOMPARE_LT(std::abs(length(knee) - 0.4f), 1e-5f);
    QCOMPARE_LT(knee.z, 0.0f);
}

QTEST_APPLESS_MAIN(TestCyclistPose)
#include "tst_cyclistpose.moc"
