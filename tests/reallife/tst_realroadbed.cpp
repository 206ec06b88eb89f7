#include "reallife/RealRoadbed.h"

#include "TrackFixtures.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;

namespace {

const QString routeID = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString reverseID = QStringLiteral("fedcba9876543210fedcba9876543210");

// A straight route heading east along the map's x axis, rising `slope` m per metre from 10 m.
std::shared_ptr<const RealTrack> risingEast(double length, double slope = 0.05)
{
    const int steps = int(std::ceil(length / 4));
    const double spacing = length / steps;
    auto samples = trackfixture::eastward(steps + 1, spacing, [spacing, slope](int k) { return 10 + slope * k * spacing; });
    return RealTrack::make(routeID, reverseID, QStringLiteral("East"), QString(), length, TrackMap(53.5, 10),
                           std::move(samples));
}

// East for 100 m at 10 m height, 20 m north while climbing 10 m, then back west 100 m at 20 m
// height: the two long legs lie 20 m apart.
std::shared_ptr<const RealTrack> hairpin()
{
    std::vector<Double3> samples;
    for (int k = 0; k <= 25; ++k)
        samples.push_back({4.0 * k, 10, 0});
    for (int k = 1; k <= 10; ++k)
        samples.push_back({100, 10.0 + k, -2.0 * k});
    for (int k = 1; k <= 25; ++k)
        samples.push_back({100 - 4.0 * k, 20, -20});
    const double length = 4.0 * double(samples.size() - 1);
    return RealTrack::make(routeID, reverseID, QStringLiteral("Hairpin"), QString(), length, TrackMap(53.5, 10),
                           std::move(samples));
}

constexpr double inf = std::numeric_limits<double>::infinity();

} // namespace

class TestRealRoadbed : public QObject {
    Q_OBJECT

private slots:
    void nearest_data();
    void nearest();
    void reach_data();
    void reach();
    void earlierSpanWinsTies();
    void hostileInputs_data();
    void hostileInputs();
};

void TestRealRoadbed::nearest_data()
{
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("distance");
    QTest::addColumn<double>("height");
    // On the centre line: distance 0, height interpolated along the span.
    QTest::newRow("on the line at a span end") << 48.0 << 0.0 << 0.0 << 12.4;
    QTest::newRow("on the line inside a span") << 50.0 << 0.0 << 0.0 << 12.5;
    QTest::newRow("3 m to the left") << 50.0 << 3.0 << 3.0 << 12.5;
    // The spans along y = 0 are filed in the rows -1 to 1.
    QTest::newRow("70 m north, bin with spans") << 50.0 << 70.0 << 70.0 << 12.5;
    QTest::newRow("64 m south, bin with spans") << 50.0 << -64.0 << 64.0 << 12.5;
    QTest::newRow("70 m south, empty bin") << 50.0 << -70.0 << inf << 0.0;
    QTest::newRow("200 m north, empty bin") << 50.0 << 200.0 << inf << 0.0;
    // Beyond the end the road goes on straight and keeps climbing.
    QTest::newRow("past the end") << 320.0 << 0.0 << 0.0 << 26.0;
}

void TestRealRoadbed::nearest()
{
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(double, distance);
    QFETCH(double, height);
    const RealRoadbed bed(*risingEast(300), 100);
    const RealRoadbed::Nearest n = bed.nearest({x, y});
    if (std::isinf(distance)) {
        QVERIFY(std::isinf(n.distance));
    } else {
        QVERIFY2(std::abs(n.distance - distance) < 1e-3, qPrintable(QString::number(n.distance)));
    }
    QVERIFY2(std::abs(n.height - height) < 1e-3, qPrintable(QString::number(n.height)));
}

// The road bed runs from the 6 m step at or before 320 m behind the rider to 880 m ahead, or to
// the last 6 m step not beyond 180 m past the route's end.
void TestRealRoadbed::reach_data()
{
    QTest::addColumn<double>("length");
    QTest::addColumn<double>("rider");
    QTest::addColumn<double>("first");
    QTest::addColumn<double>("last");
    QTest::newRow("rider at 100 m: 222 m before the start") << 300.0 << 100.0 << -222.0 << 480.0;
    QTest::newRow("rider at 205 m, route 250 m: last step 426 m") << 250.0 << 205.0 << -120.0 << 426.0;
    QTest::newRow("long route: 880 m ahead") << 2000.0 << 500.0 << 180.0 << 1380.0;
    QTest::newRow("rider at 1000.5 m: ahead truncated") << 2000.0 << 1000.5 << 678.0 << 1878.0;
}

void TestRealRoadbed::reach()
{
    QFETCH(double, length);
    QFETCH(double, rider);
    QFETCH(double, first);
    QFETCH(double, last);
    const RealRoadbed bed(*risingEast(length, 0), rider);
    // The ends answer distance 0; 5 m beyond them the answer is 5 m, not less.
    for (const double end : {first, last}) {
        const double out = end == first ? -5 : 5;
        const RealRoadbed::Nearest at = bed.nearest({end, 0});
        QVERIFY2(at.distance < 1e-3, qPrintable(QStringLiteral("%1: %2").arg(end).arg(at.distance)));
        const RealRoadbed::Nearest beyond = bed.nearest({end + out, 0});
        QVERIFY2(std::abs(beyond.distance - 5) < 1e-3, qPrintable(QStringLiteral("%1: %2").arg(end).arg(beyond.distance)));
    }
    // Every span is 6 m long in the map plane on this straight route.
    for (double x = first; x < last; x += 64)
        for (const auto &span : bed.spans({x, 0}))
            QVERIFY(std::abs(std::hypot(span.delta.x, span.delta.y) - 6) < 1e-3);
}

void TestRealRoadbed::earlierSpanWinsTies()
{
    const RealRoadbed bed(*hairpin(), 100);
    // 10 m from both long legs: the first leg, at 10 m height, answers.
    QCOMPARE(bed.nearest({48, 0}).height, 10.0);
    QCOMPARE(bed.nearest({48, 20}).height, 20.0);
    const RealRoadbed::Nearest tie = bed.nearest({48, 10});
    QVERIFY(std::abs(tie.distance - 10) < 1e-3);
    QCOMPARE(tie.height, 10.0);
    // A little nearer to the way back: that leg answers.
    const RealRoadbed::Nearest back = bed.nearest({48, 10.5});
    QVERIFY(std::abs(back.distance - 9.5) < 1e-3);
    QCOMPARE(back.height, 20.0);
}

void TestRealRoadbed::hostileInputs_data()
{
    QTest::addColumn<double>("rider");
    QTest::addColumn<double>("x");
    QTest::addColumn<double>("y");
    QTest::addColumn<bool>("empty");
    QTest::newRow("not a number rider") << qQNaN() << 0.0 << 0.0 << true;
    QTest::newRow("infinite rider") << inf << 0.0 << 0.0 << true;
    QTest::newRow("rider far past the end") << 1e18 << 0.0 << 0.0 << true;
    QTest::newRow("rider far before the start") << -1e18 << 0.0 << 0.0 << false;
    QTest::newRow("not a number point") << 100.0 << qQNaN() << 0.0 << false;
    QTest::newRow("infinite point") << 100.0 << 0.0 << -inf << false;
    QTest::newRow("huge point") << 100.0 << 1e300 << 1e300 << false;
    QTest::newRow("point on the integer edge") << 100.0 << 64.0 * 2147483648.0 << 0.0 << false;
}

// Not-finite or far-off inputs never produce a non-finite height or loop without end.
void TestRealRoadbed::hostileInputs()
{
    QFETCH(double, rider);
    QFETCH(double, x);
    QFETCH(double, y);
    QFETCH(bool, empty);
    const RealRoadbed bed(*risingEast(300), rider);
    QCOMPARE(bed.isEmpty(), empty);
    const RealRoadbed::Nearest n = bed.nearest({x, y});
    QVERIFY(std::isfinite(n.height));
    QVERIFY(!std::isnan(n.distance));
    if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > 1e6)
        QVERIFY(std::isinf(n.distance));
}

QTEST_GUILESS_MAIN(TestRealRoadbed)
#include "tst_realroadbed.moc"
