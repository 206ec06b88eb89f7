/*
 * Checks the texts, bar fractions and row choices behind the career cards: the live XP estimate,
 * the rider and mission cards, the traffic line, the next badge and the reward panel after a ride.
 * Small builders make badges, rides and progressions with just the fields a test cares about, and
 * the results are compared as plain values, without any user interface. Expected texts are written
 * out in full, spaces and dots included, so a change of wording has to be made here too. The
 * larger tables live in the _data slots, which Qt Test runs before the slot of the same name.
 */
#include "career/CareerCards.h"
#include "ride/RideSummary.h"

#include <QTest>

using namespace pm;
using namespace pm::career;

// Test table columns are stored as QVariant, which needs these types registered. The macro has to
// stand outside any namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(pm::RideRewards)
Q_DECLARE_METATYPE(pm::RideSummary)

namespace {

// Name and detail are made from the id, so an expected text such as "KM.100" or "Ride week.time"
// shows which badge it came from. A value equal to the target makes an earned badge.
Progression::Badge badge(const QString &id, double value, std::int64_t target, const QString &period = QStringLiteral("Lifetime"))
{
    Progression::Badge b;
    b.id = id;
    b.name = id.toUpper();
    b.icon = QStringLiteral("flag.fill");
    b.detail = QStringLiteral("Ride ") + id;
    b.period = period;
    b.value = value;
    b.target = target;
    return b;
}

// An empty report count stands for a ride that has none stored, which differs from a count of
// zero.
RideSummary saved(std::int64_t duration, std::optional<std::int64_t> reports, const QString &input = QStringLiteral("Bluetooth"))
{
    RideSummary s;
    s.duration = duration;
    s.trafficReports = reports;
    s.input = input;
    return s;
}

// The bar shows levelXP out of nextXP: 80 of 100 fills 0.8 of it.
Progression progressAt(std::int64_t level, std::int64_t levelXP, std::int64_t nextXP)
{
    Progression p;
    p.level = level;
    p.levelXP = levelXP;
    p.nextXP = nextXP;
    p.title = QStringLiteral("Climber");
    return p;
}

// Flattens each row to "caption: title", so one list comparison covers the number of rows, their
// order and their wording.
QStringList captions(const RewardPanelView &v)
{
    QStringList out;
    for (const RewardRow &r : v.rows)
        out << r.caption + QStringLiteral(": ") + r.title;
    return out;
}

} // namespace

class TestCareerCards : public QObject
{
    Q_OBJECT

private slots:
    // The rows fit one XP per 30 s, per 500 m and per 20 m of climb, and five per traffic report.
    // A demo ride earns nothing, however far it goes.
    void liveEstimate_data()
    {
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("ascent");
        QTest::addColumn<qint64>("reports");
        QTest::addColumn<qint64>("xp");
        QTest::newRow("demo") << false << 600.0 << 5000.0 << 100.0 << qint64(3) << qint64(0);
        QTest::newRow("start") << true << 0.0 << 0.0 << 0.0 << qint64(0) << qint64(0);
        // 59.99 s counts as 59 and gives 1 XP. Rounded up to 60 it would give 2.
        QTest::newRow("seconds truncated") << true << 59.99 << 0.0 << 0.0 << qint64(0) << qint64(1);
        QTest::newRow("time, distance, climb") << true << 600.0 << 5000.0 << 100.0 << qint64(0) << qint64(20 + 10 + 5);
        QTest::newRow("one report at once") << true << 10.0 << 0.0 << 0.0 << qint64(1) << qint64(5);
        // Seven reports count in full here, 7 x 5 = 35. The saved ride's traffic line below gives
        // only 25 for the same seven, so the two must not be expected to agree.
        QTest::newRow("reports uncapped") << true << 60.0 << 0.0 << 0.0 << qint64(7) << qint64(2 + 35);
        // Converting NaN to an integer is undefined in C++, so the estimate has to catch it before
        // the cast.
        QTest::newRow("not a number") << true << qQNaN() << 0.0 << 0.0 << qint64(0) << qint64(0);
    }
    void liveEstimate()
    {
        QFETCH(bool, bluetooth);
        QFETCH(double, elapsed);
        QFETCH(double, distance);
        QFETCH(double, ascent);
        QFETCH(qint64, reports);
        QFETCH(qint64, xp);
        QCOMPARE(liveXP(bluetooth, elapsed, distance, ascent, reports), xp);
    }

    void riderCardTexts()
    {
        const Progression p = progressAt(3, 80, 100);
        // In a demo the XP text gives way to "Career", and without a featured badge the icon stays
        // empty.
        const RiderCard demo = riderCard(p, "Ana", 250, true, 0, std::nullopt, "ERG control");
        QCOMPARE(demo.xpText, QStringLiteral("Career"));
        QCOMPARE(demo.fraction, 0.8);
        QCOMPARE(demo.badgeIcon, QString());
        QCOMPARE(demo.controlLine, QStringLiteral("ERG control  \u00b7  250 W FTP"));
        QCOMPARE(demo.level, 3);

        // A real ride shows its gain from the start, even at zero.
        const RiderCard live = riderCard(p, "Ana", 250, false, 0, badge("km.100", 100, 100), "Free ride");
        QCOMPARE(live.xpText, QStringLiteral("+0 XP"));
        QCOMPARE(live.badgeIcon, QStringLiteral("flag.fill"));

        // Reaching the next level keeps the bar full and the saved level on the shield.
        const RiderCard full = riderCard(p, "Ana", 250, false, 45, std::nullopt, "Free ride");
        // 80 saved plus 45 from the ride is 125 of 100, which would overfill the bar without a
        // cap.
        QCOMPARE(full.fraction, 1.0);
        QCOMPARE(full.level, 3);
        QCOMPARE(full.xpText, QStringLiteral("+45 XP"));
        QCOMPARE(riderCardTooltip,
                 QString::fromUtf8("Career  \u00b7  P     Garage  \u00b7  G\nRide XP is an estimate until saved. Bonuses are added at the finish."));
    }

    void missionCardTexts()
    {
        // An open mission keeps its own icon, and 45 of 90 fills half the bar. Once the target is
        // reached a checkmark takes the icon's place.
        const MissionHUDCard open = missionCard(badge("week.time", 45, 90, "Weekly"));
        QCOMPARE(open.symbol, QStringLiteral("flag.fill"));
        QCOMPARE(open.fraction, 0.5);
        QCOMPARE(open.tooltip, QString::fromUtf8("Ride week.time  \u00b7  Riding days and completed workouts update at the finish."));
        const MissionHUDCard done = missionCard(badge("week.time", 90, 90, "Weekly"));
        QCOMPARE(done.symbol, QStringLiteral("checkmark.circle.fill"));
        QCOMPARE(done.fraction, 1.0);
    }

    // The badge toast's caption: a lifetime badge is a badge, weekly and monthly ones missions.
    void milestoneCaptions()
    {
        QCOMPARE(milestoneCaption(badge("hours.1", 1, 1, "Lifetime")), QStringLiteral("BADGE REACHED"));
        QCOMPARE(milestoneCaption(badge("week.time", 90, 90, "Weekly")), QStringLiteral("MISSION REACHED"));
        QCOMPARE(milestoneCaption(badge("month.climb", 500, 500, "Monthly")), QStringLiteral("MISSION REACHED"));
    }

    // "-" stands for no line at all. That is the result for a ride that is too short, a demo, or
    // one with a missing or negative count. In the 600 s row the text keeps all seven reports
    // while the XP stops at 25.
    void trafficLine_data()
    {
        QTest::addColumn<RideSummary>("ride");
        QTest::addColumn<QString>("line");
        QTest::newRow("119 s") << saved(119, 3) << "-";
        QTest::newRow("600 s, 7 reports") << saved(600, 7) << "7 reports  \u00b7  +25 XP";
        QTest::newRow("one report") << saved(600, 1) << "1 report  \u00b7  +5 XP";
        QTest::newRow("no count") << saved(600, std::nullopt) << "-";
        QTest::newRow("demo") << saved(600, 7, "Demo") << "-";
        QTest::newRow("negative count") << saved(600, -2) << "-";
    }
    void trafficLine()
    {
        QFETCH(RideSummary, ride);
        QFETCH(QString, line);
        QCOMPARE(career::trafficLine(ride).value_or(QStringLiteral("-")), line);
    }

    void nextBadgeChoice()
    {
        // Equal ratios: the earlier one; earned badges never.
        const QList<Progression::Badge> list{badge("a", 10, 10), badge("b", 5, 10), badge("c", 50, 100), badge("d", 1, 10)};
        // "a" is earned, "b" and "c" are both half done and "d" is at a tenth, so "b" wins by its
        // place in the list.
        QCOMPARE(nextBadge(list)->id, QStringLiteral("b"));
        QVERIFY(!nextBadge({badge("a", 10, 10)}));
    }

    // An empty "next" means the panel hides the next badge. It fills the space when a ride brought
    // no unlock, badge, mission or record.
    void panel_data()
    {
        QTest::addColumn<RideRewards>("rewards");
        QTest::addColumn<std::int64_t>("oldLevel");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("accent");

        RideRewards onlyXP;
        onlyXP.rideXP = 12;
        QTest::newRow("only XP") << onlyXP << std::int64_t(2) << "RIDE REWARDS"
                                 << QStringList{"TRAFFIC \u00b7 RIDE XP: 7 reports  \u00b7  +25 XP"} << "b" << false;
        RideRewards nothing;
        QTest::newRow("zero XP") << nothing << std::int64_t(2) << "RIDE REWARDS"
                                 << QStringList{"TRAFFIC \u00b7 RIDE XP: 7 reports  \u00b7  +25 XP"} << "b" << false;
        // Every kind of reward at once, to fix the order of the rows: traffic, garage, badge,
        // mission, personal best.
        RideRewards everything;
        everything.rideXP = 40;
        everything.badgeXP = 50;
        everything.missionXP = 30;
        everything.unlocks = QStringList{"Lime color"};
        everything.badges = {badge("km.100", 100, 100)};
        everything.missions = {badge("week.time", 90, 90, "Weekly")};
        everything.records = QStringList{"Best 5 s power: 800 W"};
        QTest::newRow("level up")
            << everything << std::int64_t(1) << "LEVEL UP!"
            << QStringList{"TRAFFIC \u00b7 RIDE XP: 7 reports  \u00b7  +25 XP", "NEW IN GARAGE: Lime color", "NEW BADGE: KM.100",
                           "MISSION COMPLETE: WEEK.TIME", "PERSONAL BEST: Best 5 s power: 800 W"}
            << "" << true;
    }
    void panel()
    {
        QFETCH(RideRewards, rewards);
        QFETCH(std::int64_t, oldLevel);
        QFETCH(QString, heading);
        QFETCH(QStringList, rows);
        QFETCH(QString, next);
        QFETCH(bool, accent);
        // The heading depends on this against the progression's level 2: from 1 it is a level up,
        // from 2 it is not.
        rewards.oldLevel = oldLevel;
        // 30 of 120 XP gives the fraction 0.25 and leaves 90 XP to level 3, as checked at the end.
        Progression p = progressAt(2, 30, 120);
        p.badges = {badge("a", 10, 10), badge("b", 5, 10), badge("c", 1, 2)};
        const RewardPanelView v = rewardPanel(p, rewards, saved(600, 7));
        QCOMPARE(v.heading, heading);
        QCOMPARE(captions(v), rows);
        QCOMPARE(v.showNext, !next.isEmpty());
        QCOMPARE(v.nextBadge ? v.nextBadge->id : QString(), next);
        QCOMPARE(v.showsNextBadge(), !next.isEmpty());
        QVERIFY(!v.showsAllCollected());
        QCOMPARE(v.garageAccent, accent);
        // The header total is the sum of the split.
        QCOMPARE(v.totalText, QStringLiteral("+%1 XP").arg(rewards.rideXP + rewards.badgeXP + rewards.missionXP));
        // The ride's own share only: in the level-up row "+40", next to a total of "+120 XP".
        QCOMPARE(v.rideText, QStringLiteral("+%1").arg(rewards.rideXP));
        QCOMPARE(v.toNextText, QStringLiteral("90 XP to Lv 3"));
        QCOMPARE(v.fraction, 0.25);
    }

    // With every badge earned the next-badge area still shows, but holds the message instead of a
    // badge. Without a saved ride there is no traffic row either, so the list is empty.
    void allBadgesCollected()
    {
        Progression p = progressAt(20, 0, 100);
        p.badges = {badge("a", 10, 10)};
        const RewardPanelView v = rewardPanel(p, RideRewards{}, std::nullopt);
        QVERIFY(v.showNext);
        QVERIFY(!v.nextBadge);
        QVERIFY(v.showsAllCollected());
        QVERIFY(!v.showsNextBadge());
        QVERIFY(v.rows.isEmpty());
        QCOMPARE(career::allBadgesCollected, QStringLiteral("All badges collected!"));
    }
};

// The test class is declared in a source file, so its generated moc code has to be included after
// it.
QTEST_GUILESS_MAIN(TestCareerCards)
#include "tst_career_cards.moc"
