/*
 * Checks RideWorld against fixed figures, both for the built-in worlds and for routes made from
 * track samples. The data methods fill rows that Qt Test feeds one at a time to the test of the
 * matching name, with the world carried as an int and cast back to its Kind. One pair looks at a
 * whole sampled lap, the other at single distances along it, and a further test covers the point
 * where one lap meets the next. The class has no fields, and each test builds its own worlds.
 */
#include "RouteFixture.h"

#include "ride/RideWorld.h"

#include <QTest>

#include <cmath>

using namespace pm;

namespace {
// The bound is inclusive. A NaN on either side makes the comparison false, so a NaN result fails
// the check instead of slipping through.
bool near(double a, double b, double eps)
{
    return std::abs(a - b) <= eps;
}
} // namespace

class WorldTest : public QObject
{
    Q_OBJECT

private slots:
    void catalogue()
    {
        const QList<RideWorld> all = RideWorld::allCases();
        QCOMPARE(all.size(), 8);
        QStringList ids, names;
        for (const RideWorld &w : all) {
            ids << w.rawValue();
            names << w.name();
        }
        // The order counts as well as the content: the first and last name checks below depend on
        // it.
        QCOMPARE(ids, (QStringList{"vuraz", "dunes", "fjord", "alpine", "blossom", "canyon", "ember", "midnight"}));
        QCOMPARE(names.first(), QStringLiteral("Vuraz Coast"));
        QCOMPARE(names.last(), QStringLiteral("Midnight Circuit"));
        QCOMPARE(RideWorld(RideWorld::Kind::alpine).lapLength(), 24000.0);
        QCOMPARE(RideWorld(RideWorld::Kind::dunes).lengthText(), QStringLiteral("4 km"));
        // Kind::real given without a track compares equal to vuraz.
        QCOMPARE(RideWorld(RideWorld::Kind::real), RideWorld(RideWorld::Kind::vuraz));
        QCOMPARE(RideWorld::initRawValue(QStringLiteral("ember"))->kind(), RideWorld::Kind::ember);
    }

    // The path figures of the built-in worlds: minimum, maximum, ascent per lap, lap drift.
    void paths_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<qint64>("ascent");
        QTest::addColumn<double>("driftX");
        QTest::addColumn<double>("driftZ");
        // The cast on the ascent is needed because a row takes each value's own type: a bare 116
        // would be an int and would not match the qint64 column.
        QTest::newRow("vuraz") << int(RideWorld::Kind::vuraz) << 24.0 << 84.7 << qint64(116) << -0.1 << -7654.5;
        QTest::newRow("alpine") << int(RideWorld::Kind::alpine) << 124.2 << 452.3 << qint64(402) << 0.05 << -21569.2;
        QTest::newRow("dunes") << int(RideWorld::Kind::dunes) << 18.36 << 28.03 << qint64(21) << -1.17 << -3949.03;
        QTest::newRow("midnight") << int(RideWorld::Kind::midnight) << 12.23 << 25.51 << qint64(45) << 0.0 << -9534.08;
    }
    void paths()
    {
        QFETCH(int, kind);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(qint64, ascent);
        QFETCH(double, driftX);
        QFETCH(double, driftZ);
        const RideWorld w{RideWorld::Kind(kind)};
        QVERIFY2(near(w.minimumElevation(), minimum, 0.05), qPrintable(QString::number(w.minimumElevation())));
        QVERIFY2(near(w.maximumElevation(), maximum, 0.05), qPrintable(QString::number(w.maximumElevation())));
        QCOMPARE(w.ascent(), ascent);
        const QList<Vec3d> &P = RideWorld::pathPoints(RideWorld::Kind(kind));
        // Points lie one metre apart with both lap ends included, so the 4000 m dunes lap has 4001
        // of them.
        QCOMPARE(P.size(), qsizetype(w.lapLength()) + 1);
        // A lap need not close on itself in x and z, but it must end at its starting height, or
        // the road would jump where laps join.
        const Vec3d drift = P.last() - P.first();
        QVERIFY(near(drift.x, driftX, 0.06));
        QVERIFY(near(drift.y, 0, 1e-6));
        QVERIFY(near(drift.z, driftZ, 0.06));
    }

    // Pose, grade and elevation at a handful of distances per world.
    void poses_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::addColumn<double>("z");
        QTest::addColumn<double>("grade");
        const int v = int(RideWorld::Kind::vuraz);
        QTest::newRow("vuraz 0") << v << 0.0 << 0.0 << 40.1683 << 0.0 << 1.983825;
        QTest::newRow("vuraz 1234.5") << v << 1234.5 << 19.3222 << 75.9452 << -1182.3938 << -5.071946;
        QTest::newRow("vuraz 4000") << v << 4000.0 << 9.4627 << 41.5590 << -3844.1806 << 5.764728;
        // The z of -7752.4531 lies beyond the lap drift of -7654.5 in paths_data: positions carry
        // on from the previous lap rather than returning to the start.
        QTest::newRow("vuraz second lap") << v << 8100.0 << 18.6864 << 42.4670 << -7752.4531 << 2.905574;
        const int a = int(RideWorld::Kind::alpine);
        QTest::newRow("alpine 12000") << a << 12000.0 << 23.4392 << 441.1865 << -10797.2552 << -2.270223;
        const int e = int(RideWorld::Kind::ember);
        QTest::newRow("ember 10000") << e << 10000.0 << -18.0862 << 116.9745 << -9228.7293 << -8.255909;
        const int m = int(RideWorld::Kind::midnight);
        QTest::newRow("midnight 5000") << m << 5000.0 << 146.9234 << 20.5530 << -4767.0303 << -1.897361;
        const int b = int(RideWorld::Kind::blossom);
        QTest::newRow("blossom 6100") << b << 6100.0 << 47.8995 << 36.3401 << -5822.4312 << 0.397102;
    }
    void poses()
    {
        QFETCH(int, kind);
        QFETCH(double, distance);
        QFETCH(double, x);
        QFETCH(double, y);
        QFETCH(double, z);
        QFETCH(double, grade);
        const RideWorld w{RideWorld::Kind(kind)};
        const RideWorld::Pose p = w.pose(float(distance));
        // Positions are floats, and near z = -10797 neighbouring floats are about 0.001 apart, so
        // a much tighter bound than 2e-3 would fail on rounding alone.
        QVERIFY2(near(p.position.x, x, 2e-3) && near(p.position.y, y, 2e-3) && near(p.position.z, z, 2e-3),
                 qPrintable(QStringLiteral("%1 %2 %3").arg(p.position.x).arg(p.position.y).arg(p.position.z)));
        QVERIFY(near(w.grade(distance).grade, grade, 1e-6));
        QVERIFY(near(w.grade(distance).elevation, w.elevation(distance), 1e-12));
        // Elevation follows the formula, which the samples follow closely.
        QVERIFY(near(w.elevation(distance), y, 0.05));
        QVERIFY(near(p.tangent.length(), 1, 1e-6));
        QVERIFY(near(p.right.length(), 1, 1e-6));
        // With no vertical part in right, the x and z products below make up the whole dot
        // product, so zero means perpendicular even on a slope.
        QCOMPARE(p.right.y, 0.0f);
        QVERIFY(near(p.tangent.x * p.right.x + p.tangent.z * p.right.z, 0, 1e-6));
        const double L = w.lapLength();
        // The phase is the share of the current lap in radians: alpine at 12000 of 24000 m gives
        // pi.
        QVERIFY(near(p.phase, std::fmod(distance, L) * 2 * M_PI / L, 1e-5));
        // The last argument lifts the point by 1, while the sideways 2 leaves the height alone
        // because right is level.
        const Vec3f beside = RideWorld::offsetPoint(p, 2, 1);
        QVERIFY(near(beside.y, p.position.y + 1, 1e-4));
    }

    void lapEnds()
    {
        const RideWorld w(RideWorld::Kind::dunes);
        const QList<Vec3d> &P = RideWorld::pathPoints(RideWorld::Kind::dunes);
        const RideWorld::Pose start = w.pose(0);
        QCOMPARE(start.position.x, 0.0f);
        QCOMPARE(start.position.y, float(P.first().y));
        QCOMPARE(start.phase, 0.0f);
        // At exactly one lap the position is the last path point, not the first, although the
        // phase has already wrapped to 0.
        const RideWorld::Pose lap = w.pose(4000);
        QCOMPARE(lap.position.x, float(P.last().x));
        QCOMPARE(lap.position.z, float(P.last().z));
        QCOMPARE(lap.phase, 0.0f);
        // A NaN distance is read as the start of the lap.
        QCOMPARE(w.grade(std::nan("")).grade, w.grade(0).grade);
    }

    void routes()
    {
        const auto track = routefixture::straight(251, 0.4); // 1000 m climbing 10 %
        const RideWorld route = RideWorld::route(track);
        QVERIFY(route.isRoute());
        QCOMPARE(route.rawValue(), QStringLiteral("gpx-00112233445566778899aabbccddeeff"));
        // 251 and 11 samples still compare equal, so equality does not depend on the geometry.
        QCOMPARE(route, RideWorld::route(routefixture::straight(11)));
        QCOMPARE(route.lapLength(), 1000.0);
        QCOMPARE(route.lengthText(), QStringLiteral("1.00 km"));
        // 238 samples have 237 gaps of 4 m, which makes 948 m.
        QCOMPARE(RideWorld::route(routefixture::straight(238)).lengthText(), QStringLiteral("948 m"));
        // "%.2f km" as printf writes it: an exact tie goes to the even digit.
        const auto ofLength = [](double length) {
            std::vector<pm::Double3> samples;
            const int count = int(std::lround(length / 4.0)) + 1; // samples about 4 m apart
            for (int i = 0; i < count; ++i)
                samples.push_back({0, 50, -4.0 * i});
            return RideWorld::route(pm::RealTrack::make(QStringLiteral("00112233445566778899aabbccddeeff"),
                                                        QStringLiteral("ffeeddccbbaa99887766554433221100"),
                                                        QStringLiteral("Tie"), QString(), length, pm::TrackMap(),
                                                        std::move(samples)));
        };
        // 1.125, 1.375 and 20.125 are exact in binary, so these are true ties. Rounding halves up
        // would give 1.13 and 20.13; only 1.38 would stay the same.
        QCOMPARE(ofLength(1125).lengthText(), QStringLiteral("1.12 km"));
        QCOMPARE(ofLength(1375).lengthText(), QStringLiteral("1.38 km"));
        QCOMPARE(ofLength(20125).lengthText(), QStringLiteral("20.12 km"));
        // The unit is chosen before rounding: 999.5 is below 1000, so it stays in metres even
        // though it prints as 1000.
        QCOMPARE(ofLength(999.5).lengthText(), QStringLiteral("1000 m"));
        QCOMPARE(route.name(), QStringLiteral("Test loop"));
        // A 10.05 % slope reads as such, not as the sample's height change per unit direction.
        QVERIFY2(near(route.grade(500).grade, 100 * 0.4 / std::sqrt(15.84), 1e-6), qPrintable(QString::number(route.grade(500).grade)));
        // 500 m falls on sample 125, which has climbed 50 m from the base height of 50.
        QVERIFY(near(route.grade(500).elevation, 50 + 0.4 * 125, 0.01));
        // A wall steeper than 25 % reads exactly 25 %.
        const RideWorld steep = RideWorld::route(routefixture::straight(50, 1.6)); // 40 %
        // A rise of 1.6 over a level run of sqrt(16 - 2.56), about 3.67, would be roughly 44 %
        // without the limit.
        QVERIFY(near(steep.grade(100).grade, 25.0, 1e-9));
        const RideWorld::Pose p = route.pose(500);
        QVERIFY(near(p.phase, 500 * 2 * M_PI / 1000, 1e-5));
        // Each 4 m step along the slope covers only about 3.98 m on the level, so z is near
        // -497.5, not -500.
        QVERIFY(near(p.position.z, -std::sqrt(16 - 0.16) * 125, 0.01));
    }
};

QTEST_GUILESS_MAIN(WorldTest)
#include "tst_world.moc"
