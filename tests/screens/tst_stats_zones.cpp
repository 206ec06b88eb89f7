// The statistics page's days in the system's time zone, checked against Python's zoneinfo: for
// histories around daylight-saving changes, every period's buckets (first and last day, the
// instant each starts, rides per bucket), the active days, the span before, and the English
// bucket and date labels. CTest runs it under several TZ settings.

#include "StatsFixtures.h"

#include "ride/HistoryCalendar.h"
#include "screens/TrainingStats.h"
#include "screens/TrainingTrend.h"
#include "support/TestPython.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>

using namespace pm;
using namespace pm::screens;
using namespace statstest;

namespace {

// Reads a JSON list of cases from stdin and prints one result per case, keyed "7", "30" and "0"
// like the raw periods. A bucket is the smallest of 1, 7, 28, 91 or 365 days that covers the span
// in at most 31 buckets: a span of 100 days gives 7-day buckets, 15 of them. Buckets are counted
// back from today, so the first may begin before the span; here it begins 104 days ago. A ride k
// days old falls in bucket (n - 1) - k // g, so k = 10 gives 14 - 1 = 13. Keep the text Latin-1,
// because it is passed through fromLatin1.
const char *kOracle = R"PY(
import json, sys, math
from datetime import date, datetime, timedelta
from zoneinfo import ZoneInfo
import os

REF = 978307200
tz = ZoneInfo(os.environ["TZ"])
DAYS = ["Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"]
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]

def day_of(t):
    return datetime.fromtimestamp(math.floor(t) + REF, tz).date()

def start_of(d):
    return int(datetime(d.year, d.month, d.day, tzinfo=tz).timestamp()) - REF

def md(d):
    return f"{MONTHS[d.month - 1]} {d.day}"

out = []
for case in json.load(sys.stdin):
    today = day_of(case["now"])
    days = [day_of(t) for t in case["rides"]]
    result = {}
    for period in (7, 30, 0):
        span = period or max((today - min(days)).days + 1 if days else 0, 7)
        g = next((c for c in (1, 7, 28, 91, 365) if c * 31 >= span), None) or -(-span // 31)
        n = -(-span // g)
        buckets = []
        for i in range(n):
            first = today + timedelta(days=g * (i - n) + 1)
            last = today + timedelta(days=g * (i - n + 1))
            label = f"{DAYS[first.weekday()]}, {md(first)}" if g == 1 else f"{md(first)} \u2013 {md(last)}, {last.year}"
            buckets.append({"first": first.isoformat(), "last": last.isoformat(), "start": start_of(first),
                            "count": 0, "label": label})
        active, total, previous = set(), 0, 0
        for d in days:
            k = (today - d).days
            if 0 <= k < span:
                active.add(k)
                total += 1
                buckets[(n - 1) - k // g]["count"] += 1
            elif span <= k < 2 * span:
                previous += 1
        result[str(period)] = {"days": g, "buckets": buckets, "active": len(active), "count": total,
                               "previous": previous}
    out.append(result)
print(json.dumps(out))
)PY";

} // namespace

// Builds all histories first, runs Python once over the whole batch, then compares case by case,
// so the order of histories, nows and cases must stay the same.
class TestStatsZones : public QObject
{
    Q_OBJECT

private slots:
    void againstZoneinfo()
    {
        // Without an interpreter there is nothing to compare with, so the test is skipped and not
        // failed.
        if (testPython().isEmpty())
            QSKIP("python3 is not installed");
        const QByteArray tz = qgetenv("TZ");
        // The script reads its zone from os.environ["TZ"] and would stop with a KeyError without
        // it.
        QVERIFY2(!tz.isEmpty(), "run with TZ set");
        const QTimeZone zone = historycalendar::systemZone();
        // Both sides must work in the same zone, or every later difference would be about the zone
        // and not about the calendar rules.
        QCOMPARE(zone.id(), tz);
        const QLocale english(QLocale::English, QLocale::UnitedStates);

        // Around this year's two changes of the clock, "now" shortly after each; rides in quarter
        // hours, many close to a local midnight, spread over the months before.
        QDateTime from(QDate(2026, 1, 1), QTime(0, 0), zone);
        // A zone that keeps one offset all year has no transitions and fails the next check, so TZ
        // must name a zone with daylight-saving time.
        const auto changes = zone.transitions(from, from.addYears(1));
        QVERIFY2(changes.size() >= 2, "the zone changes its clock twice a year");
        // The fixed seed gives the same histories on every run. Adding, removing or reordering a
        // draw changes all cases after it.
        QRandomGenerator rng(20260311);
        QList<QList<RideSummary>> histories;
        QList<double> nows;
        QJsonArray cases;
        for (const auto &change : changes.mid(0, 2)) {
            // The same offset as REF in the script, so both sides count seconds from the same
            // instant.
            const double at = double(change.atUtc.toSecsSinceEpoch()) - 978307200.0;
            for (int variant = 0; variant < 6; ++variant) {
                // Up to just under 10 days after the change (a day has 96 quarter hours), then 0
                // to 5 minutes off the quarter-hour grid.
                const double now = at + double(rng.bounded(0, 10 * 96)) * 900.0 + 60 * variant;
                QList<RideSummary> rides;
                QJsonArray dates;
                const int count = 5 + int(rng.bounded(60));
                for (int i = 0; i < count; ++i) {
                    // Variants 0 to 2 reach back 75 days, so their all-time span can pass 31 days
                    // and use 7-day buckets; variants 3 to 5 reach back 20 days and stay with
                    // one-day buckets. The final second keeps the ride before now.
                    double date = now - double(rng.bounded(variant < 3 ? 75 * 96 : 20 * 96)) * 900.0 - 1;
                    // About one ride in three moves to between 2 seconds before and 2 seconds
                    // after the midnight that starts its day, where a wrong offset would put it on
                    // the wrong date.
                    if (rng.bounded(3) == 0) // near a local midnight
                        date = double(QDateTime(historycalendar::dayOf(date, zone), QTime(0, 0), zone).toSecsSinceEpoch())
                               - 978307200.0 + double(int(rng.bounded(-2, 3)));
                    // Skipped before either list is touched, so the page and the script get the
                    // same rides.
                    if (date > now)
                        continue;
                    rides << ride(date);
                    dates.append(date);
                }
                histories << rides;
                nows << now;
                cases.append(QJsonObject{{"now", now}, {"rides", dates}});
            }
        }
        QString error;
        const auto printed = runPythonScript(QString::fromLatin1(kOracle), QJsonDocument(cases).toJson(), &error);
        QVERIFY2(printed, qPrintable(error));
        const QJsonArray expected = QJsonDocument::fromJson(*printed).array();
        // The loop below indexes expected by case, so the sizes must agree first.
        QCOMPARE(expected.size(), histories.size());

        for (qsizetype c = 0; c < histories.size(); ++c) {
            TrainingStats page;
            page.setData(histories[c], riderID, nows[c], RideWorld());
            for (const int period : {7, 30, 0}) {
                const QJsonObject want = expected[c].toObject()[QString::number(period)].toObject();
                // Raw 0 is the all-time period, whose span runs from the earliest ride to today
                // but is at least 7 days.
                const RiderStats s = page.stats(*RiderStats::periodFromRaw(period));
                const QString where = QStringLiteral("case %1, period %2").arg(c).arg(period);
                QVERIFY2(s.daysPerBucket == want["days"].toInt(), qPrintable(where));
                QVERIFY2(s.activeDays == want["active"].toInt(), qPrintable(where));
                QVERIFY2(s.totals.count == want["count"].toInt(), qPrintable(where));
                QVERIFY2(s.previous.count == want["previous"].toInt(), qPrintable(where));
                const QJsonArray buckets = want["buckets"].toArray();
                QVERIFY2(s.buckets.size() == buckets.size(), qPrintable(where));
                // An index of -1 selects no bucket; the date labels are what this test takes from
                // the geometry.
                const TrendGeometry g = trendGeometry(s, TrainingMetric::distance, 700, 220, 56, -1, zone, english);
                for (qsizetype i = 0; i < buckets.size(); ++i) {
                    const QJsonObject b = buckets[i].toObject();
                    const QString at = where + QStringLiteral(", bucket %1").arg(i);
                    QCOMPARE(historycalendar::dayOf(s.buckets[i].start, zone).toString(Qt::ISODate), b["first"].toString());
                    QCOMPARE(historycalendar::dayOf(s.buckets[i].lastDay, zone).toString(Qt::ISODate), b["last"].toString());
                    // Exact equality of doubles works here because a local midnight is a whole
                    // number of seconds.
                    QVERIFY2(s.buckets[i].start == b["start"].toDouble(), qPrintable(at));
                    QVERIFY2(s.buckets[i].totals.count == b["count"].toInt(), qPrintable(at));
                    QCOMPARE(bucketLabel(s.buckets[i], zone, english), b["label"].toString());
                }
                // The date labels name each labelled bucket's last day.
                for (const TrendDateLabel &d : g.dates) {
                    const QDate last = QDate::fromString(buckets[d.index].toObject()["last"].toString(), Qt::ISODate);
                    const QString weekday = english.dayName(last.dayOfWeek(), QLocale::ShortFormat);
                    const QString monthDay = english.monthName(last.month(), QLocale::ShortFormat) + " "
                                             + QString::number(last.day());
                    // Weekday names appear for exactly seven one-day buckets, which an all-time
                    // span of 7 days also gives. The histories stay within 7-day buckets, so the
                    // month-and-year labels of longer buckets do not occur here.
                    QCOMPARE(d.text, s.buckets.size() == 7 && s.daysPerBucket == 1 ? weekday : monthDay);
                }
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestStatsZones)
#include "tst_stats_zones.moc"
