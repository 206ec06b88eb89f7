/*
 * Checks how a route is built, named, reversed and sampled, and how its flat plane maps to
 * latitude and longitude. makeTrack turns plane points (x east, y height, z south) into a route,
 * and errorOf turns a refusal into a number that a data table can hold. The pose and road frame
 * tests use shapes whose geometry can be worked out by hand. The projection test takes its
 * expected values from a Python script, so it needs an interpreter at run time. The tests share
 * constants and helpers but no state, so their order does not matter.
 */
#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/TrackMap.h"

#include "TrackFixtures.h"

#include <QProcess>
#include <QSet>
#include <QTest>

#include "support/TestPython.h"

#include <numbers>

using trackfixture::eastward;

using namespace pm;

namespace {

// The pair given to makeTrack as a route's own id and the id of its reverse; reversing swaps them,
// which reverseTwice and identity rely on.
const QString idA = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString idB = QStringLiteral("fedcba9876543210fedcba9876543210");

// The length is passed separately from the samples, so that a row can make the two disagree. The
// samples are taken by value and moved on, which leaves a caller's own list intact for later
// comparisons.
std::shared_ptr<const RealTrack> makeTrack(std::vector<Double3> samples, double length, const QString &name = QStringLiteral("R"))
{
    return RealTrack::make(idA, idB, name, QStringLiteral("GPX elevation"), length, TrackMap(47, 8), std::move(samples));
}

// Gives the error as an int, or -1 when f returns normally; the data rows use the same -1 for
// "accepted". An exception of another type is not caught here and fails the test.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RealTrackException &e) {
        return int(e.error());
    }
    return -1;
}

// Samples 4 m apart in 3D climbing `rise` metres per sample.
std::vector<Double3> climbing(int n, double rise)
{
    // The horizontal part of a 4 m step by Pythagoras: a rise of 2 gives sqrt(12), about 3.46 m.
    // The rise must stay within 4 in size, or the root is not a number.
    const double run = std::sqrt(16 - rise * rise);
    std::vector<Double3> samples;
    for (int k = 0; k < n; ++k)
        samples.push_back({k * run, k * rise, 0});
    return samples;
}

} // namespace

class TestRealTrack : public QObject {
    Q_OBJECT

private slots:
    void construction_data();
    void construction();
    void names_data();
    void names();
    void reverseNames();
    void reverseTwice();
    void ascentAndRange();
    void poseClamps();
    void poseCrestAndClimb();
    void poseGradeNotLimited();
    void roadFrameBeyondEnds();
    void identity();
    void mapOrigin();
    void mapFoldsLongitude();
    void projectionAgreesWithGreatCircle();
};

// The rows sit in pairs on both sides of a limit. Six samples over 20 m are 4 m apart and pass;
// five fall under the distance error, while nine, 2.5 m apart, fall under the storage error.
void TestRealTrack::construction_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("lastHeight");
    QTest::addColumn<double>("extraStep");
    QTest::addColumn<double>("xShift");
    QTest::addColumn<int>("error");
    const int ok = -1;
    const int distance = int(RealTrackError::distance);
    const int storage = int(RealTrackError::storage);
    QTest::newRow("six samples over 20 m") << 6 << 20.0 << 0.0 << 0.0 << 0.0 << ok;
    QTest::newRow("five samples") << 5 << 20.0 << 0.0 << 0.0 << 0.0 << distance;
    QTest::newRow("19.9 m") << 6 << 19.9 << 0.0 << 0.0 << 0.0 << distance;
    QTest::newRow("nine samples over 20 m") << 9 << 20.0 << 0.0 << 0.0 << 0.0 << storage;
    QTest::newRow("height -500") << 6 << 20.0 << -500.0 << 0.0 << 0.0 << storage; // a 500 m step
    // The shift of -16 puts the last two samples at x = 0 and x = 4 before the extra step is
    // added. Their difference is then 4.01 itself, not the difference of two larger rounded
    // numbers, which could land on the wrong side of the tolerance.
    QTest::newRow("step spacing + 0.01") << 6 << 20.0 << 0.0 << 0.01 << -16.0 << ok;
    QTest::newRow("step spacing + 0.011") << 6 << 20.0 << 0.0 << 0.011 << -16.0 << storage;
    // The last sample counts: 509980 + 20 is exactly 510000 and is refused, while the next row
    // ends at 509999.9 and passes.
    QTest::newRow("x at 510000") << 6 << 20.0 << 0.0 << 0.0 << 509980.0 << storage;
    QTest::newRow("x just below 510000") << 6 << 20.0 << 0.0 << 0.0 << 509979.9 << ok;
}

void TestRealTrack::construction()
{
    QFETCH(int, count);
    QFETCH(double, length);
    QFETCH(double, lastHeight);
    QFETCH(double, extraStep);
    QFETCH(double, xShift);
    QFETCH(int, error);
    const double spacing = length / (count - 1);
    auto samples = eastward(count, spacing, [](int) { return 0.0; });
    for (auto &p : samples)
        p.x += xShift;
    samples.back().y = lastHeight;
    samples.back().x += extraStep;
    QCOMPARE(errorOf([&] { makeTrack(samples, length); }), error);
}

void TestRealTrack::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blank") << QStringLiteral("  \n\r\n \u2028 ") << QStringLiteral("GPX route");
    QTest::newRow("tab inside") << QStringLiteral("A\tB") << QStringLiteral("A B");
    // The literal is split before the B because a hex escape takes in all hex digits that follow:
    // "\x02B" would be the single character 0x2B.
    QTest::newRow("two controls") << QStringLiteral("A\x01\x02" "B") << QStringLiteral("A  B");
    QTest::newRow("format char") << QStringLiteral("A\u200bB") << QStringLiteral("A B");
    QTest::newRow("only controls") << QStringLiteral("\x01\x7f\t") << QStringLiteral("GPX route");
    QTest::newRow("100 letters") << QString(100, QLatin1Char('x')) << QString(80, QLatin1Char('x'));
    // 80 scalars, not 80 UTF-16 units.
    QString emoji;
    for (int i = 0; i < 90; ++i)
        emoji += QString::fromUcs4(U"\U0001F6B2");
    QString emoji80;
    for (int i = 0; i < 80; ++i)
        emoji80 += QString::fromUcs4(U"\U0001F6B2");
    QTest::newRow("astral") << emoji << emoji80;
    QTest::newRow("trimmed") << QStringLiteral("  Evening loop \n") << QStringLiteral("Evening loop");
}

void TestRealTrack::names()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    auto track = makeTrack(eastward(6, 4, [](int) { return 0.0; }), 20, name);
    QCOMPARE(track->name(), expected);
}

void TestRealTrack::reverseNames()
{
    // The suffix is 10 characters long, so only 70 of the 75 letters fit under the limit of 80
    // that names_data checks.
    const QString seventyFive(75, QLatin1Char('n'));
    auto track = makeTrack(eastward(6, 4, [](int) { return 0.0; }), 20, seventyFive);
    auto back = track->reversed();
    QCOMPARE(back->name(), QString(70, QLatin1Char('n')) + QString::fromUtf8(" \u00b7 Reverse"));
    // Reversing back takes the suffix off but cannot restore the five letters that were cut.
    QCOMPARE(back->reversed()->name(), QString(70, QLatin1Char('n')));
    // Grapheme clusters, not code units: a letter with a combining accent counts once.
    QString accented;
    for (int i = 0; i < 72; ++i)
        accented += QStringLiteral("e\u0301");
    // Of the 72 accented letters 70 stay, and each is two code units long, hence the 140 below.
    const QString cut = RealTrack::reversedName(accented);
    QCOMPARE(cut, accented.left(140) + QString::fromUtf8(" \u00b7 Reverse"));
}

void TestRealTrack::reverseTwice()
{
    // A rise of 0.2 m over a 4 m run makes a step of about 4.005 m, inside the 0.01 m tolerance on
    // the spacing. Fixture heights that change by more than about 0.28 m per sample would be
    // refused; climbing() shortens the run to avoid that.
    auto samples = eastward(11, 4, [](int k) { return k * 0.2; });
    auto track = makeTrack(samples, 40);
    auto back = track->reversed();
    QCOMPARE(back->id(), idB);
    QCOMPARE(back->reverseID(), idA);
    QCOMPARE(back->samples().front(), samples.back());
    QCOMPARE(back->ascent(), 0);
    auto again = back->reversed();
    QCOMPARE(again->id(), idA);
    QCOMPARE(again->samples(), samples);
    QCOMPARE(again->length(), 40.0);
    QCOMPARE(again->map(), track->map());
}

void TestRealTrack::ascentAndRange()
{
    // Climb of 2.5 m in total: rounds half away from zero to 3.
    auto samples = eastward(26, 4, [](int k) { return k <= 10 ? 10 + 0.25 * k : k <= 20 ? 12.5 - 0.2 * (k - 10) : 10.5; });
    auto track = makeTrack(samples, 100);
    // Steps of 0.25 are exact in binary, so the climb sums to exactly 2.5 and really tests the
    // rounding of a half. The descent after sample 10 must not be taken off.
    QCOMPARE(track->ascent(), 3);
    QCOMPARE(track->minElevation(), 10.0);
    QCOMPARE(track->maxElevation(), 12.5);
    QCOMPARE(track->spacing(), 4.0);
}

void TestRealTrack::poseClamps()
{
    auto samples = climbing(11, 2.0); // steeper than 50 %
    auto track = makeTrack(samples, 40);
    // Distances before the start and distances that are not finite give the first sample. Plus
    // infinity at the end of this test does so too, although the finite 1e9 gives the last one.
    for (double d : {-5.0, std::nan(""), -std::numeric_limits<double>::infinity()}) {
        const auto p = track->pose(d);
        QCOMPARE(p.position, samples.front());
    }
    const auto end = track->pose(40);
    QCOMPARE(end.position, samples.back());
    // The end direction is the last chord, its height limited to a quarter of its run.
    QCOMPARE(end.direction.x, std::sqrt(12.0));
    // The real rise of the chord is 2 m over a run of 3.46 m; the limit brings it down to about
    // 0.87 m.
    QCOMPARE(end.direction.y, 0.25 * std::sqrt(12.0));
    QCOMPARE(end.direction.z, 0.0);
    const auto beyond = track->pose(1e9);
    QCOMPARE(beyond.position, samples.back());
    QCOMPARE(track->pose(std::numeric_limits<double>::infinity()).position, samples.front());
}

void TestRealTrack::poseCrestAndClimb()
{
    // Up to sample 5, then down: the tangent's height at the crest is 0.
    auto crest = eastward(11, 4, [](int k) { return k <= 5 ? k * 0.2 : (10 - k) * 0.2; });
    auto track = makeTrack(crest, 40);
    // Sample 5 lies at 20 m, and its neighbours are both 0.8 m high, so the height difference
    // across it cancels out.
    QCOMPARE(track->pose(20).direction.y, 0.0);
    QCOMPARE(track->pose(20).grade, 0.0);
    // An even climb of 0.4 m per 4 m sample (3D): the tangent's height equals the step.
    auto even = climbing(11, 0.4);
    auto climb = makeTrack(even, 40);
    QCOMPARE(climb->pose(20).direction.y, 0.4);
    // The grade is the rise per metre along the route, 0.4 / 4 = 0.1; per metre of horizontal run
    // it would be about 0.1005, far outside the tolerance. The distance 21.3 lies between samples
    // 5 and 6, so the height, 21.3 * 0.1, is interpolated.
    QVERIFY(qAbs(climb->pose(21.3).grade - 0.1) < 1e-12);
    QVERIFY(qAbs(climb->pose(21.3).position.y - 2.13) < 1e-12);
}

void TestRealTrack::poseGradeNotLimited()
{
    auto samples = climbing(11, 1.6);
    auto track = makeTrack(samples, 40);
    const auto p = track->pose(20);
    // The limit of a quarter applies to the direction only: the grade stays 1.6 / 4 = 0.4 while
    // the direction's height is cut from 1.6 to about 0.92. The run per step is read from
    // samples[1].x.
    QVERIFY(qAbs(p.grade - 0.4) < 1e-12);
    QVERIFY(qAbs(p.direction.y - 0.25 * samples[1].x) < 1e-12);
}

void TestRealTrack::roadFrameBeyondEnds()
{
    auto samples = eastward(26, 4, [](int) { return 5.0; });
    auto track = makeTrack(samples, 100);
    const auto before = track->roadFrame(-100);
    QCOMPARE(before.position.x, -100.0f);
    QCOMPARE(before.position.y, 5.0f);
    QCOMPARE(before.direction.x, 1.0f);
    QCOMPARE(before.right.x, 0.0f);
    QCOMPARE(before.right.z, 1.0f); // heading east, right is south (+z)
    const auto after = track->roadFrame(100 + 800);
    // The route ends at x = 100, so asking for 800 m beyond it stops at 100 + 500.
    QCOMPARE(after.position.x, 600.0f); // 500 m at most beyond the end
    QCOMPARE(track->roadFrame(100).phase, float(2 * std::numbers::pi));
    QCOMPARE(track->roadFrame(std::nanf("")).position.x, 0.0f);
}

void TestRealTrack::identity()
{
    auto a = makeTrack(eastward(6, 4, [](int) { return 0.0; }), 20, QStringLiteral("One"));
    auto b = makeTrack(eastward(6, 4, [](int) { return 1.0; }), 20, QStringLiteral("Two"));
    // The two routes differ in name and height but share their ids, so equality and hash must not
    // look at the contents. The reverse carries idB and is therefore a different route.
    QVERIFY(*a == *b);
    QCOMPARE(qHash(*a), qHash(*b));
    QVERIFY(!(*a == *a->reversed()));
}

void TestRealTrack::mapOrigin()
{
    const TrackMap map(47.12345674999, -8.00000005);
    // The origin is kept in whole 1e-7 degrees: 471234567.4999 rounds down to 471234567. The
    // geoPoint call below gives back this rounded origin, not the numbers passed in.
    QCOMPARE(map.latE7(), 471234567);
    QCOMPARE(map.lonE7(), -80000001); // half away from zero
    const GeoPoint origin = map.geoPoint({0, 0}, 12.5);
    QCOMPARE(origin.latitude, 47.1234567);
    QCOMPARE(origin.longitude, -8.0000001);
    QCOMPARE(origin.elevation, 12.5);
}

void TestRealTrack::mapFoldsLongitude()
{
    const TrackMap map(0, 179.5);
    const GeoPoint p = map.geoPoint({1000000, 0}, 0);
    QVERIFY(qAbs(p.latitude) < 1e-9);
    // On the equator 1000 km is about 8.9932 degrees, so the point lies at 188.4932, which folds
    // to 188.4932 - 360 = -171.5068.
    QVERIFY2(qAbs(p.longitude - -171.5068) < 5e-5, qPrintable(QString::number(p.longitude, 'f', 6)));
    // Round trip through the plane.
    const Double2 back = map.point(p.latitude, p.longitude);
    QVERIFY(qAbs(back.x - 1000000) < 1e-6 && qAbs(back.y) < 1e-6);
}

void TestRealTrack::projectionAgreesWithGreatCircle()
{
    // An independent computation: great-circle distance and initial bearing from the origin on
    // the same sphere; an azimuthal equidistant point lies at that distance along that bearing.
    const double lat0 = 53.5610000, lon0 = 9.9930000;
    const QList<QPair<double, double>> points = {
        {53.5611, 9.9931}, {53.5750, 10.0120}, {53.4000, 9.7000}, {54.9, 12.4}, {52.52, 13.405}, {-33.9, 151.2}};
    // The script reads one "latitude longitude" pair per line and prints the east and north
    // offsets in metres; repr keeps all digits of the doubles. The origin goes in with seven
    // decimals, the same step TrackMap rounds to, so both sides start from the same point.
    QString script = QStringLiteral(
        "import math, sys\n"
        "R = 6371008.8\n"
        "lat0, lon0 = map(math.radians, (%1, %2))\n"
        "for line in sys.stdin:\n"
        "    la, lo = map(float, line.split())\n"
        "    la, lo = math.radians(la), math.radians(lo)\n"
        "    a = math.sin((la-lat0)/2)**2 + math.cos(lat0)*math.cos(la)*math.sin((lo-lon0)/2)**2\n"
        "    d = 2*R*math.asin(math.sqrt(a))\n"
        "    b = math.atan2(math.sin(lo-lon0)*math.cos(la), math.cos(lat0)*math.sin(la)-math.sin(lat0)*math.cos(la)*math.cos(lo-lon0))\n"
        "    print(repr(d*math.sin(b)), repr(d*math.cos(b)))\n")
                         .arg(lat0, 0, 'f', 7)
                         .arg(lon0, 0, 'f', 7);
    QByteArray input;
    for (const auto &p : points)
        input += QByteArray::number(p.first, 'f', 7) + ' ' + QByteArray::number(p.second, 'f', 7) + '\n';
    QProcess python;
    python.start(testPython(), {QStringLiteral("-c"), script});
    QVERIFY(python.waitForStarted());
    python.write(input);
    // The script loops until its input ends; without closing the channel it would wait for more
    // lines and waitForFinished would run into its limit.
    python.closeWriteChannel();
    QVERIFY(python.waitForFinished(pm::test::waitLimitMs));
    QCOMPARE(python.exitCode(), 0);
    const QList<QByteArray> lines = python.readAllStandardOutput().trimmed().split('\n');
    QCOMPARE(lines.size(), points.size());
    const TrackMap map(lat0, lon0);
    for (qsizetype i = 0; i < points.size(); ++i) {
        const QList<QByteArray> xy = lines[i].split(' ');
        const double ex = xy[0].toDouble(), ey = xy[1].toDouble();
        const Double2 got = map.point(points[i].first, points[i].second);
        // One millimetre up to 1000 km, beyond that a billionth of the distance: 1 cm at 10,000
        // km.
        const double tolerance = std::max(1e-3, 1e-9 * std::hypot(ex, ey));
        QVERIFY2(std::hypot(got.x - ex, got.y - ey) < tolerance,
                 qPrintable(QStringLiteral("%1: %2,%3 vs %4,%5").arg(i).arg(got.x).arg(got.y).arg(ex).arg(ey)));
        // And back again.
        const GeoPoint geo = map.geoPoint(got, 0);
        QVERIFY(qAbs(geo.latitude - points[i].first) < 1e-9);
        QVERIFY(qAbs(geo.longitude - points[i].second) < 1e-9);
    }
}

QTEST_GUILESS_MAIN(TestRealTrack)
#include "tst_realtrack.moc"
