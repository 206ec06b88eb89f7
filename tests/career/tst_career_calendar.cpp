// Weeks, months, streaks and mission XP in the rider's time zone, checked against an independent
// calendar computation in Python (datetime + zoneinfo) over generated histories that cross
// daylight-saving changes and year ends.
#include "CareerFixtures.h"

#include "career/Progression.h"
#include "support/TestPython.h"

#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTest>
#include <QTime>
#include <QTimeZone>

using namespace pm;
using namespace pm::careertest;

namespace {

// Takes the cases as a JSON array on stdin and prints one result object for each, in the same
// order. Weeks start on Monday, and a ride belongs to the local day of its start. The streak holds
// only if the last ridden week is this one or the one before. Mission XP adds up over all weeks
// and months of the history, not just the current ones: a week with 25 km on three days gives 35 +
// 25 = 60.
const char *kOracle = R"PY(
import json, sys
from datetime import datetime, timedelta, timezone
from zoneinfo import ZoneInfo

REF = datetime(2001, 1, 1, tzinfo=timezone.utc)

def local_day(seconds, tz):
    return (REF + timedelta(seconds=seconds)).astimezone(tz).date()

out = []
for case in json.load(sys.stdin):
    tz = ZoneInfo(case["zone"])
    today = local_day(case["now"], tz)
    this_week = today - timedelta(days=today.weekday())
    this_month = today.replace(day=1)
    weeks, months = {}, {}
    for r in case["rides"]:
        d = local_day(r["date"], tz)
        w = weeks.setdefault(d - timedelta(days=d.weekday()), {"s": 0, "m": 0, "c": 0, "days": set()})
        m = months.setdefault(d.replace(day=1), {"s": 0, "m": 0, "c": 0, "custom": 0})
        for v in (w, m):
            v["s"] += r["duration"]; v["m"] += r["distance"]; v["c"] += r["ascent"]
        w["days"].add(d)
        m["custom"] += 1 if r["custom"] else 0
    run = best = 0
    prev = None
    for w in sorted(weeks):
        run = run + 1 if prev is not None and w - prev == timedelta(days=7) else 1
        best = max(best, run)
        prev = w
    streak = run if prev is not None and (prev == this_week or prev == this_week - timedelta(days=7)) else 0
    xp = 0
    for v in weeks.values():
        xp += 35 if v["m"] >= 20000 else 0
        xp += 25 if len(v["days"]) >= 2 else 0
    for v in months.values():
        xp += 80 if v["s"] >= 4 * 3600 else 0
        xp += 60 if v["c"] >= 500 else 0
        xp += 50 if v["custom"] >= 2 else 0
    cw = weeks.get(this_week, {"s": 0, "m": 0, "c": 0, "days": set()})
    cm = months.get(this_month, {"s": 0, "m": 0, "c": 0, "custom": 0})
    out.append({"streak": streak, "best": best, "challengeXP": xp,
                "weekSeconds": cw["s"], "weekDistance": cw["m"], "weekAscent": cw["c"],
                "weekDays": len(cw["days"]), "monthSeconds": cm["s"], "monthAscent": cm["c"],
                "monthCustom": cm["custom"], "weekCount": len(weeks), "monthCount": len(months)})
print(json.dumps(out))
)PY";

// The middle of a group of generated histories. The test builds twelve cases around each entry, so
// a new row here also moves the random numbers of the rows after it.
struct Window {
    const char *zone;
    int y, m, d; // a UTC day near a daylight-saving change or a year end
};

// Daylight-saving changes of both hemispheres, zones with half-hour offsets, and year ends.
const Window kWindows[] = {
    {"Europe/Berlin", 2026, 3, 29},     {"Europe/Berlin", 2025, 10, 26},   {"Europe/Berlin", 2025, 12, 31},
    {"America/New_York", 2026, 3, 8},   {"America/New_York", 2025, 11, 2}, {"America/New_York", 2026, 12, 31},
    {"Australia/Sydney", 2026, 4, 5},   {"Australia/Sydney", 2025, 10, 5}, {"Australia/Sydney", 2025, 12, 31},
    {"Asia/Kolkata", 2026, 1, 1},       {"Pacific/Chatham", 2026, 4, 5},   {"America/Sao_Paulo", 2026, 1, 1},
    {"Pacific/Kiritimati", 2027, 1, 1}, {"America/Adak", 2026, 11, 1},     {"Europe/London", 2026, 3, 29},
    {"UTC", 2020, 12, 31},
};

} // namespace

class TestCareerCalendar : public QObject {
    Q_OBJECT
private slots:
    // Generates all cases first, has Python answer them in one run, then builds a Progression for
    // each and compares the two field by field. The two sides share only the ride data, the zone
    // name and "now".
    void againstPythonCalendar()
    {
        // Debian's own interpreter: it has zoneinfo with the system time zone data.
        if (testPython().isEmpty())
            QSKIP("python3 is not installed");

        // The fixed seed gives the same histories on every run, so the case number in a failure
        // message can be looked up again. An added or reordered draw changes all cases after it.
        QRandomGenerator rng(424242);
        QJsonArray cases;
        // What the C++ side needs to repeat a case. It is appended in step with the JSON case, so
        // one index finds the input and Python's answer.
        struct Built {
            Rider rider;
            QList<RideSummary> rides;
            double now;
            QTimeZone zone;
        };
        QList<Built> built;
        for (const Window &w : kWindows) {
            const QTimeZone zone(w.zone);
            // A zone id that Qt does not know stops the test here with its name, before any dates
            // are compared.
            QVERIFY2(zone.isValid(), w.zone);
            for (int variant = 0; variant < 12; ++variant) {
                Built b{rider(), {}, 0, zone};
                // UTC midnight of the window's day, moved from the Unix epoch to seconds since
                // 2001-01-01, the scale that ride dates and REF in the script use.
                const double centre = double(QDateTime(QDate(w.y, w.m, w.d), QTime(0, 0), QTimeZone::utc())
                                                 .toSecsSinceEpoch()) - 978307200.0;
                // Spread over ±5 weeks, in quarter hours, many close to a local midnight.
                const int count = 4 + int(rng.bounded(40));
                QJsonArray rides;
                // Lower than any generated date, so the first ride always replaces it.
                double latest = -1e300;
                for (int i = 0; i < count; ++i) {
                    // A day has 96 quarter hours. The zones in the table have offsets in whole
                    // quarters, so these steps can hit a local midnight exactly, and the few
                    // seconds added below fall just before or after it.
                    double date = centre + double(int(rng.bounded(-35 * 96, 35 * 96))) * 900.0;
                    if (rng.bounded(3) == 0)
                        date += double(int(rng.bounded(-3, 4))); // seconds around the quarter
                    // Distance and climb are whole metres, so their sums are exact in a double
                    // whatever the order of adding. The exact comparison below relies on that.
                    RideSummary s = ride(b.rider, date, 60 + std::int64_t(rng.bounded(3 * 3600)),
                                         double(rng.bounded(30000)), double(rng.bounded(400)));
                    const bool custom = rng.bounded(3) == 0;
                    if (custom) {
                        s.mode = QStringLiteral("ERG workout");
                        s.workoutCompleted = true;
                        s.customWorkout = true;
                    }
                    b.rides << s;
                    latest = std::max(latest, date);
                    // The keys are the ones the script reads. It gets the custom flag by itself,
                    // not the three fields it stands for in the RideSummary.
                    rides.append(QJsonObject{{"date", date}, {"duration", qint64(s.duration)},
                                             {"distance", s.distance}, {"ascent", s.ascent},
                                             {"custom", custom}});
                }
                // "Now" from just after the last ride up to three weeks later.
                b.now = latest + double(rng.bounded(21 * 96)) * 900.0 + 1;
                cases.append(QJsonObject{{"zone", QString::fromLatin1(w.zone)}, {"now", b.now}, {"rides", rides}});
                built << b;
            }
        }

        QString error;
        const auto output = runPythonScript(QString::fromUtf8(kOracle), QJsonDocument(cases).toJson(QJsonDocument::Compact), &error);
        QVERIFY2(output, qPrintable(error));
        const QJsonArray expected = QJsonDocument::fromJson(*output).array();
        // Output that is not a JSON array parses to an empty one and fails here, before the loop
        // indexes into it.
        QCOMPARE(expected.size(), built.size());

        int weeksChecked = 0;
        for (int i = 0; i < built.size(); ++i) {
            const Built &b = built[i];
            const QJsonObject e = expected[i].toObject();
            const Progression got = Progression::build(b.rider, b.rides, b.now, b.zone);
            const QString where = QStringLiteral("case %1 (%2)").arg(i).arg(QString::fromUtf8(b.zone.id()));
            // QFAIL returns from the lambda only, so the remaining checks of the case still run.
            // Seventeen digits are enough to tell any two different doubles apart.
            const auto check = [&](const char *what, double actual, double wanted) {
                if (actual != wanted)
                    QFAIL(qPrintable(where + ": " + what + " " + QString::number(actual, 'g', 17) + " != "
                                     + QString::number(wanted, 'g', 17)));
            };
            // When "now" is two or more weeks past the last ridden week, the streak is 0 while the
            // best streak keeps its length.
            check("streak", double(got.streak), e["streak"].toDouble());
            check("bestStreak", double(got.bestStreak), e["best"].toDouble());
            check("challengeXP", double(got.challengeXP), e["challengeXP"].toDouble());
            check("weeklySeconds", double(got.weeklySeconds), e["weekSeconds"].toDouble());
            check("weeklyDistance", got.weeklyDistance, e["weekDistance"].toDouble());
            check("weeklyAscent", got.weeklyAscent, e["weekAscent"].toDouble());
            // A mission's value stops at its target, so Python's uncapped count is capped the same
            // way: five riding days become 2.
            check("week.days", find(got.challenges, "week.days")->value,
                  std::min(2.0, e["weekDays"].toDouble()));
            // This mission counts in hours: 9000 s is 2.5, and 18000 s is 5, capped to 4.
            check("month.time", find(got.challenges, "month.time")->value,
                  std::min(4.0, e["monthSeconds"].toDouble() / 3600.0));
            check("month.climb", find(got.challenges, "month.climb")->value,
                  std::min(500.0, e["monthAscent"].toDouble()));
            check("month.custom", find(got.challenges, "month.custom")->value,
                  std::min(2.0, e["monthCustom"].toDouble()));
            weeksChecked += e["weekCount"].toInt();
        }
        // Guards against a generator change that leaves too little to compare. With 16 windows of
        // 12 cases it asks for somewhat under three ridden weeks a case on average.
        QVERIFY(weeksChecked > 500);
    }
};

// The calendar needs no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestCareerCalendar)
#include "tst_career_calendar.moc"
