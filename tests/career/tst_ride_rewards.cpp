/*
 * Checks what saving a ride earns: XP, badges, missions, unlocks and record lines, and how local
 * riders are ranked by it. Most cases build a rider and a history list, then pass rides one at a
 * time through a helper that computes progressions before and after the ride and hands both to the
 * rewards code. The helper also appends the ride, so the order of calls decides what a later ride
 * is compared with. Unlocks, newly earned badges and standings are instead fed hand-made values or
 * a prepared history.
 */
#include "CareerFixtures.h"

#include "career/LocalStanding.h"
#include "career/RideRewards.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

using namespace pm;
using namespace pm::careertest;

namespace {

// The fixed zone keeps calendar days and weeks the same on every machine. The static is built on
// the first call, not while the program is still starting.
const QTimeZone &zone()
{
    static const QTimeZone tz("Europe/Berlin");
    return tz;
}

QStringList ids(const QList<Progression::Badge> &list)
{
    QStringList out;
    for (const auto &b : list)
        out << b.id;
    return out;
}

// Saves `ride` into `history` the way the ride session does and returns its rewards.
RideRewards save(const Rider &r, QList<RideSummary> &history, const RideSummary &ride)
{
    // Both progressions take the ride's own date as "now", so the ride is the only difference
    // between them. This one must be built before the append below, or nothing would count as
    // gained.
    const Progression before = Progression::build(r, history, ride.date, zone());
    history << ride;
    const Progression after = Progression::build(r, history, ride.date, zone());
    // The history passed here already holds the ride itself. Its own values must not count as
    // earlier bests, or no ride could ever set a record.
    return RideRewards::make(before, after, ride, history);
}

// Arguments left out stay empty, meaning no such value exists, which is different from zero:
// `analytics(200.0)` has a lap but no power bests.
RideAnalytics analytics(std::optional<double> lap, std::optional<qint64> b5 = {}, std::optional<qint64> b60 = {},
                        std::optional<qint64> b300 = {}, std::optional<qint64> b1200 = {})
{
    RideAnalytics a;
    a.bestLap = lap;
    a.best5s = b5;
    a.best1min = b60;
    a.best5min = b300;
    a.best20min = b1200;
    return a;
}

} // namespace

class TestRideRewards : public QObject {
    Q_OBJECT
private slots:
    // A first ride of an hour, 30 km and 250 m: 192 ride XP, four badges (125 XP), the coastal
    // loop (35 XP): 352 XP, level 3, which unlocks the lime colour and the sash jersey.
    void firstRide()
    {
        const Rider r = rider();
        QList<RideSummary> history;
        RideSummary s = ride(r, at(zone(), 2026, 3, 4, 18), 3600, 30000, 250);
        s.bestSprint = 14.237;
        s.analytics = analytics(301.0, 900, 500, 320, 280);
        // With an empty history only the sprint yields a record line, though lap, power, distance
        // and climbing are set too.
        const RideRewards rw = save(r, history, s);
        QCOMPARE(rw.rideXP, std::int64_t(192));
        QCOMPARE(rw.badgeXP, std::int64_t(20 + 35 + 35 + 35));
        QCOMPARE(rw.missionXP, std::int64_t(35));
        QCOMPARE(rw.oldLevel, std::int64_t(1));
        QCOMPARE(ids(rw.badges), QStringList({"rides.1", "km.25", "climb.250", "hours.1"}));
        QCOMPARE(ids(rw.missions), QStringList({"week.coast"}));
        QCOMPARE(rw.unlocks, QStringList({"Lime color", "Sash jersey"}));
        QCOMPARE(rw.records, QStringList({QString::fromUtf8("Sprint  \u00B7  14.24 s")}));
        const Progression after = Progression::build(r, history, s.date, zone());
        QCOMPARE(after.xp, std::int64_t(352));
        QCOMPARE(after.level, std::int64_t(3));
        // Level 3 starts at 225 XP in total: 352 - 127 = 225, and 150 more are needed to pass it.
        QCOMPARE(after.levelXP, std::int64_t(127));
        QCOMPARE(after.nextXP, std::int64_t(150));
        QCOMPARE(after.title, QStringLiteral("Coast explorer"));
    }

    void unlocksOfEveryLevelGained()
    {
        Progression before, after;
        before.level = 4;
        after.level = 6;
        RideSummary s;
        // Going from level 4 to 6 collects what levels 5 and 6 bring; the level already held adds
        // nothing.
        QCOMPARE(RideRewards::make(before, after, s, {}).unlocks, QStringList({"Raspberry color", "Signal jersey"}));
        after.level = 4;
        QVERIFY(RideRewards::make(before, after, s, {}).unlocks.isEmpty());
        before.level = 19;
        after.level = 1'000'000'000; // an absurd history: levels above 20 unlock nothing
        QCOMPARE(RideRewards::make(before, after, s, {}).unlocks, QStringList({"Gold color"}));
    }

    void newlyEarned()
    {
        // The last two numbers are target and value: a stands at 2 of 2 and is earned, b at 1 of 2
        // is not.
        Progression::Badge a{"a", "", "", "", "Lifetime", 1, 2, 2, ""};
        Progression::Badge b{"b", "", "", "", "Lifetime", 1, 2, 1, ""};
        Progression::Badge grown = a;
        grown.value = 2; // already earned before: not listed even though its value is the same
        Progression::Badge bDone = b;
        bDone.value = 2;
        QCOMPARE(ids(RideRewards::newlyEarned({a, b}, {grown, bDone})), QStringList({"b"}));
        // With nothing before, both count as new, and the result follows the order of the second
        // list.
        QCOMPARE(ids(RideRewards::newlyEarned({}, {bDone, grown})), QStringList({"b", "a"}));
    }

    // The records of a later ride, line by line.
    void records()
    {
        const Rider r = rider();
        QList<RideSummary> history;
        RideSummary first = ride(r, at(zone(), 2026, 3, 2, 18), 1800, 15000, 100);
        first.bestSprint = 15.0;
        first.analytics = analytics(300.0, 800, 450, 300, 250);
        first.peak = 700;
        // The returned rewards are ignored; the call only puts the first ride into the history.
        save(r, history, first);

        // 3725 s prints as 1:02:05, and 512.8 m as 512 because climbing is cut, not rounded.
        RideSummary s = ride(r, at(zone(), 2026, 3, 3, 18), 3725, 20123.4, 512.8);
        s.bestSprint = 14.995;
        s.peak = 701;
        // One minute ties at 450 W and five minutes falls from 300 to 299 W, so neither gets a
        // line; 5 seconds and 20 minutes each win by 1 W.
        s.analytics = analytics(299.5, 801, 450, 299, 251);
        const RideRewards rw = save(r, history, s);
        const QString dot = QString::fromUtf8("  \u00B7  ");
        QCOMPARE(rw.records, QStringList({"Sprint" + dot + "14.99 s", // 14.995 is stored just below: "%.2f" gives 14.99
                                          "Distance" + dot + "20.12 km", "Climbing" + dot + "512 m",
                                          "Time" + dot + "1:02:05", "Peak" + dot + "701 W",
                                          "Lap" + dot + "05:00", // 299.5 rounds half away from zero
                                          "5 sec" + dot + "801 W", "20 min" + dot + "251 W"}));
    }

    // "%.2f" lines round an exact binary tie as printf does: to the even digit.
    void recordLinesRoundTiesAsPrintf()
    {
        const Rider r = rider();
        QList<RideSummary> history;
        RideSummary first = ride(r, at(zone(), 2026, 3, 2, 18), 1800, 15000);
        first.bestSprint = 15.0;
        save(r, history, first);
        // 12.125 and 20.125 are exact in binary, so these are true ties and end on the even digit
        // 2. The ride is 100 s shorter than the first, which keeps a time line out.
        RideSummary s = ride(r, at(zone(), 2026, 3, 3, 18), 1700, 20125);
        s.bestSprint = 12.125;
        const QString dot = QString::fromUtf8("  \u00B7  ");
        QCOMPARE(save(r, history, s).records, QStringList({"Sprint" + dot + "12.12 s", "Distance" + dot + "20.12 km"}));
    }

    // Ties never make a record; missing comparisons make none for laps and power, but do for sprints.
    void recordRules()
    {
        const Rider r = rider();
        QList<RideSummary> history;
        RideSummary first = ride(r, at(zone(), 2026, 3, 2, 18), 1800, 15000, 0.4);
        first.peak = 700;
        save(r, history, first); // no sprint, no analytics

        // Time, distance and peak equal the first ride's, and 0.6 m against 0.4 m of climbing is
        // too little for a line.
        RideSummary tie = ride(r, at(zone(), 2026, 3, 3, 18), 1800, 15000, 0.6);
        tie.peak = 700;
        tie.bestSprint = 16.0;
        tie.analytics = analytics(280.0, 900);
        RideRewards rw = save(r, history, tie);
        QCOMPARE(rw.records, QStringList({QString::fromUtf8("Sprint  \u00B7  16.00 s")}));

        // An assisted lap neither makes a record nor counts as the time to beat.
        RideSummary assisted = ride(r, at(zone(), 2026, 3, 4, 18), 600, 1000);
        assisted.assisted = true;
        // 200 s would beat the 280 s lap. The next ride's 250 s still becomes a record, which
        // shows it was measured against 280.
        assisted.analytics = analytics(200.0);
        rw = save(r, history, assisted);
        QVERIFY(rw.records.isEmpty());
        RideSummary lap = ride(r, at(zone(), 2026, 3, 5, 18), 600, 1000);
        lap.analytics = analytics(250.0);
        rw = save(r, history, lap);
        QCOMPARE(rw.records, QStringList({QString::fromUtf8("Lap  \u00B7  04:10")}));

        // Another course: the lap and the sprint compare with that course only.
        RideSummary elsewhere = ride(r, at(zone(), 2026, 3, 6, 18), 600, 1000);
        elsewhere.routeID = QStringLiteral("0123456789abcdef0123456789abcdef");
        // The 400 s lap has no earlier lap on this course, so it gets no line. Power is compared
        // across courses: 950 W beats the 900 W ridden elsewhere.
        elsewhere.analytics = analytics(400.0, 950);
        elsewhere.bestSprint = 30.0;
        rw = save(r, history, elsewhere);
        QCOMPARE(rw.records, QStringList({QString::fromUtf8("Sprint  \u00B7  30.00 s"),
                                          QString::fromUtf8("5 sec  \u00B7  950 W")}));

        // Demo rides and other riders' rides are not compared with.
        RideSummary demo = ride(r, at(zone(), 2026, 3, 7, 10), 9000, 90000, 900);
        demo.input = QStringLiteral("Demo");
        demo.analytics = analytics(10.0, 2000);
        // Appended directly because its own rewards don't matter here. If it counted, its 10 s lap
        // and 2000 W would block both lines expected below.
        history << demo;
        RideSummary next = ride(r, at(zone(), 2026, 3, 7, 18), 600, 1000);
        next.analytics = analytics(240.0, 960);
        rw = save(r, history, next);
        QCOMPARE(rw.records, QStringList({QString::fromUtf8("Lap  \u00B7  04:00"),
                                          QString::fromUtf8("5 sec  \u00B7  960 W")}));
    }

    void missionsOncePerPeriod()
    {
        const Rider r = rider();
        QList<RideSummary> history;
        RideRewards rw = save(r, history, ride(r, at(zone(), 2026, 3, 2, 18), 600, 21000));
        QCOMPARE(ids(rw.missions), QStringList({"week.coast"}));
        // Another 21 km in the same week doesn't complete the distance mission again; riding on a
        // second day completes week.days instead.
        rw = save(r, history, ride(r, at(zone(), 2026, 3, 3, 18), 600, 21000));
        QCOMPARE(ids(rw.missions), QStringList({"week.days"}));
        QCOMPARE(rw.missionXP, std::int64_t(25));
    }

    void standingsOrder()
    {
        const double now = at(zone(), 2026, 3, 9, 12);
        Rider a = rider("Rider 10"), b = rider("Rider 2"), c = rider("anna"), d = rider("Bert"), e = rider("Zoe");
        QList<RideSummary> history;
        // The same figures as in firstRide, hence the same 352 XP and level 3.
        history << ride(e, now - 86400, 3600, 30000, 250); // most XP
        const QList<LocalStanding> rows =
            LocalStanding::standings({a, b, c, d, e}, history, now, zone(), QLocale(QLocale::English));
        QStringList names;
        for (const auto &row : rows)
            names << row.rider.name;
        // The other four tie at 0 XP, so names decide: case is ignored (anna before Bert) and
        // digits compare as numbers (2 before 10).
        QCOMPARE(names, QStringList({"Zoe", "anna", "Bert", "Rider 2", "Rider 10"}));
        QCOMPARE(rows[0].level, std::int64_t(3));
        QCOMPARE(rows[0].xp, std::int64_t(352));
        QCOMPARE(rows[1].level, std::int64_t(1));
        QCOMPARE(rows[1].xp, std::int64_t(0));

        // Equal names keep their order; the locale decides letters beyond ASCII.
        QList<LocalStanding> same = {{rider("Öz"), 1, 0}, {rider("Oz"), 1, 0}, {rider("Pia"), 1, 0}};
        LocalStanding::sort(same, QLocale(QLocale::German));
        QCOMPARE(same[2].rider.name, QStringLiteral("Pia"));
        // Level and XP are equal in all three rows, so only the locale's name order can move Öz
        // from ahead of Pia to the end.
        LocalStanding::sort(same, QLocale(QLocale::Swedish)); // Ö sorts after Z in Swedish
        QCOMPARE(same[2].rider.name, QString::fromUtf8("\u00D6z"));
    }
};

QTEST_GUILESS_MAIN(TestRideRewards)
#include "tst_ride_rewards.moc"
