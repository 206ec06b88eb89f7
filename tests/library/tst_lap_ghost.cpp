/*
 * Checks LapGhost, a recorded lap kept as marks of time, distance, cadence and crank phase. The
 * tests follow it from its sources, JSON or the samples of a ride, through the validation both
 * must satisfy, to the two questions asked of it: where the ghost is at a given time, and how far
 * ahead or behind in time a rider at a given position is. A stop, where time passes and distance
 * does not, runs through several tests because one position then matches a range of times.
 */
#include "library/LapGhost.h"

#include "LibraryTestData.h"

#include "reallife/RealTrack.h"
#include "ride/RideWorld.h"

#include <QJsonDocument>
#include <QTest>

#include <cmath>
#include <numbers>

using namespace pm;

namespace {

// A constant-speed ghost over a lap of `length` m in `seconds`, one mark every 40 m, 90 rpm.
LapGhost steadyGhost(double length, double seconds)
{
    // The length must be at least 40 m, or n is 0 and the division below fails. Each mark is
    // computed from j and not by adding up, so the last one lands exactly on the full time and
    // length.
    std::vector<LapGhost::Mark> marks;
    const int n = int(length / 40);
    for (int j = 0; j <= n; ++j)
        marks.push_back({seconds * j / n, length * j / n, 90, 0});
    return *LapGhost::validated(marks);
}

// The ghost of the stop example: it stood still at 1000 m from 100 s to 108 s.
LapGhost stoppingGhost()
{
    // Two marks share 1000 m with different times, which is how a stop is stored. The ghost comes
    // back up to speed with 40 m in 2 s.
    std::vector<LapGhost::Mark> marks = {{0, 0, 90, 0},     {96, 960, 90, 0}, {100, 1000, 0, 0},
                                         {108, 1000, 0, 0}, {110, 1040, 90, 0}, {400, 4000, 90, 0}};
    return *LapGhost::validated(marks);
}

} // namespace

class TestLapGhost : public QObject
{
    Q_OBJECT

private slots:
    void decoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("accepted");
        // An empty text means that some error message is required but its wording is left open.
        // That applies to rows with missing or wrongly typed data; rows that parse but break a
        // rule must give invalidText.
        QTest::addColumn<QString>("error");
        const QString invalid = LapGhost::invalidText;
        QTest::newRow("good") << QByteArray(R"([{"t":0,"d":0,"rpm":90},{"t":700,"d":8000,"rpm":85,"x":1}])") << true << QString();
        QTest::newRow("last d 7999") << QByteArray(R"([{"t":0,"d":0,"rpm":90},{"t":700,"d":7999,"rpm":85}])") << false << invalid;
        // Times must rise strictly, while distances may stay equal, as in a stop, but not fall.
        QTest::newRow("equal t") << QByteArray(R"([{"t":0,"d":0,"rpm":90},{"t":5,"d":40,"rpm":90},{"t":5,"d":8000,"rpm":85}])") << false << invalid;
        QTest::newRow("rpm 301") << QByteArray(R"([{"t":0,"d":0,"rpm":301},{"t":700,"d":8000,"rpm":85}])") << false << invalid;
        QTest::newRow("rpm -1") << QByteArray(R"([{"t":0,"d":0,"rpm":90},{"t":700,"d":8000,"rpm":-1}])") << false << invalid;
        QTest::newRow("start not 0") << QByteArray(R"([{"t":1,"d":0,"rpm":90},{"t":700,"d":8000,"rpm":85}])") << false << invalid;
        QTest::newRow("start d not 0") << QByteArray(R"([{"t":0,"d":3,"rpm":90},{"t":700,"d":8000,"rpm":85}])") << false << invalid;
        QTest::newRow("d backwards") << QByteArray(R"([{"t":0,"d":0,"rpm":90},{"t":5,"d":50,"rpm":90},{"t":6,"d":40,"rpm":90},{"t":700,"d":8000,"rpm":85}])") << false << invalid;
        QTest::newRow("empty") << QByteArray(R"([])") << false << invalid;
        QTest::newRow("single") << QByteArray(R"([{"t":0,"d":0,"rpm":90}])") << false << invalid;
        QTest::newRow("missing rpm") << QByteArray(R"([{"t":0,"d":0},{"t":700,"d":8000,"rpm":85}])") << false << QString();
        QTest::newRow("rpm string") << QByteArray(R"([{"t":0,"d":0,"rpm":"90"},{"t":700,"d":8000,"rpm":85}])") << false << QString();
        QTest::newRow("rpm fraction") << QByteArray(R"([{"t":0,"d":0,"rpm":90.5},{"t":700,"d":8000,"rpm":85}])") << false << QString();
        QTest::newRow("not array") << QByteArray(R"({"t":0})") << false << QString();
    }

    void decoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, accepted);
        QFETCH(QString, error);
        const QJsonDocument doc = QJsonDocument::fromJson(json);
        const QJsonValue value = doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
        QString why;
        const auto ghost = LapGhost::fromJson(value, &why);
        QCOMPARE(ghost.has_value(), accepted);
        if (!accepted) {
            QVERIFY(!why.isEmpty());
            if (!error.isEmpty())
                QCOMPARE(why, error);
        }
    }

    void phasesAreRebuilt()
    {
        const QByteArray json = R"([{"t":0,"d":0,"rpm":90},{"t":2,"d":20,"rpm":60},{"t":700,"d":4000,"rpm":60}])";
        const auto ghost = LapGhost::fromJson(QJsonDocument::fromJson(json).array());
        QVERIFY(ghost);
        QCOMPARE(ghost->marks()[0].phase, 0.0);
        // The phase grows with the mean cadence between two marks: (90 + 60) / 2 = 75 rpm for 2 s
        // is 2.5 turns, or 5π.
        QCOMPARE(ghost->marks()[1].phase, 2.0 * 150 * std::numbers::pi / 60);
        // The phase is not written; writing and reading again gives the same ghost.
        const QJsonArray written = ghost->toJson();
        QVERIFY(!written[1].toObject().contains("phase"));
        QCOMPARE(*LapGhost::fromJson(written), *ghost);
    }

    void pose()
    {
        const LapGhost ghost = steadyGhost(4000, 400);
        const auto end = ghost.pose(0, 400);
        QVERIFY(end);
        QCOMPARE(end->distance, 4000.0);
        QCOMPARE(end->speed, 10.0);
        // The lap time itself still belongs to the lap; the next larger double does not.
        QVERIFY(!ghost.pose(0, std::nextafter(400.0, 1000.0)));
        QVERIFY(!ghost.pose(0, -0.001));
        QVERIFY(!ghost.pose(-1, 10));
        QVERIFY(!ghost.pose(0, qQNaN()));
        const auto third = ghost.pose(2, 123.4);
        QVERIFY(third);
        QVERIFY(third->distance > 8000 && third->distance < 12000);
        // The first argument counts laps from 0, so lap 2 adds two full laps: 2 × 4000 + 10 ×
        // 123.4 = 9234 m.
        QCOMPARE(third->distance, 8000 + 1234.0);
        QCOMPARE(third->cadence, 90.0);
        QVERIFY(third->phase >= 0 && third->phase < 2 * std::numbers::pi);
        // 90 rpm for 123.4 s is 185.1 turns: 0.1 of a turn past a whole one.
        QVERIFY(std::fabs(third->phase - 0.1 * 2 * std::numbers::pi) < 1e-9);
        const auto start = ghost.pose(0, 0);
        QVERIFY(start);
        QCOMPARE(start->distance, 0.0);
        QCOMPARE(start->phase, 0.0);
    }

    void poseDuringStop()
    {
        const LapGhost ghost = stoppingGhost();
        const auto still = ghost.pose(0, 104);
        // 104 s lies between the two marks at 1000 m, both with cadence 0, so there is no movement
        // to interpolate.
        QVERIFY(still);
        QCOMPARE(still->distance, 1000.0);
        QCOMPARE(still->speed, 0.0);
        QCOMPARE(still->cadence, 0.0);
    }

    void timeGap_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("tau");
        QTest::addColumn<double>("gap");
        // The gap is tau minus the ghost's time at x, positive when the rider is later. At 1000 m
        // the ghost is present from 100 s to 108 s: inside that range the gap is 0, 95 s gives 95
        // - 100 = -5, and 110 s gives 110 - 108 = 2.
        QTest::newRow("stopped, during stop") << 1000.0 << 104.0 << 0.0;
        QTest::newRow("stopped, before stop") << 1000.0 << 95.0 << -5.0;
        QTest::newRow("stopped, after stop") << 1000.0 << 110.0 << 2.0;
        // The ghost passes 980 m halfway between its marks at 96 s and 100 s, so at 98 s.
        QTest::newRow("between marks") << 980.0 << 120.0 << 120.0 - 98;
        // Positions outside the lap are held to its ends, with ghost times 400 s and 0 s; input
        // that is not finite gives a gap of 0.
        QTest::newRow("beyond lap") << 5000.0 << 450.0 << 50.0;
        QTest::newRow("negative position") << -3.0 << 7.0 << 7.0;
        QTest::newRow("nan position") << qQNaN() << 7.0 << 0.0;
        QTest::newRow("infinite time") << 10.0 << qInf() << 0.0;
    }

    void timeGap()
    {
        QFETCH(double, x);
        QFETCH(double, tau);
        QFETCH(double, gap);
        QCOMPARE(stoppingGhost().timeGap(x, tau), gap);
    }

    void fromRide()
    {
        const RideWorld dunes(RideWorld::Kind::dunes);
        const QList<RidePoint> samples = test::steadySamples(1000, 10);
        const auto ghost = LapGhost::fromRide(samples, dunes, 0);
        QVERIFY(ghost);
        // One mark every 40 m over a 4000 m lap, both ends included.
        QCOMPARE(ghost->marks().size(), std::size_t(101));
        QCOMPARE(ghost->lapLength(), 4000.0);
        QCOMPARE(ghost->lapTime(), 400.0);
        QCOMPARE(ghost->marks()[1].d, 40.0);
        QCOMPARE(ghost->marks()[1].t, 4.0);
        QCOMPARE(ghost->marks()[50].rpm, 90);

        // Started 1000 m past the line: the first lap begins at the crossing at 3000 m.
        const auto late = LapGhost::fromRide(samples, dunes, 1000);
        // That lap runs from second 300 to second 700, and its marks count time from the crossing,
        // not from the start of the ride.
        QVERIFY(late);
        QCOMPARE(late->lapTime(), 400.0);

        // 399 s at 10 m/s is 3990 m, 10 m short of a full lap, so there is no ghost. A route gives
        // none either, however long the ride.
        QVERIFY(!LapGhost::fromRide(test::steadySamples(399, 10), dunes, 0));
        QVERIFY(!LapGhost::fromRide(samples, RideWorld::route(test::testRoute(2000)), 0));
    }

    void fromRideCadence_data()
    {
        QTest::addColumn<int>("cadence");  // -1: no cadence
        QTest::addColumn<int>("watts");
        QTest::addColumn<int>("rpm");
        // Without a cadence reading, power decides: 80 rpm when there is some, 0 when there is
        // none. Readings above 300 are cut to 300, the highest value decoding accepts.
        QTest::newRow("missing, pedalling") << -1 << 150 << 80;
        QTest::newRow("missing, coasting") << -1 << 0 << 0;
        QTest::newRow("320") << 320 << 150 << 300;
    }

    void fromRideCadence()
    {
        QFETCH(int, cadence);
        QFETCH(int, watts);
        QFETCH(int, rpm);
        QList<RidePoint> samples = test::steadySamples(500, 10, watts);
        for (RidePoint &p : samples)
            p.cadence = cadence < 0 ? std::nullopt : std::optional<std::int64_t>(cadence);
        const auto ghost = LapGhost::fromRide(samples, RideWorld(RideWorld::Kind::dunes), 0);
        QVERIFY(ghost);
        for (const auto &m : ghost->marks())
            QCOMPARE(m.rpm, rpm);
    }

    void fromRideWithStop()
    {
        // 10 m/s, standing still at 1000 m from second 100 to second 108.
        QList<RidePoint> samples;
        double d = 0;
        for (int s = 1; s <= 520; ++s) {
            if (s <= 100 || s > 108)
                d += 10;
            RidePoint p;
            p.second = s;
            p.watts = (s > 100 && s <= 108) ? 0 : 200;
            p.cadence = (s > 100 && s <= 108) ? 0 : 90;
            p.distance = d;
            // The speed stays at 10 even while standing, so the stop shows only in distance, power
            // and cadence.
            p.speed = 10;
            samples.append(p);
        }
        const auto ghost = LapGhost::fromRide(samples, RideWorld(RideWorld::Kind::dunes), 0);
        QVERIFY(ghost);
        // 400 s of riding plus the 8 s stop.
        QCOMPARE(ghost->lapTime(), 408.0);
        // Zero-cadence marks frame the stop at 1000 m.
        int framing = 0;
        // One mark is expected where the stop begins and one where it ends. Without the pair, the
        // standing time would be spread over the road next to 1000 m.
        for (const auto &m : ghost->marks())
            if (m.d == 1000 && m.rpm == 0)
                ++framing;
        QCOMPARE(framing, 2);
        QCOMPARE(ghost->timeGap(1000, 104), 0.0);
        QCOMPARE(ghost->pose(0, 104)->distance, 1000.0);
    }
};

QTEST_GUILESS_MAIN(TestLapGhost)
#include "tst_lap_ghost.moc"
