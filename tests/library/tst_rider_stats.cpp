/*
 * Builds ride histories by hand, feeds them to RiderStats with a fixed "now" and time zone, and
 * compares totals, buckets and active days with figures worked out beforehand. Times pass through
 * at(), which turns a local wall-clock time into seconds since 2001, and dayOf() goes back from
 * such seconds to a date. ride() supplies a ride that counts until a test spoils one of its
 * fields. Day starts around clock changes are compared with a Python script that shares no code
 * with Qt. The tests share no state that changes, so their order does not matter.
 */
#include "library/RiderStats.h"

#include "ride/HistoryCalendar.h"
#include "ride/RideWorld.h"
#include "support/TestPython.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <limits>

using namespace pm;

namespace {

const QUuid rider("{11111111-2222-4333-8444-555555555555}");
const QTimeZone berlin("Europe/Berlin");

// Seconds since 2001 of a local time in the zone.
double at(int y, int m, int d, int h, int min, const QTimeZone &zone = berlin)
{
    // 978307200 is 2001-01-01 00:00 UTC in Unix time. Midnight in Berlin on 2024-06-05 comes out
    // two hours before midnight in UTC.
    return double(QDateTime(QDate(y, m, d), QTime(h, min), zone).toSecsSinceEpoch()) - 978307200.0;
}

// The defaults agree with each other: 200 W held for 1800 s is 360000 J, the 360 kJ set below.
// Each call draws a fresh id, so two calls give two rides, while a copy stands for the same ride.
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

QDate dayOf(double t) { return historycalendar::dayOf(t, berlin); }

// The first instant (seconds since 2001) whose local date is the given day or later, found by
// bisection over whole seconds with Python's own time-zone code.
const char *kDayStartOracle = R"PY(
import json, sys
from datetime import date, datetime, timezone
from zoneinfo import ZoneInfo

REF = 978307200

def local_date(t, tz):
    return datetime.fromtimestamp(t, tz).date()

def day_start(day, tz):
    guess = int(datetime(day.year, day.month, day.day, tzinfo=timezone.utc).timestamp())
    lo, hi = guess - 40 * 3600, guess + 40 * 3600  # local date before the day at lo, not at hi
    assert local_date(lo, tz) < day <= local_date(hi, tz)
    while hi - lo > 1:
        mid = (lo + hi) // 2
        if local_date(mid, tz) >= day:
            hi = mid
        else:
            lo = mid
    return hi - REF

out = []
for case in json.load(sys.stdin):
    tz = ZoneInfo(case["zone"])
    out.append([day_start(date.fromisoformat(d), tz) for d in case["days"]])
print(json.dumps(out))
)PY";

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data instead fills the table for the
// slot of the same name, which then runs once per row.
class TestRiderStats : public QObject
{
    Q_OBJECT

private slots:
    // The raw numbers are day counts, with 0 for the whole history. Another number, such as 365,
    // gives an empty optional, so a caller must check before dereferencing.
    void periods()
    {
        QCOMPARE(RiderStats::periodFromRaw(7), std::optional(RiderStats::Period::week));
        QCOMPARE(RiderStats::periodFromRaw(30), std::optional(RiderStats::Period::month));
        QCOMPARE(RiderStats::periodFromRaw(0), std::optional(RiderStats::Period::all));
        QVERIFY(!RiderStats::periodFromRaw(365));
    }

    // With no first ride to measure from, the whole-history period falls back to seven one-day
    // buckets ending today, May 30 to June 5. The last one starts at local midnight, not at the
    // 18:00 of now.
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

    // Both ends count, so a first ride 100 days ago spans 101 days, which takes 15 buckets of 7.
    // Likewise 1001 days fill exactly 11 buckets of 91, and 14611 days need 31 of 472.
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
        // The dereference needs a raw period that periodFromRaw() knows, so a new table row may
        // use 7, 30 or 0.
        const RiderStats stats({ride(at(2024, 6, 5, 8, 0)), old}, rider, *RiderStats::periodFromRaw(period), now, berlin);
        QCOMPARE(stats.daysPerBucket, days);
        QCOMPARE(stats.buckets.size(), buckets);
        QCOMPARE(dayOf(stats.buckets.last().lastDay), today);
        // Buckets are laid out backwards from today, so the last one has its full length: with 7
        // days it runs from May 30 to June 5. Spare days end up in the first bucket, before the
        // oldest ride.
        QCOMPARE(dayOf(stats.buckets.last().start), today.addDays(1 - days));
        // Consecutive buckets touch: each starts the day after the one before ends.
        for (qsizetype i = 1; i < stats.buckets.size(); ++i)
            QCOMPARE(dayOf(stats.buckets[i].start), dayOf(stats.buckets[i - 1].lastDay).addDays(1));
        // The older ride sits at the far edge of the history, so a count of 2 shows that the first
        // bucket reaches back far enough to hold it.
        if (period == 0) {
            std::int64_t counted = 0;
            for (const auto &b : stats.buckets)
                counted += b.totals.count;
            QCOMPARE(counted, 2);
        }
    }

    // Apart from the first ride, the entries must be dropped for different reasons: a repeated id,
    // a start after now, demo input, another rider, zero duration, a negative ascent, or no
    // distance, power and work at all. The June 4 rides lie inside the week, so their date cannot
    // be what keeps them out.
    void whatCounts()
    {
        const double now = at(2024, 6, 5, 18, 0);
        QList<RideSummary> history;
        RideSummary counted = ride(at(2024, 6, 5, 8, 0));
        history << counted << counted;  // the same id twice counts once
        // Now is 18:00, so a ride dated 19:00 lies in the future although its calendar day is
        // today's.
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
        // Watt-seconds are average power times duration: 200 W over 1800 s is 360000.
        QCOMPARE(stats.totals.wattSeconds, 1800.0 * 200);
        QCOMPARE(stats.buckets.last().totals.count, 1);
    }

    // The windows are seven calendar days each: May 30 to June 5 for the totals, May 23 to May 29
    // for previous. The two rides of June 5 add up to 20000 m and 720 kJ.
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
        // Guards the premise of the test: less than 24 hours separate this ride from now, so
        // dividing elapsed seconds by 86400 would give 0 days where the calendar gives 1.
        QVERIFY(now - dayBefore.date < 86400);
        const RiderStats stats({sameDay, dayBefore}, rider, RiderStats::Period::week, now, berlin);
        QCOMPARE(stats.buckets[6].totals.count, 1);
        QCOMPARE(stats.buckets[5].totals.count, 1);
        QCOMPARE(stats.activeDays, 2);
        QCOMPARE(RiderStats::daysBetween(dayBefore.date, now, berlin), 1);
        // The same rides in UTC fall on one day.
        const RiderStats utc({sameDay, dayBefore}, rider, RiderStats::Period::week, now, QTimeZone::utc());
        // In UTC the two rides start at 22:45 and 23:30 on March 30.
        QCOMPARE(utc.activeDays, 1);
        // Bucket starts follow the calendar: 23 hours in spring, 25 in autumn.
        const RiderStats spring({}, rider, RiderStats::Period::week, at(2024, 4, 1, 12, 0), berlin);
        // Bucket 6 is April 1 and bucket 5 is March 31, so the difference is the length of the day
        // of the change. In autumn the same pair is October 28 and 27.
        QCOMPARE(spring.buckets[6].start - spring.buckets[5].start, 23 * 3600.0);
        const RiderStats autumn({}, rider, RiderStats::Period::week, at(2024, 10, 28, 12, 0), berlin);
        QCOMPARE(autumn.buckets[6].start - autumn.buckets[5].start, 25 * 3600.0);
        QCOMPARE(autumn.buckets[5].start - autumn.buckets[4].start, 24 * 3600.0);
    }

    // The week ending January 2 crosses the year: bucket 0 is December 27 and bucket 4 is December
    // 31. The ride of December 26 goes to previous, while the 30-day month reaches back to
    // December 4 and holds all three.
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

    // A day starts at the first instant whose local date is that day: the first of two
    // midnights, the end of a gap that swallowed midnight, and for a day the zone skipped
    // entirely, the instant the clock jumped past it. Checked against Python's zoneinfo.
    void dayStartsAgainstPython()
    {
        // Without an interpreter there is nothing to compare with, so the test is skipped rather
        // than failed.
        if (testPython().isEmpty())
            QSKIP("python3 is not installed");
        struct Case {
            const char *zone;
            QDate day;
        };
        const Case cases[] = {
            {"America/Havana", QDate(2024, 11, 3)},   // midnight happens twice
            {"America/Havana", QDate(2024, 3, 10)},   // midnight skipped: the day starts at 01:00
            {"Pacific/Apia", QDate(2011, 12, 30)},    // the whole day skipped
            {"Pacific/Kiritimati", QDate(1994, 12, 31)},
            {"America/Santiago", QDate(2024, 4, 7)},  // the clock goes back from midnight
            {"America/Santiago", QDate(2024, 9, 8)},
            {"Asia/Beirut", QDate(2024, 10, 27)},
            {"Asia/Beirut", QDate(2024, 3, 31)},
            {"America/Sao_Paulo", QDate(2018, 11, 4)},
            {"America/Sao_Paulo", QDate(2019, 2, 17)},
            {"Asia/Tehran", QDate(2022, 9, 22)},
            {"Australia/Lord_Howe", QDate(2024, 10, 6)},
            {"Europe/Berlin", QDate(2024, 3, 31)},
            {"Europe/Berlin", QDate(2024, 10, 27)},
            {"UTC", QDate(2024, 2, 29)},
        };
        // Each case: a week ending three days after the day, so its seven buckets cover the day
        // and three days on either side.
        QJsonArray request;
        // The dates go out in bucket order, so index i of a reply lines up with bucket i of the
        // week. All cases travel in one request, so the script runs once.
        for (const Case &c : cases) {
            QJsonArray days;
            for (int i = -3; i <= 3; ++i)
                days.append(c.day.addDays(i).toString(Qt::ISODate));
            request.append(QJsonObject{{"zone", QString::fromLatin1(c.zone)}, {"days", days}});
        }
        QString error;
        // The script bisects between 40 hours before and 40 hours after the day's midnight in UTC,
        // a margin wider than a zone's offset. The lower end stays before the day and the upper
        // end on or after it; once they are a second apart, the upper end is the day's first
        // instant.
        const auto output = runPythonScript(QString::fromUtf8(kDayStartOracle), QJsonDocument(request).toJson(), &error);
        QVERIFY2(output, qPrintable(error));
        const QJsonArray expected = QJsonDocument::fromJson(*output).array();
        // The loop below indexes cases by position in the reply, so a reply of another length must
        // stop the test here.
        QCOMPARE(expected.size(), qsizetype(std::size(cases)));

        for (qsizetype k = 0; k < expected.size(); ++k) {
            const Case &c = cases[k];
            const QTimeZone zone(c.zone);
            QVERIFY2(zone.isValid(), c.zone);
            const double now = double(QDateTime(c.day.addDays(3), QTime(12, 0), zone).toSecsSinceEpoch()) - 978307200.0;
            const RiderStats stats({}, rider, RiderStats::Period::week, now, zone);
            QCOMPARE(stats.buckets.size(), 7);
            for (int i = 0; i < 7; ++i) {
                const double wanted = expected[k].toArray()[i].toDouble();
                const QString where = QStringLiteral("%1 %2").arg(c.zone, c.day.addDays(i - 3).toString(Qt::ISODate));
                // Both sides are whole seconds, which a double holds exactly at this size, so
                // plain equality works. For December 30, 2011, which Apia skipped, the script
                // returns the same instant as for December 31, because it looks for that date or
                // later.
                QVERIFY2(stats.buckets[i].start == wanted,
                         qPrintable(where + QStringLiteral(": start %1, expected %2").arg(stats.buckets[i].start, 0, 'f', 0).arg(wanted, 0, 'f', 0)));
                // A one-day bucket begins and ends on the same day, so lastDay must equal start.
                QVERIFY2(stats.buckets[i].lastDay == wanted, qPrintable(where + QStringLiteral(": last day")));
            }
        }
    }

    // A zone the time-zone database lacks counts days in UTC, as the career does.
    void unknownZoneCountsInUtc()
    {
        const QTimeZone unknown("Nowhere/Bogus");
        QVERIFY(!unknown.isValid());
        const double now = at(2024, 6, 5, 12, 0, QTimeZone::utc());
        const QList<RideSummary> history = {ride(at(2024, 6, 5, 8, 0, QTimeZone::utc())),
                                            ride(at(2024, 6, 3, 23, 30, QTimeZone::utc())),
                                            ride(at(2024, 5, 30, 0, 30, QTimeZone::utc()))};
        const RiderStats got(history, rider, RiderStats::Period::week, now, unknown);
        QCOMPARE(got.buckets[6].totals.count, 1);
        QCOMPARE(got.buckets[4].totals.count, 1);
        QCOMPARE(got.buckets[0].totals.count, 1);
        QCOMPARE(got.activeDays, 3);
        QCOMPARE(got.buckets[6].start, at(2024, 6, 5, 0, 0, QTimeZone::utc()));
        const RiderStats utc(history, rider, RiderStats::Period::week, now, QTimeZone::utc());
        QCOMPARE(got.buckets, utc.buckets);
        // Only 36.5 hours pass between June 3 23:30 and June 5 12:00, but two midnights lie
        // between them, hence 2.
        QCOMPARE(RiderStats::daysBetween(history[1].date, now, unknown), 2);
    }

    // Sums of absurd stored values stop at the 64-bit limit instead of wrapping.
    void sumsSaturate()
    {
        // The first ride stands 5 below the limit and the second adds 10; a plain signed sum would
        // overflow, which is undefined behaviour in C++.
        constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
        const double now = at(2024, 6, 5, 18, 0);
        RideSummary huge = ride(at(2024, 6, 5, 8, 0), 1e300, max - 5);
        huge.kilojoules = max - 5;
        huge.course = RideWorld(RideWorld::Kind::dunes); // 1e300 m: more laps than 64 bits hold
        RideSummary second = huge;
        second.id = QUuid::createUuid();
        second.duration = 10;
        second.kilojoules = 10;
        const RiderStats stats({huge, second}, rider, RiderStats::Period::week, now, berlin);
        for (const RiderStats::Totals &t : {stats.totals, stats.buckets[6].totals}) {
            QCOMPARE(t.count, 2);
            QCOMPARE(t.seconds, max);
            QCOMPARE(t.work, max);
            QCOMPARE(t.laps, max);
        }
        // Negative stored work saturates at the other end.
        RiderStats::Totals low;
        // add() is called directly, without the selection a RiderStats makes from a history, so
        // the date 0 does not matter. Taking 10 from a value 5 above the minimum would pass the
        // lower limit.
        RideSummary negative = ride(0);
        negative.kilojoules = std::numeric_limits<std::int64_t>::min() + 5;
        low.add(negative);
        negative.kilojoules = -10;
        low.add(negative);
        QCOMPARE(low.work, std::numeric_limits<std::int64_t>::min());
    }

    // The rows describe a 9000 m ride. Two laps from the line mean a lap of more than 3000 m and
    // at most 4500 m. Starting 1000 m in, the ride ends 10000 m from the line, which still spans
    // two laps, yet one is expected: the part lap before the first crossing does not count.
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
        // A table cell cannot be left out, so the flag tells a ride without an offset from one
        // whose offset is 0.
        if (hasOffset)
            s.routeOffset = offset;
        RiderStats::Totals totals;
        totals.add(s);
        QCOMPARE(totals.laps, laps);
        // A route length takes the place of the course's lap.
        RideSummary route = ride(0, 9000);
        // 9000 m over a 3000 m route is exactly 3, so a lap that ends right at the finish counts.
        route.routeLength = 3000;
        RiderStats::Totals byRoute;
        byRoute.add(route);
        QCOMPARE(byRoute.laps, 3);
    }
};

// The guiless main creates a QCoreApplication, so no display is needed. The moc include after it
// is required because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestRiderStats)
#include "tst_rider_stats.moc"
