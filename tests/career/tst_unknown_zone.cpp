// CTest runs this program with TZ naming a zone the time-zone database lacks. The career and the
// rider statistics then both count days in UTC, silently, and agree on every ride's day.
#include "CareerFixtures.h"

#include "career/LocalStanding.h"
#include "career/Progression.h"
#include "library/RiderStats.h"
#include "ride/HistoryCalendar.h"

#include <QRegularExpression>
#include <QTest>

using namespace pm;
using namespace pm::careertest;

class TestUnknownZone : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    }

    void systemZoneFallsBackToUtc()
    {
        QVERIFY2(!QTimeZone::systemTimeZone().isValid(), "run this test with TZ set to an unknown zone");
        QCOMPARE(historycalendar::systemZone(), QTimeZone::utc());
        QCOMPARE(historycalendar::resolved(QTimeZone::systemTimeZone()), QTimeZone::utc());
    }

    void careerAndStatisticsCountInUtc()
    {
        const QTimeZone &utc = QTimeZone::utc();
        const Rider r = rider();
        // Sunday 23:30 and Monday 00:30 UTC: two weeks, two days. Now is Wednesday of the second.
        const QList<RideSummary> history = {ride(r, at(utc, 2026, 3, 8, 23, 30), 3600, 25000, 300),
                                            ride(r, at(utc, 2026, 3, 9, 0, 30), 3600, 25000, 300)};
        const double now = at(utc, 2026, 3, 11, 12);

        // The ride session's call, with the system zone, and a zone it cannot resolve.
        for (const QTimeZone &zone : {historycalendar::systemZone(), QTimeZone::systemTimeZone()}) {
            const Progression p = Progression::build(r, history, now, zone);
            QCOMPARE(p, Progression::build(r, history, now, utc));
            QCOMPARE(p.streak, std::int64_t(2));
            QCOMPARE(p.bestStreak, std::int64_t(2));
            QCOMPARE(p.weeklySeconds, std::int64_t(3600));
            QCOMPARE(find(p.challenges, "week.coast")->value, 20.0);
            QCOMPARE(find(p.challenges, "month.time")->value, 2.0);
        }
        QCOMPARE(LocalStanding::make(r, {{r.id, history}}, now).xp, Progression::build(r, history, now, utc).xp);

        // The statistics with the default zone.
        const RiderStats stats(history, r.id, RiderStats::Period::week, now);
        QCOMPARE(stats.activeDays, 2);
        QCOMPARE(stats.buckets[3].totals.count, 1); // Sunday
        QCOMPARE(stats.buckets[4].totals.count, 1); // Monday
        QCOMPARE(stats.buckets[6].totals.count, 0); // today
        QCOMPARE(stats.buckets[6].start, at(utc, 2026, 3, 11, 0));
        QCOMPARE(stats.buckets, RiderStats(history, r.id, RiderStats::Period::week, now, utc).buckets);
    }
};

QTEST_GUILESS_MAIN(TestUnknownZone)
#include "tst_unknown_zone.moc"
