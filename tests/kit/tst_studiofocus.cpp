/*
 * Checks the camera framing that a studio focus yields for a given rider pose, bike geometry and
 * view angle. The tests build small poses out of plain translations, so an expected target is a
 * fixed point plus an offset that can be added by hand. Table-driven tests take their rows from
 * the matching _data slot. Nothing is drawn, so the program runs without a GUI application.
 */
#include "kit/StudioFocus.h"

#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// A translation as a column-order transform.
StudioFocus::Transform moved(float x, float y, float z)
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
}

// Twelve transforms at the origin, except index 1, which carries the jersey target, and index 11,
// whose height drives the full framing.
std::vector<StudioFocus::Transform> poseWithHeadAt(float headY)
{
    std::vector<StudioFocus::Transform> pose(12, moved(0, 0, 0));
    pose[1] = moved(0, 1.0f, 0.1f);
    pose[11] = moved(0, headY, 0.3f);
    return pose;
}

} // namespace

class TestStudioFocus : public QObject
{
    Q_OBJECT

private slots:
    void keys()
    {
        QStringList keys;
        for (StudioFocus f : StudioFocus::allCases())
            keys << f.title();
        QCOMPARE(keys, (QStringList{"Full", "Jersey", "Face", "Frame", "Drive", "Crank", "Cassette", "Hub", "Bars", "Front", "Rear"}));
        // Keys are the exact titles: "Face" finds the head case, while the case's own name and a
        // lower-case title find nothing.
        QCOMPARE(StudioFocus::fromKey("Face"), StudioFocus(StudioFocus::head));
        QVERIFY(!StudioFocus::fromKey("jersey"));
        QVERIFY(!StudioFocus::fromKey("head"));
    }

    void fullFraming_data()
    {
        QTest::addColumn<float>("head");
        QTest::addColumn<float>("target");
        QTest::addColumn<float>("halfHeight");
        QTest::newRow("head 1.6 m") << 1.6f << 0.88f << 1.08f;
        // A head at 0.5 m meets the floor of 0.76. In both rows the half height is the target plus
        // 0.20.
        QTest::newRow("never below 0.76") << 0.5f << 0.76f << 0.96f;
    }
    void fullFraming()
    {
        QFETCH(float, head);
        QFETCH(float, target);
        QFETCH(float, halfHeight);
        const StudioFraming f = StudioFocus(StudioFocus::full).cameraPose(false, ClubBike(ClubBike::terraRace).frameGeometry(),
                                                                         poseWithHeadAt(head), 1.0);
        QCOMPARE(f.target[1], target);
        QCOMPARE(f.halfHeight, halfHeight);
        QCOMPARE(f.halfWidth, 1.03f);
        QCOMPARE(f.pitch, 0.17f);
        // With the first argument true the framing is fixed, so empty geometry and an empty pose
        // must be accepted.
        const StudioFraming bike = StudioFocus(StudioFocus::full).cameraPose(true, {}, {}, 1.0);
        QCOMPARE(bike, (StudioFraming{{0, 0.51f, 0}, 1.02f, 0.64f, 0.13f}));
    }

    void jerseyPitch_data()
    {
        QTest::addColumn<double>("azimuth");
        QTest::addColumn<double>("pitch");
        // The rows fit 0.12 + 0.65 * cos(azimuth): 0.77 at 0, 0.12 at a quarter turn, -0.53 at a
        // half turn, and a full turn repeats the first.
        QTest::newRow("front") << 0.0 << 0.77;
        QTest::newRow("quarter turn") << M_PI / 2 << 0.12;
        QTest::newRow("half turn") << M_PI << -0.53;
        QTest::newRow("unwrapped") << 2 * M_PI << 0.77;
    }
    void jerseyPitch()
    {
        QFETCH(double, azimuth);
        QFETCH(double, pitch);
        const StudioFraming f = StudioFocus(StudioFocus::jersey).cameraPose(false, {}, poseWithHeadAt(1.6f), azimuth);
        QVERIFY(std::abs(f.pitch - pitch) < 1e-6);
        // The torso's point carried by its transform.
        QCOMPARE(f.target, (std::array<float, 3>{0, 1.385f, 0.14f}));
    }

    void bikePoints()
    {
        const FrameGeometry g = ClubBike(ClubBike::terraRace).frameGeometry();
        // One transform is enough: these points move with index 0, so the expected values add 1, 2
        // and 3 on x, y and z.
        std::vector<StudioFocus::Transform> pose{moved(1, 2, 3)};
        const StudioFraming hub = StudioFocus(StudioFocus::hub).cameraPose(false, g, pose, 0);
        QCOMPARE(hub.target, (std::array<float, 3>{g.rearAxle.x + 1, g.rearAxle.y + 2, g.rearAxle.z + 3}));
        const StudioFraming drive = StudioFocus(StudioFocus::drive).cameraPose(false, g, pose, 0);
        QCOMPARE(drive.target[2], g.bottomBracket.z + 0.148f + 3);
        QCOMPARE(drive.halfWidth, 0.393f);
        const StudioFraming frame = StudioFocus(StudioFocus::frame).cameraPose(false, g, pose, 0);
        QCOMPARE(frame.target[1], (g.bottomBracket.y + g.headTop.y) / 2 + 0.025f + 2);
    }
};

QTEST_GUILESS_MAIN(TestStudioFocus)
#include "tst_studiofocus.moc"
