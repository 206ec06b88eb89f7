/*
 * Checks how a list of GPS fixes becomes a TrackLine: its ids, its smoothed and evenly spaced
 * path, its height profile, and the filling of missing heights through a callback. Helpers build
 * fixes along one meridian so that distances in metres are known beforehand; the tests then call
 * TrackLine::make, or take a hand-built line where only the profile matters. Height anchors pair a
 * distance along the line with a height, and heights, samples and fillHeights work from them. A
 * local lambda plays the elevation service, so no network is needed, and each test builds its own
 * data.
 */
#include "reallife/RealTrackError.h"
#include "reallife/TrackLine.h"

#include <QTest>

#include <cmath>

using namespace pm;

namespace {

// Turns metres along a meridian into degrees of latitude on a sphere of radius 6371008.8 m. One
// degree is about 111195 m, so 10 m gives roughly 0.00009°. Longitude would also need dividing by
// the cosine of the latitude, so this holds for north-south steps only.
double north(double m)
{
    return m / 6371008.8 * 180 / M_PI;
}

// Fixes northwards from 47°N 8°E at the given metres, with optional heights.
std::vector<TrackFix> fixesAt(const std::vector<double> &metres, const std::vector<std::optional<double>> &heights = {})
{
    std::vector<TrackFix> out;
    // The height list may be shorter than the list of metres; fixes beyond its end get no height.
    // The default empty list therefore gives fixes without heights.
    for (size_t i = 0; i < metres.size(); ++i)
        out.push_back({47 + north(metres[i]), 8, i < heights.size() ? heights[i] : std::nullopt});
    return out;
}

std::vector<double> evenly(double step, int count)
{
    // The values start at 0, so they span count - 1 steps: evenly(100, 11) covers 0 to 1000 m.
    std::vector<double> m;
    for (int i = 0; i < count; ++i)
        m.push_back(step * i);
    return m;
}

// Returns the error a call raises as an int, so that a table row can hold it; -1 means nothing was
// thrown. Only RealTrackException is caught, and other exception types pass on to the caller.
int errorOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const RealTrackException &e) {
        return int(e.error());
    }
    return -1;
}

// A line with a straight path of n points `spacing` apart, for the height profile.
TrackLine straightLine(int n, double spacing)
{
    // Only path, spacing and length are filled in. The ids and anchors keep their defaults, so
    // callers hand anchors to heights or samples directly.
    TrackLine line;
    for (int k = 0; k < n; ++k)
        line.path.push_back({0, k * spacing});
    line.spacing = spacing;
    // n points enclose n - 1 gaps: straightLine(101, 4) is 400 m long and path point k lies at 4k
    // metres.
    line.length = spacing * (n - 1);
    return line;
}

} // namespace

// Qt Test runs the private slots in the order declared here. A slot with a _data twin runs once
// for each row the twin adds and reads that row with QFETCH.
class TestTrackLine : public QObject {
    Q_OBJECT

private slots:
    void workedExample();
    void idsFollowEveryFix();
    void lineErrors_data();
    void lineErrors();
    void shortLine();
    void droppedPoints();
    void pathEndsStay();
    void resampling();
    void profile_data();
    void profile();
    void stepLimit();
    void fill_data();
    void fill();
    void fillQueries();
    void fillCancelled();
};

void TestTrackLine::workedExample()
{
    const std::vector<TrackFix> ab{{47.0, 8.0, 400.0}, {47.001, 8.0, std::nullopt}};
    // Fixed strings pin the ids, so a change to what goes into them, to its order or to its
    // rounding fails here.
    QCOMPARE(routeID(ab), QStringLiteral("8215361676e877d66caefe7d8015a0c0"));
    QCOMPARE(reverseRouteID(ab), QStringLiteral("86724b3a427ffc1901799edd501d1879"));
    // Listing the fixes backwards by hand must give the reverse id. The height moves with its fix,
    // and the fix without one stays without.
    const std::vector<TrackFix> ba{ab[1], ab[0]};
    QCOMPARE(routeID(ba), QStringLiteral("86724b3a427ffc1901799edd501d1879"));
    const TrackLine line = TrackLine::make(ab);
    QCOMPARE(line.forwardID, QStringLiteral("8215361676e877d66caefe7d8015a0c0"));
    QCOMPARE(line.reverseID, QStringLiteral("86724b3a427ffc1901799edd501d1879"));
    QVERIFY(line.missing);
    QCOMPARE(int(line.heightAnchors.size()), 1);
}

void TestTrackLine::idsFollowEveryFix()
{
    const auto base = fixesAt(evenly(10, 5), {100.0, 101.0, 102.0, 103.0, 104.0});
    const QString id = routeID(base);
    auto changed = base;
    // A change of 0.001 m is enough to alter both ids. The half-unit case further down shows
    // heights rounded to that same step.
    changed[2].height = 102.001;
    QVERIFY(routeID(changed) != id);
    QVERIFY(reverseRouteID(changed) != reverseRouteID(base));
    auto dropped = base;
    // Having no height is a difference as well: the id covers whether a fix carries one.
    dropped[2].height.reset();
    QVERIFY(routeID(dropped) != id);
    // A fix 0.1 m from the previous one is skipped by the line but still changes the ids.
    auto extra = base;
    extra.insert(extra.begin() + 1, TrackFix{47 + north(0.1), 8, std::nullopt});
    const TrackLine line = TrackLine::make(extra);
    QVERIFY(line.forwardID != id);
    QCOMPARE(int(line.heightAnchors.size()), 5);
    // Halves away from zero: 0.00000005° is 0.5 in units of 1e-7 degree.
    const std::vector<TrackFix> half{{0.00000005, -0.00000005, 0.0005}};
    // Each value in half is 0.5 of its unit, so rounding away from zero gives 1, -1 and 1, the
    // same as here. Truncation or rounding to even would give 0 for all three.
    const std::vector<TrackFix> one{{0.0000001, -0.0000001, 0.001}};
    QCOMPARE(routeID(half), routeID(one));
}

void TestTrackLine::lineErrors_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<double>("latitude");
    QTest::addColumn<double>("height");
    QTest::addColumn<int>("error");
    // A single fix has no length, and the rows with a bad height put all three fixes on one spot.
    // The expected codes therefore also fix the order of the checks: count and coordinates are
    // judged before distance.
    QTest::newRow("one fix") << 1 << 47.0 << 0.0 << int(RealTrackError::missing);
    QTest::newRow("250001 fixes") << 250001 << 47.0 << 0.0 << int(RealTrackError::limits);
    QTest::newRow("latitude 91") << 3 << 91.0 << 0.0 << int(RealTrackError::coordinates);
    QTest::newRow("height 9001") << 3 << 47.0 << 9001.0 << int(RealTrackError::coordinates);
    // NaN makes every ordered comparison false, so a check written as height > limit would let it
    // through.
    QTest::newRow("height NaN") << 3 << 47.0 << std::nan("") << int(RealTrackError::coordinates);
}

void TestTrackLine::lineErrors()
{
    QFETCH(int, count);
    QFETCH(double, latitude);
    QFETCH(double, height);
    QFETCH(int, error);
    // All fixes start valid and only the last takes the row's values, so validation has to reach
    // the end of the list.
    std::vector<TrackFix> fixes(size_t(count), TrackFix{47, 8, std::nullopt});
    fixes.back() = {latitude, 8, height};
    QCOMPARE(errorOf([&] { TrackLine::make(fixes); }), error);
}

void TestTrackLine::shortLine()
{
    // 19 m is refused and 22 m accepted, so the minimum length lies between the two.
    QCOMPARE(errorOf([] { TrackLine::make(fixesAt({0, 19})); }), int(RealTrackError::distance));
    const TrackLine line = TrackLine::make(fixesAt({0, 22}));
    // 22 / 4 = 5.5 rounds up to 6 intervals, hence 7 points about 3.667 m apart. The spacing
    // shrinks to fit the length instead of leaving a shorter last gap.
    QCOMPARE(int(line.path.size()), 7);
    QVERIFY(qAbs(line.length - 22) < 1e-6);
    QVERIFY(qAbs(line.spacing - line.length / 6) < 1e-12);
}

void TestTrackLine::droppedPoints()
{
    const TrackLine line = TrackLine::make(fixesAt({0, 0.1, 10, 20, 30}, {5.0, 9.0, 6.0, 7.0, 8.0}));
    // The fix at 0.1 m goes together with its height of 9, which leaves 5, 6, 7 and 8 at 0, 10, 20
    // and 30 m.
    QCOMPARE(int(line.heightAnchors.size()), 4);
    QCOMPARE(line.heightAnchors[0], (TrackHeight{0, 5}));
    QVERIFY(qAbs(line.heightAnchors[1].at - 10) < 1e-6);
    QVERIFY(!line.missing); // every kept point has a height
    // The fix at 10 m is far enough from its neighbours to be kept, so its absent height counts as
    // missing.
    const TrackLine gap = TrackLine::make(fixesAt({0, 10, 20, 30}, {5.0, std::nullopt, 6.0, 7.0}));
    QVERIFY(gap.missing);
}

void TestTrackLine::pathEndsStay()
{
    // A zig-zag line: smoothing moves the interior but never the ends.
    std::vector<TrackFix> fixes;
    // Every other fix is shifted by 0.0001° of longitude, about 7.6 m at 47°N, so the line turns
    // at each interior fix.
    for (int i = 0; i < 30; ++i)
        fixes.push_back({47 + north(i * 10), 8 + (i % 2) * 0.0001, std::nullopt});
    const TrackLine line = TrackLine::make(fixes);
    // The map has its origin at the first fix, so the path starts at (0, 0). The last fix goes
    // through the same projection to give the expected end.
    const Double2 last = line.map.point(fixes.back().latitude, fixes.back().longitude);
    QCOMPARE(line.path.front(), (Double2{0, 0}));
    QCOMPARE(line.path.back(), last);
    QCOMPARE(int(line.path.size()), int(std::ceil(line.length / 4)) + 1);
}

void TestTrackLine::resampling()
{
    const std::vector<Double2> points{{0, 0}, {10, 0}, {10, 5}};
    const std::vector<double> cumulative{0, 10, 15};
    // The last argument counts intervals, not points. Three intervals over 15 m put marks at 0, 5,
    // 10 and 15 m, and the mark at 10 m falls exactly on the corner, where two segments meet.
    const auto out = resampled(points, cumulative, 3);
    QCOMPARE(int(out.size()), 4);
    QCOMPARE(out[1], (Double2{5, 0}));
    QCOMPARE(out[2], (Double2{10, 0}));
    QCOMPARE(out[3], (Double2{10, 5}));
    // With one interval only the two ends remain and the corner disappears.
    const auto two = resampled(points, cumulative, 1);
    QCOMPARE(int(two.size()), 2);
    QCOMPARE(two[1], points.back());
}

void TestTrackLine::profile_data()
{
    QTest::addColumn<QList<double>>("at");
    QTest::addColumn<QList<double>>("height");
    QTest::addColumn<QList<double>>("expectAt");   // distances to check
    QTest::addColumn<QList<double>>("expectedHeight");
    // Flat with one spike: the spike is removed before interpolation (path 0..400 m).
    QTest::newRow("spike") << QList<double>{0, 100, 200, 300, 400} << QList<double>{0, 0, 100, 0, 0}
                           << QList<double>{0, 200, 400} << QList<double>{0, 0, 0};
    // 0, 100, 0 m 100 m apart: the ends take 100 m, the middle 0 m (tests read the anchors as received).
    QTest::newRow("three anchors") << QList<double>{0, 100, 200} << QList<double>{0, 100, 0}
                                   << QList<double>{0, 400} << QList<double>{100, 100};
    // Two anchors are never repaired; flat before the first and after the last.
    QTest::newRow("two anchors") << QList<double>{100, 300} << QList<double>{10, 60}
                                 << QList<double>{0, 400} << QList<double>{10, 60};
    // A single anchor holds its height over the whole line, and no anchors at all give a flat
    // profile at 0.
    QTest::newRow("one anchor") << QList<double>{150} << QList<double>{33} << QList<double>{0, 200, 400}
                                << QList<double>{33, 33, 33};
    QTest::newRow("none") << QList<double>{} << QList<double>{} << QList<double>{0, 400} << QList<double>{0, 0};
    // First anchor 50 m then 10 m 20 m further: set to 10 (40 > max(10, 9)).
    QTest::newRow("first anchor") << QList<double>{0, 20, 200} << QList<double>{50, 10, 10}
                                  << QList<double>{0} << QList<double>{10};
}

void TestTrackLine::profile()
{
    QFETCH(QList<double>, at);
    QFETCH(QList<double>, height);
    QFETCH(QList<double>, expectAt);
    QFETCH(QList<double>, expectedHeight);
    const TrackLine line = straightLine(101, 4);
    std::vector<TrackHeight> anchors;
    for (qsizetype i = 0; i < at.size(); ++i)
        anchors.push_back({at[i], height[i]});
    const auto h = line.heights(anchors);
    QCOMPARE(int(h.size()), 101);
    for (qsizetype i = 0; i < expectAt.size(); ++i) {
        // Path points lie 4 m apart, so distance 200 is index 50. Distances in the table must be
        // multiples of 4 within 0 to 400.
        const double got = h[size_t(expectAt[i] / 4)];
        QVERIFY2(qAbs(got - expectedHeight[i]) < 1e-9,
                 qPrintable(QStringLiteral("at %1: %2").arg(expectAt[i]).arg(got)));
    }
}

void TestTrackLine::stepLimit()
{
    // A sheer 10 m step between path points 4 m apart: at most 0.25 m per metre before smoothing,
    // so the smoothed profile never climbs more than 1 m per 4 m step.
    const TrackLine line = straightLine(101, 4);
    // The anchors ask for 2.5 m per metre. At 0.25 m per metre the 10 m climb needs 40 m of path,
    // and about 200 m on either side leaves room for the ends to stay at 0 and 10.
    const auto h = line.heights({{0, 0}, {198, 0}, {202, 10}, {400, 10}});
    double steepest = 0;
    for (size_t k = 1; k < h.size(); ++k)
        steepest = std::max(steepest, h[k] - h[k - 1]);
    QVERIFY(steepest <= 1 + 1e-9);
    QVERIFY(qAbs(h.back() - 10) < 1e-9);
    QVERIFY(qAbs(h.front()) < 1e-9);
    // Sample spacing along the 3D line stays within the route rules.
    const auto samples = line.samples({{0, 0}, {198, 0}, {202, 10}, {400, 10}});
    // The 3D line includes the climb, so it is longer than the 400 m of ground. Its sample count
    // follows from that length, not from the 101 path points.
    QVERIFY(samples.length > 400);
    QCOMPARE(int(samples.samples.size()), int(std::ceil(samples.length / 4)) + 1);
}

void TestTrackLine::fill_data()
{
    QTest::addColumn<QList<int>>("withHeight"); // indexes of the fixes that carry a height
    QTest::addColumn<bool>("fetch");
    QTest::addColumn<int>("serviceCount"); // heights the fake answers: -1 right count, else that count
    QTest::addColumn<double>("serviceHeight");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("asked");
    QList<int> all;
    for (int i = 0; i < 11; ++i)
        all << i;
    // With a height on every fix there is nothing to ask, so the service stays unused although
    // fetching is allowed.
    QTest::newRow("all heights") << all << true << -1 << 5.0 << ElevationNote::gpx << 0;
    QTest::newRow("none, not fetched") << QList<int>{} << false << -1 << 5.0 << ElevationNote::none << 0;
    QTest::newRow("one, not fetched") << QList<int>{3} << false << -1 << 5.0 << ElevationNote::one << 0;
    QTest::newRow("two, not fetched") << QList<int>{3, 7} << false << -1 << 5.0 << ElevationNote::gaps << 0;
    QTest::newRow("none, fetched") << QList<int>{} << true << -1 << 5.0 << ElevationNote::service << 1;
    // An unusable answer, be it too short, out of range or an exception, leaves the note the fixes
    // alone would give, with the unavailable text appended.
    QTest::newRow("79 for 80") << QList<int>{} << true << 0 << 5.0 << ElevationNote::none + ElevationNote::unavailable << 1;
    QTest::newRow("9100 m") << QList<int>{3} << true << -1 << 9100.0 << ElevationNote::one + ElevationNote::unavailable << 1;
    QTest::newRow("service fails") << QList<int>{3, 7} << true << -2 << 5.0 << ElevationNote::gaps + ElevationNote::unavailable << 1;
}

void TestTrackLine::fill()
{
    QFETCH(QList<int>, withHeight);
    QFETCH(bool, fetch);
    QFETCH(int, serviceCount);
    QFETCH(double, serviceHeight);
    QFETCH(QString, note);
    QFETCH(int, asked);
    std::vector<std::optional<double>> heights(11);
    for (int i : withHeight)
        heights[size_t(i)] = 100.0 + i;
    const TrackLine line = TrackLine::make(fixesAt(evenly(100, 11), heights)); // 1 km
    int calls = 0;
    const ElevationFetch service = [&](const std::vector<GeoPoint> &points) {
        ++calls;
        if (serviceCount == -2)
            throw std::runtime_error("offline");
        // A serviceCount of 0 or more answers one height fewer than was asked for, -1 answers in
        // full, and -2 has already thrown above.
        const size_t n = serviceCount < 0 ? points.size() : points.size() - 1;
        return std::vector<double>(n, serviceHeight);
    };
    const auto filled = line.fillHeights(fetch, service);
    QCOMPARE(filled.note, note);
    QCOMPARE(calls, asked);
    if (note == ElevationNote::service) {
        // Fetched heights add to the line's anchors, and the result has to be in order of distance
        // along the line.
        QVERIFY(filled.anchors.size() > line.heightAnchors.size());
        QVERIFY(std::is_sorted(filled.anchors.begin(), filled.anchors.end(),
                               [](const auto &a, const auto &b) { return a.at < b.at; }));
    } else {
        // Without a usable answer the anchors come back exactly as the fixes gave them, with
        // nothing of the answer mixed in.
        QCOMPARE(filled.anchors, line.heightAnchors);
    }
}

void TestTrackLine::fillQueries()
{
    // Holds the points of the latest request, so their number and position can be checked after
    // the call.
    std::vector<GeoPoint> asked;
    const ElevationFetch service = [&](const std::vector<GeoPoint> &points) {
        asked = points;
        return std::vector<double>(points.size(), 1.0);
    };
    // 9 km without heights: q = 100 intervals, 101 positions; the first is the first fix.
    TrackLine nine = TrackLine::make(fixesAt(evenly(90, 101)));
    nine.fillHeights(true, service);
    QCOMPARE(int(asked.size()), 101);
    QVERIFY(qAbs(asked.front().latitude - 47) < 1e-9 && qAbs(asked.front().longitude - 8) < 1e-9);
    // 100 km: 480 positions.
    TrackLine hundred = TrackLine::make(fixesAt(evenly(1000, 101)));
    // At the 90 m spacing of the 9 km line this one would need more than 1100 points. The request
    // stops at 480, so the points lie further apart instead.
    hundred.fillHeights(true, service);
    QCOMPARE(int(asked.size()), 480);
    // Gaps, but heights at most 50 m apart everywhere: nothing to ask.
    std::vector<std::optional<double>> every(201);
    // Every second fix of a 25 m series has a height, so anchors are 50 m apart and both ends have
    // one. The fixes between them still lack heights, hence the gaps note without a request.
    for (size_t i = 0; i < every.size(); i += 2)
        every[i] = 10.0;
    asked.clear();
    int calls = 0;
    const TrackLine dense = TrackLine::make(fixesAt(evenly(25, 201), every));
    const auto filled = dense.fillHeights(true, [&](const auto &p) { ++calls; return service(p); });
    QCOMPARE(calls, 0);
    QCOMPARE(filled.note, ElevationNote::gaps);
}

void TestTrackLine::fillCancelled()
{
    const TrackLine line = TrackLine::make(fixesAt(evenly(100, 11)));
    ImportCancel cancel;
    // Cancellation that surfaces as a failed request is still cancellation.
    const ElevationFetch failing = [&](const std::vector<GeoPoint> &) -> std::vector<double> {
        // In fill the same exception type only marks the service as unavailable. Here the cancel
        // flag is already set when it arrives, so the flag has to be looked at after a failure
        // too.
        cancel.cancel();
        throw std::runtime_error("aborted");
    };
    QVERIFY_THROWS_EXCEPTION(TrackCancelledException, line.fillHeights(true, failing, cancel));
}

// Runs the tests on a QCoreApplication, so no display is needed. The moc include has to follow
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestTrackLine)
#include "tst_trackline.moc"
