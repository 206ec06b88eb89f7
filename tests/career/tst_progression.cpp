#include "CareerFixtures.h"

#include "career/Progression.h"
#include "ride/HistoryCalendar.h"
#include "ride/Ride.h"
#include "ride/Workout.h"

#include <QDate>
#include <QTest>
#include <QTimeZone>
#include <QUuid>

#include <limits>

using namespace pm;
using namespace pm::careertest;
using Badge = Progression::Badge;

Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

const QTimeZone &berlin()
{
    static const QTimeZone tz("Europe/Berlin");
    return tz;
}

Badge badge(double value, std::int64_t target, const QString &unit)
{
    Badge b;
    b.id = QStringLiteral("x");
    b.value = value;
    b.target = target;
    b.unit = unit;
    return b;
}

} // namespace

class TestProgression : public QObject {
    Q_OBJECT
private slots:
    void xpForRide_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<double>("metres");
        QTest::addColumn<double>("climb");
        QTest::addColumn<qint64>("xp");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("hour, 30 km, 250 m") << qint64(3600) << 30000.0 << 250.0 << qint64(192);
        QTest::newRow("just below every step") << qint64(29) << 499.0 << 19.0 << qint64(0);
        QTest::newRow("exactly one of each") << qint64(30) << 500.0 << 20.0 << qint64(3);
        QTest::newRow("negative duration") << qint64(-100) << 1000.0 << 0.0 << qint64(2);
        QTest::newRow("negative distance") << qint64(60) << -5000.0 << -40.0 << qint64(2);
        QTest::newRow("NaN distance") << qint64(60) << std::nan("") << 40.0 << qint64(4);
        QTest::newRow("infinite distance") << qint64(60) << inf << 0.0 << qint64(2);
        QTest::newRow("distance beyond 64 bits") << qint64(60) << 1e30 << 0.0 << qint64(2);
        QTest::newRow("sum saturates") << qint64(kMax) << 4e21 << 1.8e20 << qint64(kMax);
    }
    void xpForRide()
    {
        QFETCH(qint64, seconds);
        QFETCH(double, metres);
        QFETCH(double, climb);
        QFETCH(qint64, xp);
        QCOMPARE(qint64(Progression::xpForRide(seconds, metres, climb)), xp);
    }

    void levelTable_data()
    {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("next");
        QTest::newRow("1") << qint64(1) << qint64(0) << qint64(100);
        QTest::newRow("2") << qint64(2) << qint64(100) << qint64(125);
        QTest::newRow("3") << qint64(3) << qint64(225) << qint64(150);
        QTest::newRow("5") << qint64(5) << qint64(550) << qint64(200);
        QTest::newRow("10") << qint64(10) << qint64(1800) << qint64(325);
        QTest::newRow("20") << qint64(20) << qint64(6175) << qint64(575);
        QTest::newRow("40") << qint64(40) << qint64(22425) << qint64(1075);
        QTest::newRow("60") << qint64(60) << qint64(48675) << qint64(1575);
    }
    void levelTable()
    {
        QFETCH(qint64, level);
        QFETCH(qint64, start);
        QFETCH(qint64, next);
        QCOMPARE(qint64(Progression::levelStartXP(level)), start);
        const auto at = Progression::levelFor(start);
        QCOMPARE(qint64(at.level), level);
        QCOMPARE(qint64(at.levelXP), qint64(0));
        QCOMPARE(qint64(at.nextXP), next);
        if (start > 0) {
            const auto below = Progression::levelFor(start - 1);
            QCOMPARE(qint64(below.level), level - 1);
            QCOMPARE(qint64(below.levelXP), qint64(below.nextXP - 1));
        }
    }

    // The closed form agrees with walking the curve step by step.
    void levelCurveWalk()
    {
        std::int64_t level = 1, remainderStart = 0, cost = 100;
        for (std::int64_t xp = 0; xp <= 300000; ++xp) {
            if (xp - remainderStart >= cost) {
                remainderStart += cost;
                cost += 25;
                ++level;
            }
            const auto info = Progression::levelFor(xp);
            if (info.level != level || info.levelXP != xp - remainderStart || info.nextXP != cost)
                QFAIL(qPrintable(QStringLiteral("xp %1").arg(xp)));
        }
    }

    void levelOfAbsurdXP()
    {
        for (std::int64_t xp : {kMax, kMax - 1, std::int64_t(1) << 62, std::int64_t(-5)}) {
            const auto info = Progression::levelFor(xp);
            const std::int64_t clamped = std::max<std::int64_t>(xp, 0);
            QVERIFY(info.level >= 1);
            QVERIFY(info.levelXP >= 0 && info.levelXP < info.nextXP);
            QCOMPARE(info.nextXP, 100 + 25 * (info.level - 1));
            QCOMPARE(Progression::levelStartXP(info.level) + info.levelXP, clamped);
        }
    }

    void titles_data()
    {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QString>("title");
        const std::pair<int, const char *> rows[] = {
            {1, "New rider"},      {2, "Coast explorer"}, {4, "Coast explorer"}, {5, "Club rider"},
            {9, "Club rider"},     {10, "Rouleur"},       {14, "Rouleur"},       {15, "Hill climber"},
            {19, "Hill climber"},  {20, "Road captain"},  {29, "Road captain"},  {30, "Stage racer"},
            {39, "Stage racer"},   {40, "Tour veteran"},  {59, "Tour veteran"},  {60, "Coastal legend"},
            {100000, "Coastal legend"}};
        for (const auto &[level, title] : rows)
            QTest::addRow("%d", level) << qint64(level) << QString::fromLatin1(title);
    }
    void titles()
    {
        QFETCH(qint64, level);
        QFETCH(QString, title);
        QCOMPARE(Progression::titleFor(level), title);
    }

    void progressText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<qint64>("target");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("text");
        QTest::newRow("km cut") << 12.56 << qint64(20) << "km" << "12.5 / 20 km";
        QTest::newRow("km whole") << 12.0 << qint64(20) << "km" << "12 / 20 km";
        QTest::newRow("never rounds up") << 19.99 << qint64(20) << "km" << "19.9 / 20 km";
        QTest::newRow("hours") << 3.25 << qint64(4) << "h" << "3.2 / 4 h";
        QTest::newRow("minutes floor") << 45.9 << qint64(90) << "min" << "45 / 90 min";
        QTest::newRow("plain count") << 7.0 << qint64(10) << "" << "7 / 10";
        QTest::newRow("days") << 1.0 << qint64(2) << "days" << "1 / 2 days";
        QTest::newRow("metres") << 499.99 << qint64(500) << "m" << "499 / 500 m";
        QTest::newRow("complete") << 5000.0 << qint64(5000) << "km" << "5000 / 5000 km";
    }
    void progressText()
    {
        QFETCH(double, value);
        QFETCH(qint64, target);
        QFETCH(QString, unit);
        QFETCH(QString, text);
        QCOMPARE(badge(value, target, unit).progressText(), text);
    }

    void earnedRule()
    {
        QVERIFY(badge(20, 20, "km").isEarned());
        QVERIFY(!badge(19.001, 20, "km").isEarned());
        QVERIFY(!(badge(1, 2, "") == badge(1.5, 2, "")));
        QVERIFY(badge(1, 2, "") == badge(1, 2, ""));
    }

    // Every entry of the catalogue with its constants, in order.
    void catalogue()
    {
        const QList<Badge> weekly = Progression::weeklyMissions(90, {});
        const QList<Badge> monthly = Progression::monthlyMissions(0, 0, 0);
        const QList<Badge> lifetime = Progression::lifetimeBadges(0, 0, 0, 0, 0, {});
        QStringList rows;
        for (const auto &list : {weekly, monthly, lifetime})
            for (const Badge &b : list)
                rows << QStringList{b.id, b.name, b.icon, b.detail, b.period, QString::number(b.xp),
                                    QString::number(b.target), b.unit, QString::number(b.value)}
                            .join('|');
        const QStringList expected = {
            "week.time|Your weekly goal|timer|Ride for 90 minutes this week.|Weekly|0|90|min|0",
            "week.coast|Coastal loop|water.waves|Cover 20 km across your rides.|Weekly|35|20|km|0",
            "week.days|Back in the saddle|calendar|Ride on two different days.|Weekly|25|2|days|0",
            "month.time|Time on the bike|clock.fill|Spend four hours riding.|Monthly|80|4|h|0",
            "month.climb|Above the bay|mountain.2.fill|Climb 500 m in total.|Monthly|60|500|m|0",
            "month.custom|Your own plan|slider.horizontal.3|Finish two custom workouts.|Monthly|50|2|rides|0",
            "rides.1|First spin|bicycle|Save your first trainer ride.|Lifetime|20|1||0",
            "rides.10|Regular|checkmark.seal.fill|Complete 10 rides.|Lifetime|60|10||0",
            "rides.50|Fifty starts|flag.fill|Complete 50 rides.|Lifetime|150|50||0",
            "rides.100|Century club|trophy.fill|Complete 100 rides.|Lifetime|300|100||0",
            "km.25|Harbor tour|sailboat.fill|Ride 25 km in total.|Lifetime|35|25|km|0",
            "km.100|Coast to coast|water.waves|Ride 100 km in total.|Lifetime|75|100|km|0",
            "km.500|Open roads|road.lanes|Ride 500 km in total.|Lifetime|160|500|km|0",
            "km.1000|Grand tour|globe.europe.africa.fill|Ride 1,000 km in total.|Lifetime|300|1000|km|0",
            "km.5000|World traveler|globe.americas.fill|Ride 5,000 km in total.|Lifetime|600|5000|km|0",
            "climb.250|Overlook|binoculars.fill|Climb 250 m in total.|Lifetime|35|250|m|0",
            "climb.1000|Ridgeline|mountain.2.fill|Climb 1,000 m in total.|Lifetime|80|1000|m|0",
            "climb.5000|Cloud level|cloud.fill|Climb 5,000 m in total.|Lifetime|200|5000|m|0",
            "climb.10000|High country|bird.fill|Climb 10,000 m in total.|Lifetime|360|10000|m|0",
            "hours.1|Golden hour|sun.max.fill|Ride for one hour in total.|Lifetime|35|1|h|0",
            "hours.10|Clockwork|clock.fill|Ride for 10 hours in total.|Lifetime|100|10|h|0",
            "hours.24|Around the clock|moon.stars.fill|Ride for 24 hours in total.|Lifetime|200|24|h|0",
            "hours.100|Time traveler|hourglass|Ride for 100 hours in total.|Lifetime|500|100|h|0",
            "weeks.2|Return ticket|ticket.fill|Ride two weeks in a row.|Lifetime|40|2|wk|0",
            "weeks.4|In rhythm|metronome.fill|Ride four weeks in a row.|Lifetime|80|4|wk|0",
            "weeks.12|Full season|calendar.badge.checkmark|Ride 12 weeks in a row.|Lifetime|250|12|wk|0",
            "workout.custom|Made to measure|slider.horizontal.3|Finish a custom workout.|Lifetime|40|1||0",
            "workout.10|Interval artist|chart.bar.fill|Finish 10 workouts.|Lifetime|100|10||0",
            "test.1|Benchmark|gauge.with.dots.needle.67percent|Record an FTP test result.|Lifetime|40|1||0",
            "variety.3|All-rounder|square.grid.2x2.fill|Try free ride, finish a workout and record an FTP test.|Lifetime|80|3||0",
        };
        QCOMPARE(rows, expected);
        std::int64_t all = 0;
        for (const Badge &b : lifetime)
            all += b.xp;
        QCOMPARE(all, std::int64_t(3840));
        QCOMPARE(Progression::weeklyMissions(45, {}).first().detail, QStringLiteral("Ride for 45 minutes this week."));
    }

    // Which amount each lifetime badge measures, with distinct inputs per measure.
    void lifetimeMeasures_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<double>("value");
        QTest::newRow("rides.1") << "rides.1" << 1.0;
        QTest::newRow("rides.100") << "rides.100" << 7.0;
        QTest::newRow("km.25") << "km.25" << 12.345;
        QTest::newRow("km.5000") << "km.5000" << 12.345;
        QTest::newRow("climb.250") << "climb.250" << 210.0;
        QTest::newRow("climb.10000") << "climb.10000" << 210.0;
        QTest::newRow("hours.1") << "hours.1" << 0.5;
        QTest::newRow("hours.100") << "hours.100" << 0.5;
        QTest::newRow("weeks.2") << "weeks.2" << 2.0; // clamped from 3
        QTest::newRow("weeks.12") << "weeks.12" << 3.0;
        QTest::newRow("workout.custom") << "workout.custom" << 1.0; // clamped from 2
        QTest::newRow("workout.10") << "workout.10" << 5.0;
        QTest::newRow("test.1") << "test.1" << 1.0; // clamped from 4
        QTest::newRow("variety.3") << "variety.3" << 2.0;
    }
    void lifetimeMeasures()
    {
        QFETCH(QString, id);
        QFETCH(double, value);
        Progression::Volume totals;
        totals.seconds = 1800;
        totals.custom = 2;
        totals.metres = 12345;
        totals.climb = 210;
        const auto list = Progression::lifetimeBadges(7, 5, 4, 2, 3, totals);
        QCOMPARE(list.size(), 24);
        const Badge *b = find(list, id);
        QVERIFY(b);
        QCOMPARE(b->value, value);
    }

    void missionMeasures()
    {
        Progression::Volume week;
        week.seconds = 2000;
        auto m = Progression::weeklyMissions(30, week);
        QCOMPARE(m[0].value, 30.0);
        QVERIFY(m[0].isEarned());
        QCOMPARE(m[0].xp, std::int64_t(0));
        week.seconds = 2730;
        QCOMPARE(Progression::weeklyMissions(90, week)[0].value, 45.5);
        week.metres = 19999;
        m = Progression::weeklyMissions(90, week);
        QCOMPARE(m[1].value, 19.999);
        QVERIFY(!m[1].isEarned());
        week.metres = 20000;
        QVERIFY(Progression::weeklyMissions(90, week)[1].isEarned());
        week.days = {QDate(2026, 3, 2), QDate(2026, 3, 8)};
        QCOMPARE(Progression::weeklyMissions(90, week)[2].value, 2.0);
        const auto month = Progression::monthlyMissions(4 * 3600 - 1, 1, 600);
        QCOMPARE(month[0].value, (4 * 3600 - 1) / 3600.0);
        QVERIFY(!month[0].isEarned());
        QCOMPARE(month[1].value, 500.0);
        QCOMPARE(month[2].value, 1.0);
        QCOMPARE(Progression::lifetimeBadges(0, 0, 0, 0, 0, [] {
                     Progression::Volume v;
                     v.seconds = std::int64_t(99.9 * 3600);
                     return v;
                 }())[16].value, 99.9);
    }

    void emptyHistory()
    {
        Rider r = rider();
        r.weeklyMinutes = 120;
        const Progression p = Progression::build(r, {}, at(berlin(), 2026, 5, 5), berlin());
        QCOMPARE(p.level, std::int64_t(1));
        QCOMPARE(p.xp, std::int64_t(0));
        QCOMPARE(p.nextXP, std::int64_t(100));
        QCOMPARE(p.title, QStringLiteral("New rider"));
        QCOMPARE(p.badges.size(), 24);
        QCOMPARE(p.challenges.size(), 6);
        QCOMPARE(p.challenges[0].target, std::int64_t(120));
        for (const Badge &b : p.badges + p.challenges)
            QCOMPARE(b.value, 0.0);
        QVERIFY(p.earnedBadges().isEmpty());
        QVERIFY(!p.featuredBadge(r));
    }

    // Rides that must not count.
    void ignoredRides_data()
    {
        QTest::addColumn<int>("which");
        QTest::newRow("demo") << 0;
        QTest::newRow("other rider") << 1;
        QTest::newRow("after now") << 2;
        QTest::newRow("zero seconds") << 3;
        QTest::newRow("nothing ridden") << 4;
        QTest::newRow("negative ascent") << 5;
        QTest::newRow("infinite ascent") << 6;
        QTest::newRow("NaN distance") << 7;
        QTest::newRow("NaN date") << 8;
    }
    void ignoredRides()
    {
        QFETCH(int, which);
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        RideSummary s = ride(r, now - 3600, 1800, 10000, 50);
        switch (which) {
        case 0: s.input = QStringLiteral("Demo"); break;
        case 1: s.riderID = QUuid::createUuid(); break;
        case 2: s.date = now + 1; break;
        case 3: s.duration = 0; break;
        case 4: s.distance = 0; s.average = 0; s.kilojoules = 0; break;
        case 5: s.ascent = -1; break;
        case 6: s.ascent = std::numeric_limits<double>::infinity(); break;
        case 7: s.distance = std::nan(""); break;
        case 8: s.date = std::nan(""); break;
        }
        const Progression p = Progression::build(r, {s}, now, berlin());
        QCOMPARE(p.rides, std::int64_t(0));
        QCOMPARE(p.xp, std::int64_t(0));
    }

    void duplicateCountsOnce()
    {
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        RideSummary s = ride(r, now - 3600, 3600, 30000, 250);
        RideSummary older = s;
        older.date -= 100;     // sorted after the newer copy: the newer one counts
        older.distance = 90000;
        const Progression p = Progression::build(r, {older, s, s}, now, berlin());
        QCOMPARE(p.rides, std::int64_t(1));
        QCOMPARE(p.rideXP, std::int64_t(192));
        QCOMPARE(p.distance, 30000.0);
    }

    // Two stored copies of one ride that tie in history order (same date, duration and id):
    // the copy stored first counts, however many other rides are sorted with them.
    void tiedCopiesFirstStoredCounts_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("longFirst");
        for (int others : {0, 5, 20, 21, 40}) {
            QTest::addRow("%d others, long copy first", others) << others << true;
            QTest::addRow("%d others, short copy first", others) << others << false;
        }
    }
    void tiedCopiesFirstStoredCounts()
    {
        QFETCH(int, others);
        QFETCH(bool, longFirst);
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        const double date = now - 3600;
        RideSummary shortCopy = ride(r, date, 1800, 10000);
        RideSummary longCopy = shortCopy;
        longCopy.distance = 40000;
        const RideSummary &first = longFirst ? longCopy : shortCopy;
        const RideSummary &second = longFirst ? shortCopy : longCopy;

        // The other rides: half tie with the copies on date and duration (their ids decide),
        // half are spread before and after them; the copies sit in the middle of the file.
        QList<RideSummary> history;
        double expected = first.distance;
        for (int i = 0; i < others; ++i) {
            RideSummary o = ride(r, i % 2 ? date : date + 60.0 * (i - others / 2), 1800, 1000 + i);
            history << o;
            expected += o.distance;
        }
        const qsizetype middle = history.size() / 2;
        history.insert(middle, second);
        history.insert(middle, first);

        const Progression p = Progression::build(r, history, now, berlin());
        QCOMPARE(p.rides, std::int64_t(others + 1));
        QCOMPARE(p.distance, expected);
        QCOMPARE(p.longestDistance, first.distance); // the other rides are all shorter
    }

    void trafficBonus_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<std::optional<qint64>>("reports");
        QTest::addColumn<qint64>("bonus");
        QTest::newRow("10 reports, 10 min") << qint64(600) << std::optional<qint64>(10) << qint64(25);
        QTest::newRow("3 reports") << qint64(600) << std::optional<qint64>(3) << qint64(15);
        QTest::newRow("119 s") << qint64(119) << std::optional<qint64>(3) << qint64(0);
        QTest::newRow("negative reports") << qint64(600) << std::optional<qint64>(-4) << qint64(0);
        QTest::newRow("absent") << qint64(600) << std::optional<qint64>() << qint64(0);
    }
    void trafficBonus()
    {
        QFETCH(qint64, seconds);
        QFETCH(std::optional<qint64>, reports);
        QFETCH(qint64, bonus);
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        RideSummary s = ride(r, now - 7200, seconds, 0);
        if (reports)
            s.trafficReports = *reports;
        const Progression p = Progression::build(r, {s}, now, berlin());
        QCOMPARE(p.rideXP, seconds / 30 + bonus);
    }

    // How a stored ride is read as a workout, a free ride or a test.
    void rideKinds_data()
    {
        QTest::addColumn<std::optional<QString>>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<std::optional<bool>>("completed");
        QTest::addColumn<std::optional<bool>>("custom");
        QTest::addColumn<std::optional<qint64>>("ftp");
        // Expected counts: finished workouts, custom workouts, free rides (variety), tests.
        QTest::addColumn<int>("workouts");
        QTest::addColumn<int>("customs");
        QTest::addColumn<int>("variety");
        QTest::addColumn<int>("tests");
        using OS = std::optional<QString>;
        using OB = std::optional<bool>;
        using OI = std::optional<qint64>;
        const QString sweet = Workout::builtIn().first().name;
        QTest::newRow("ERG without completion flag") << OS("ERG workout") << "Tempo" << OB() << OB() << OI() << 0 << 0 << 0 << 0;
        QTest::newRow("ERG completed, custom flag") << OS("ERG workout") << "Tempo" << OB(true) << OB(true) << OI() << 1 << 1 << 1 << 0;
        QTest::newRow("ERG completed, built in flag") << OS("ERG workout") << "Tempo" << OB(true) << OB(false) << OI() << 1 << 0 << 1 << 0;
        QTest::newRow("ERG completed, no flag, built-in title") << OS("ERG workout") << sweet << OB(true) << OB() << OI() << 1 << 0 << 1 << 0;
        QTest::newRow("old record, built-in title") << OS() << sweet << OB() << OB() << OI() << 1 << 0 << 1 << 0;
        QTest::newRow("old record, other title") << OS() << "My plan" << OB() << OB() << OI() << 1 << 1 << 1 << 0;
        QTest::newRow("old record, free ride title") << OS() << "Free ride" << OB() << OB() << OI() << 0 << 0 << 1 << 0;
        QTest::newRow("unknown mode text") << OS("Spin class") << "x" << OB(true) << OB() << OI() << 1 << 1 << 1 << 0;
        QTest::newRow("free ride never custom") << OS("Free ride") << "x" << OB(true) << OB(true) << OI() << 0 << 0 << 1 << 0;
        QTest::newRow("20 min test with FTP") << OS("20 min test") << "x" << OB() << OB() << OI(250) << 0 << 0 << 1 << 1;
        QTest::newRow("20 min test without FTP") << OS("20 min test") << "x" << OB() << OB() << OI() << 0 << 0 << 0 << 0;
        QTest::newRow("ramp test, FTP 0") << OS("Ramp test") << "x" << OB() << OB() << OI(0) << 0 << 0 << 0 << 0;
    }
    void rideKinds()
    {
        QFETCH(std::optional<QString>, mode);
        QFETCH(QString, title);
        QFETCH(std::optional<bool>, completed);
        QFETCH(std::optional<bool>, custom);
        QFETCH(std::optional<qint64>, ftp);
        QFETCH(int, workouts);
        QFETCH(int, customs);
        QFETCH(int, variety);
        QFETCH(int, tests);
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        RideSummary s = ride(r, now - 7200, 600, 5000);
        s.mode = mode;
        s.title = title;
        s.workoutCompleted = completed;
        s.customWorkout = custom;
        if (ftp)
            s.ftp = *ftp;
        const Progression p = Progression::build(r, {s}, now, berlin());
        QCOMPARE(find(p.badges, "workout.10")->value, double(workouts));
        QCOMPARE(find(p.badges, "workout.custom")->value, double(customs));
        QCOMPARE(find(p.challenges, "month.custom")->value, double(customs));
        QCOMPARE(find(p.badges, "variety.3")->value, double(variety));
        QCOMPARE(find(p.badges, "test.1")->value, double(tests));
        QCOMPARE(p.bestFTP, tests ? std::int64_t(*ftp) : std::int64_t(0));
    }

    void variety()
    {
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        RideSummary free = ride(r, now - 9000, 600, 5000);
        RideSummary test = ride(r, now - 8000, 600, 5000);
        test.mode = QStringLiteral("Ramp test");
        test.ftp = 240;
        Progression p = Progression::build(r, {free, test}, now, berlin());
        QCOMPARE(find(p.badges, "variety.3")->value, 2.0);
        RideSummary erg = ride(r, now - 7000, 600, 5000);
        erg.mode = QStringLiteral("ERG workout");
        erg.workoutCompleted = true;
        p = Progression::build(r, {free, test, erg}, now, berlin());
        QVERIFY(find(p.badges, "variety.3")->isEarned());
    }

    void weeklyGoal_data()
    {
        QTest::addColumn<std::optional<qint64>>("minutes");
        QTest::addColumn<qint64>("goal");
        QTest::newRow("absent") << std::optional<qint64>() << qint64(90);
        QTest::newRow("0") << std::optional<qint64>(0) << qint64(1);
        QTest::newRow("-5") << std::optional<qint64>(-5) << qint64(1);
        QTest::newRow("1") << std::optional<qint64>(1) << qint64(1);
        QTest::newRow("10080") << std::optional<qint64>(10080) << qint64(10080);
        QTest::newRow("20000") << std::optional<qint64>(20000) << qint64(10080);
    }
    void weeklyGoal()
    {
        QFETCH(std::optional<qint64>, minutes);
        QFETCH(qint64, goal);
        Rider r = rider();
        if (minutes)
            r.weeklyMinutes = *minutes;
        QCOMPARE(qint64(Progression::weeklyGoal(r)), goal);
    }

    void challengeXP()
    {
        const Rider r = rider();
        const QTimeZone &tz = berlin();
        // Two past weeks with 25 km each.
        const QList<RideSummary> weeks = {ride(r, at(tz, 2026, 3, 3), 600, 25000),
                                          ride(r, at(tz, 2026, 3, 10), 600, 25000)};
        Progression p = Progression::build(r, weeks, at(tz, 2026, 6, 1), tz);
        QCOMPARE(p.challengeXP, std::int64_t(2 * 35));
        // A month with 4 h, 500 m and two custom workouts.
        QList<RideSummary> month;
        for (int i = 0; i < 2; ++i) {
            RideSummary s = ride(r, at(tz, 2026, 4, 6 + 7 * i), 2 * 3600, 0, 250);
            s.mode = QStringLiteral("ERG workout");
            s.workoutCompleted = true;
            s.customWorkout = true;
            month << s;
        }
        p = Progression::build(r, month, at(tz, 2026, 6, 1), tz);
        QCOMPARE(p.challengeXP, std::int64_t(80 + 60 + 50));
        // The goal is worth nothing, so changing it never changes the mission XP.
        Rider easy = r;
        easy.weeklyMinutes = 1;
        QCOMPARE(Progression::build(easy, month, at(tz, 2026, 6, 1), tz).challengeXP, std::int64_t(190));
    }

    void streaks_data()
    {
        QTest::addColumn<QDate>("now");
        QTest::addColumn<qint64>("streak");
        QTest::addColumn<qint64>("best");
        // Rides in ISO weeks 1, 2 and 4 of 2026 (weeks start Mon 29 Dec 2025, 5 Jan, 19 Jan).
        QTest::newRow("now in week 4") << QDate(2026, 1, 25) << qint64(1) << qint64(2);
        QTest::newRow("now in week 5") << QDate(2026, 1, 26) << qint64(1) << qint64(2);
        QTest::newRow("now in week 6") << QDate(2026, 2, 2) << qint64(0) << qint64(2);
    }
    void streaks()
    {
        QFETCH(QDate, now);
        QFETCH(qint64, streak);
        QFETCH(qint64, best);
        const Rider r = rider();
        const QTimeZone &tz = berlin();
        const QList<RideSummary> h = {ride(r, at(tz, 2025, 12, 31), 600, 5000),
                                      ride(r, at(tz, 2026, 1, 6), 600, 5000),
                                      ride(r, at(tz, 2026, 1, 20), 600, 5000)};
        const Progression p = Progression::build(r, h, at(tz, now.year(), now.month(), now.day(), 20), tz);
        QCOMPARE(p.streak, std::int64_t(streak));
        QCOMPARE(p.bestStreak, std::int64_t(best));
        QCOMPARE(find(p.badges, "weeks.2")->isEarned(), true);
    }

    // A ride late on Sunday belongs to that week in the rider's zone.
    void sundayNightInZone()
    {
        const Rider r = rider();
        const QTimeZone berlinTz("Europe/Berlin");
        const QTimeZone tokyo("Asia/Tokyo");
        const double sunday = at(berlinTz, 2026, 3, 8, 23, 30); // Monday morning in Tokyo
        const QList<RideSummary> h = {ride(r, sunday, 1800, 25000)};
        const double later = at(berlinTz, 2026, 3, 8, 23, 50);
        const Progression inBerlin = Progression::build(r, h, later, berlinTz);
        QCOMPARE(inBerlin.weeklySeconds, std::int64_t(1800));
        const Progression inTokyo = Progression::build(r, h, later, tokyo);
        QCOMPARE(inTokyo.weeklySeconds, std::int64_t(1800)); // Tokyo's Monday is the ride's week there
        QCOMPARE(historycalendar::dayOf(sunday, berlinTz), QDate(2026, 3, 8));
        QCOMPARE(historycalendar::dayOf(sunday, tokyo), QDate(2026, 3, 9));
        // Seen from Tokyo a week later the Berlin Sunday ride is in the previous week.
        const double nextSunday = at(tokyo, 2026, 3, 15, 12);
        QCOMPARE(Progression::build(r, h, nextSunday, tokyo).weeklySeconds, std::int64_t(1800));
        QCOMPARE(Progression::build(r, h, nextSunday, berlinTz).weeklySeconds, std::int64_t(0));
    }

    void featuredBadge()
    {
        Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        const Progression p = Progression::build(r, {ride(r, now - 7200, 3600, 30000, 250)}, now, berlin());
        QStringList earned;
        for (const Badge &b : p.earnedBadges())
            earned << b.id;
        QCOMPARE(earned, QStringList({"rides.1", "km.25", "climb.250", "hours.1"}));
        QCOMPARE(p.featuredBadge(r)->id, QStringLiteral("hours.1"));
        r.featuredBadgeID = QStringLiteral("km.25");
        QCOMPARE(p.featuredBadge(r)->id, QStringLiteral("km.25"));
        r.featuredBadgeID = QStringLiteral("km.100"); // not earned yet
        QCOMPARE(p.featuredBadge(r)->id, QStringLiteral("hours.1"));
    }

    // Stored values far outside any real ride saturate the sums instead of wrapping.
    void absurdHistorySaturates()
    {
        const Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5);
        RideSummary a = ride(r, now - 7200, kMax, 1e300, 1e300);
        a.trafficReports = kMax;
        a.peak = kMax;
        // Each ride is worth kMax / 30 + 5 × (kMax / 120) ≈ 6.9e17 XP (its distance and climb
        // are too large for 64 bits and count 0): fourteen of them pass the 64-bit limit.
        QList<RideSummary> h;
        for (int i = 0; i < 14; ++i) {
            RideSummary b = a;
            b.id = QUuid::createUuid();
            b.date -= i;
            h << b;
        }
        const std::int64_t each = kMax / 30 + 5 * (kMax / 120);
        QCOMPARE(Progression::build(r, h.mid(0, 2), now, berlin()).rideXP, 2 * each);
        QCOMPARE(Progression::build(r, h.mid(0, 2), now, berlin()).seconds, kMax);
        const Progression p = Progression::build(r, h, now, berlin());
        QCOMPARE(p.rides, std::int64_t(14));
        QCOMPARE(p.seconds, kMax);
        QCOMPARE(p.rideXP, kMax);
        QCOMPARE(p.xp, kMax);
        QCOMPARE(p.weeklySeconds, kMax);
        QCOMPARE(p.peakWatts, kMax);
        QVERIFY(p.level > 1);
        QVERIFY(p.levelXP >= 0 && p.levelXP < p.nextXP);
        QCOMPARE(find(p.badges, "km.5000")->value, 5000.0);
        QCOMPARE(p.title, QStringLiteral("Coastal legend"));

        // Dates no calendar holds still count as rides, in no week or month.
        RideSummary ancient = ride(r, -1e18, 600, 5000);
        RideSummary old = ride(r, -1e13, 600, 5000);
        const Progression q = Progression::build(r, {ancient, old}, now, berlin());
        QCOMPARE(q.rides, std::int64_t(2));
        QCOMPARE(q.seconds, std::int64_t(1200));
        QCOMPARE(q.weeklySeconds, std::int64_t(0));
        QCOMPARE(q.bestStreak, std::int64_t(1));
    }

    void liveTrackedMission()
    {
        Rider r = rider();
        const double now = at(berlin(), 2026, 5, 5, 18);
        const Progression p = Progression::build(r, {ride(r, now - 7200, 600, 18500, 10)}, now, berlin());
        Ride live;
        live.rider = r;
        live.source = RideInput::bluetooth;
        live.elapsed = 125.7;
        live.distance = 3000;
        live.ascent = 40;
        QVERIFY(!p.liveTrackedMission(r, &live)); // nothing tracked
        r.trackedChallengeID = QStringLiteral("km.25");
        QVERIFY(!p.liveTrackedMission(r, &live)); // a lifetime badge is no mission
        r.trackedChallengeID = QStringLiteral("week.coast");
        auto m = p.liveTrackedMission(r, &live);
        QVERIFY(m);
        QCOMPARE(m->value, 20.0);
        QVERIFY(m->isEarned());
        r.trackedChallengeID = QStringLiteral("week.time");
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 10.0 + 125.0 / 60.0);
        r.trackedChallengeID = QStringLiteral("month.climb");
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 50.0);
        r.trackedChallengeID = QStringLiteral("month.time");
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 600.0 / 3600.0 + 125.0 / 3600.0);
        r.trackedChallengeID = QStringLiteral("week.days");
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 1.0);
        // Demo rides, another rider's ride and no ride leave the mission as saved.
        r.trackedChallengeID = QStringLiteral("week.coast");
        QCOMPARE(p.liveTrackedMission(r, nullptr)->value, 18.5);
        live.source = RideInput::demo;
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 18.5);
        live.source = RideInput::bluetooth;
        live.rider.id = QUuid::createUuid();
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 18.5);
        live.rider.id = r.id;
        live.distance = std::nan("");
        QCOMPARE(p.liveTrackedMission(r, &live)->value, 18.5);
    }

    void historyOrder()
    {
        const Rider r = rider();
        RideSummary a = ride(r, 1000, 600, 1), b = ride(r, 1000, 600, 1);
        a.id = QUuid("{00000000-0000-0000-0000-00000000000a}");
        b.id = QUuid("{00000000-0000-0000-0000-00000000000B}");
        QVERIFY(Progression::historyOrder(a, b)); // "...0A" < "...0B" in the upper-case text
        QVERIFY(!Progression::historyOrder(b, a));
        b.duration = 700;
        QVERIFY(Progression::historyOrder(b, a));
        a.date = 1001;
        QVERIFY(Progression::historyOrder(a, b));
    }
};

QTEST_GUILESS_MAIN(TestProgression)
#include "tst_progression.moc"
