#include "library/RiderStats.h"

#include "ride/RideWorld.h"

#include <QDateTime>
#include <QTest>

using namespace pm;

namespace {

const QUuid rider("{11111111-2222-4333-8444-555555555555}");
const QTimeZone berlin("Europe/Berlin");

// Seconds since 2001 of a local time in the zone.
double at(int y, int m, int d, int h, int min, const QTimeZone &zone = berlin)
{
    return double(QDateTime(QDate(y, m, d), QTime(h, min), zone).toSecsSinceEpoch()) - 978307200.0;
}

RideSummary ride(double date, double distance = 10000, std::int64_t seconds = 1800)
{
    RideSummary s;
    s.id = QUuid::createUuid();
    s.date = date;
    s.riderID = rider;
    s.title = "Free ride";
    s.input = "Bluetooth";
    s.duration = seconds;
    s.distance = distance;
    s.ascent = 50;
    s.average = 200;
    s.peak = 500;
    s.kilojoules = 360;
    return s;
}

QDate dayOf(double t) { return RiderStats::dayOf(t, berlin); }

} // namespace

class TestRiderStats : public QObject
{
    Q_OBJECT

private slots:
    void periods()
    {
        QCOMPARE(RiderStats::periodFromRaw(7), std::optional(RiderStats::Period::week));
        QCOMPARE(RiderStats::periodFromRaw(30), std::optional(RiderStats::Period::month));
        QCOMPARE(RiderStats::periodFromRaw(0), std::optional(RiderStats::Period::all));
        QVERIFY(!RiderStats::periodFromRaw(365));
    }

    void emptyHistory()
    {
        const double now = at(2024, 6, 5, 18, 0);
        const RiderStats stats({}, rider, RiderStats::Period::all, now, berlin);
        QCOMPARE(stats.daysPerBucket, 1);
        QCOMPARE(stats.buckets.size(), 7);
        QCOMPARE(stats.activeDays, 0);
        QCOMPARE(dayOf(stats.buckets.last().start), QDate(2024, 6, 5));
        QCOMPARE(stats.buckets.last().start, at(2024, 6, 5, 0, 0));
        QCOMPARE(dayOf(stats.buckets.first().start), QDate(2024, 5, 30));
        QCOMPARE(stats.totals, RiderStats::Totals{});
    }

    void bucketSizes_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<int>("firstRideDaysAgo");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("buckets");
        QTest::newRow("week") << 7 << 3 << 1 << 7;
        QTest::newRow("month") << 30 << 3 << 1 << 30;
        QTest::newRow("all, 100 days") << 0 << 100 << 7 << 15;
        QTest::newRow("all, 1000 days") << 0 << 1000 << 91 << 11;
        QTest::newRow("all, 40 years") << 0 << 14610 << 472 << 31;
    }

    void bucketSizes()
    {
        QFETCH(int, period);
        QFETCH(int, firstRideDaysAgo);
        QFETCH(int, days);
        QFETCH(int, buckets);
        const QDate today(2024, 6, 5);
        const double now = at(2024, 6, 5, 18, 0);
        const QDate first = today.addDays(-firstRideDaysAgo);
        const RideSummary old = ride(at(first.year(), first.month(), first.day(), 9, 0));
        const RiderStats stats({ride(at(2024, 6, 5, 8, 0)), old}, rider, *RiderStats::periodFromRaw(period), now, berlin);
        QCOMPARE(stats.daysPerBucket, days);
        QCOMPARE(stats.buckets.size(), buckets);
        QCOMPARE(dayOf(stats.buckets.last().lastDay), today);
        QCOMPARE(dayOf(stats.buckets.last().start), today.addDays(1 - days));
        // Consecutive buckets touch: each starts the day after the one before ends.
        for (qsizetype i = 1; i < stats.buckets.size(); ++i)
            QCOMPARE(dayOf(stats.buckets[i].start), dayOf(stats.buckets[i - 1].lastDay).addDays(1));
        if (period == 0) {
            std::int64_t counted = 0;
            for (const auto &b : stats.buckets)
                counted += b.totals.count;
            QCOMPARE(counted, 2);
        }
    }

    void whatCounts()
    {
        const double now = at(2024, 6, 5, 18, 0);
        QList<RideSummary> history;
        RideSummary counted = ride(at(2024, 6, 5, 8, 0));
        history << counted << counted;  // the same id twice counts once
        RideSummary laterToday = ride(at(2024, 6, 5, 19, 0));
        RideSummary tomorrow = ride(at(2024, 6, 6, 8, 0));
        RideSummary demo = ride(at(2024, 6, 4, 8, 0));
        demo.input = "Demo";
        RideSummary other = ride(at(2024, 6, 4, 8, 0));
        other.riderID = QUuid::createUuid();
        RideSummary empty = ride(at(2024, 6, 4, 8, 0), 10000, 0);
        RideSummary downhill = ride(at(2024, 6, 4, 8, 0));
        downhill.ascent = -1;
        RideSummary nothing = ride(at(2024, 6, 4, 8, 0), 0);
        nothing.average = 0;
        nothing.kilojoules = 0;
        history << laterToday << tomorrow << demo << other << empty << downhill << nothing;
        const RiderStats stats(history, rider, RiderStats::Period::week, now, berlin);
        QCOMPARE(stats.rides.size(), 1);
        QCOMPARE(stats.totals.count, 1);
        QCOMPARE(stats.totals.seconds, 1800);
        QCOMPARE(stats.totals.wattSeconds, 1800.0 * 200);
        QCOMPARE(stats.buckets.last().totals.count, 1);
    }

    void previousPeriod()
    {
        const double now = at(2024, 6, 5, 18, 0);
        const QList<RideSummary> history = {
            ride(at(2024, 6, 5, 7, 0)), ride(at(2024, 6, 5, 17, 0)),  // same day: one active day
            ride(at(2024, 5, 29, 23, 0)),                             // 7 days ago
            ride(at(2024, 5, 23, 12, 0)),                             // 13 days ago
            ride(at(2024, 5, 22, 12, 0)),                             // 14 days ago: ignored
        };
        const RiderStats stats(history, rider, RiderStats::Period::week, now, berlin);
        QCOMPARE(stats.totals.count, 2);
        QCOMPARE(stats.activeDays, 1);
        QCOMPARE(stats.previous.count, 2);
        QCOMPARE(stats.totals.meters, 20000.0);
        QCOMPARE(stats.totals.work, 720);
    }

    // Days are calendar days: the night the clocks go forward has only 23 hours.
    void daylightSaving()
    {
        const double now = at(2024, 3, 31, 23, 30);            // CEST
        const RideSummary sameDay = ride(at(2024, 3, 31, 0, 30));  // CET, 22 h earlier
        const RideSummary dayBefore = ride(at(2024, 3, 30, 23, 45)); // 22 h 45 min earlier
        QVERIFY(now - dayBefore.date < 86400);
        const RiderStats stats({sameDay, dayBefore}, rider, RiderStats::Period::week, now, berlin);
        QCOMPARE(stats.buckets[6].totals.count, 1);
        QCOMPARE(stats.buckets[5].totals.count, 1);
        QCOMPARE(stats.activeDays, 2);
        QCOMPARE(RiderStats::daysBetween(dayBefore.date, now, berlin), 1);
        // The same rides in UTC fall on one day.
        const RiderStats utc({sameDay, dayBefore}, rider, RiderStats::Period::week, now, QTimeZone::utc());
        QCOMPARE(utc.activeDays, 1);
        // Bucket starts follow the calendar: 23 hours in spring, 25 in autumn.
        const RiderStats spring({}, rider, RiderStats::Period::week, at(2024, 4, 1, 12, 0), berlin);
        QCOMPARE(spring.buckets[6].start - spring.buckets[5].start, 23 * 3600.0);
        const RiderStats autumn({}, rider, RiderStats::Period::week, at(2024, 10, 28, 12, 0), berlin);
        QCOMPARE(autumn.buckets[6].start - autumn.buckets[5].start, 25 * 3600.0);
        QCOMPARE(autumn.buckets[5].start - autumn.buckets[4].start, 24 * 3600.0);
    }

    void yearEnd()
    {
        const double now = at(2025, 1, 2, 10, 0);
        const QList<RideSummary> history = {ride(at(2024, 12, 31, 20, 0)), ride(at(2024, 12, 27, 6, 0)),
                                            ride(at(2024, 12, 26, 6, 0))};
        const RiderStats stats(history, rider, RiderStats::Period::week, now, berlin);
        QCOMPARE(dayOf(stats.buckets.first().start), QDate(2024, 12, 27));
        QCOMPARE(dayOf(stats.buckets.last().start), QDate(2025, 1, 2));
        QCOMPARE(stats.buckets[4].totals.count, 1);  // Dec 31
        QCOMPARE(stats.buckets[0].totals.count, 1);  // Dec 27
        QCOMPARE(stats.totals.count, 2);
        QCOMPARE(stats.previous.count, 1);           // Dec 26
        const RiderStats month(history, rider, RiderStats::Period::month, now, berlin);
        QCOMPARE(month.totals.count, 3);
        QCOMPARE(month.activeDays, 3);
    }

    void lapEstimate_data()
    {
        QTest::addColumn<double>("offset");
        QTest::addColumn<bool>("hasOffset");
        QTest::addColumn<int>("laps");
        QTest::newRow("from the line") << 0.0 << true << 2;
        QTest::newRow("no offset") << 0.0 << false << 2;
        QTest::newRow("offset 1000") << 1000.0 << true << 1;
        QTest::newRow("offset at the line") << 4000.0 << true << 0;
        QTest::newRow("negative offset") << -5.0 << true << 0;
    }

    void lapEstimate()
    {
        QFETCH(double, offset);
        QFETCH(bool, hasOffset);
        QFETCH(int, laps);
        RideSummary s = ride(0, 9000);
        s.course = RideWorld(RideWorld::Kind::dunes);
        if (hasOffset)
            s.routeOffset = offset;
        RiderStats::Totals totals;
        totals.add(s);
        QCOMPARE(totals.laps, laps);
        // A route length takes the place of the course's lap.
        RideSummary route = ride(0, 9000);
        route.routeLength = 3000;
        RiderStats::Totals byRoute;
        byRoute.add(route);
        QCOMPARE(byRoute.laps, 3);
    }
};

QTEST_GUILESS_MAIN(TestRiderStats)
#include "tst_rider_stats.moc"
