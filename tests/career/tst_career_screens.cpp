/*
 * Checks the plain values the career screens draw from: medals, header, action buttons, goal,
 * missions, gallery and overview. Each test builds a Rider and a Progression, passes them to a
 * function in pm::career and compares the returned texts, tints and flags. Some tests fill in the
 * Progression by hand to isolate one rule; the overview tests also build it from a ride history,
 * so dates and weeks count there. Tests share no changing state, and slots ending in _data supply
 * the rows for the slot of the same name.
 */
#include "CareerFixtures.h"

#include "career/CareerScreens.h"
#include "kit/ClubBike.h"
#include "kit/RiderKit.h"

#include <QTest>

#include <limits>

using namespace pm;
using namespace pm::career;
using namespace pm::careertest;

namespace {
// Dates are made and weeks are evaluated in this one named zone, so the expected results do not
// hang on the zone of the machine running the tests.
const QTimeZone zone("Europe/Berlin");

// Builds a badge with fixed texts. There is no earned flag to set: a badge counts as earned once
// value reaches target, so callers choose the state through those two numbers. Period starts as
// Lifetime, and the mission test overwrites it.
Progression::Badge badge(const QString &id, std::int64_t target, double value, std::int64_t xp = 10,
                         const QString &unit = QString())
{
    Progression::Badge b;
    b.id = id;
    b.name = QStringLiteral("Name ") + id;
    b.icon = QStringLiteral("star");
    b.detail = QStringLiteral("Detail.");
    b.period = QStringLiteral("Lifetime");
    b.target = target;
    b.value = value;
    b.xp = xp;
    b.unit = unit;
    return b;
}
} // namespace

// Qt Test calls the private slots by itself in the order they are declared, so a new test needs
// only a slot here. Q_OBJECT is what makes the slots visible to it, and because the class lives in
// a .cpp file the generated moc file has to be included at the end.
class TestCareerScreens : public QObject
{
    Q_OBJECT

private slots:
    // The family is the first non-empty part between dots, compared with case. So ".km.5" still
    // gives km, while "KM.100" matches nothing and falls back to lilac, as do an empty id and one
    // made only of dots.
    void medalFamily_data()
    {
        QTest::addColumn<QString>("id");
        // The tone travels as an int, so the table needs no metatype for the enum.
        QTest::addColumn<int>("tint");
        QTest::newRow("km.500") << "km.500" << int(ui::Tone::mint);
        QTest::newRow("km") << "km" << int(ui::Tone::mint);
        QTest::newRow("KM upper") << "KM.100" << int(ui::Tone::lilac);
        QTest::newRow("leading dot") << ".km.5" << int(ui::Tone::mint);
        QTest::newRow("hours") << "hours.10" << int(ui::Tone::gold);
        QTest::newRow("climb") << "climb.1000" << int(ui::Tone::zone2);
        QTest::newRow("weeks") << "weeks.4" << int(ui::Tone::rose);
        QTest::newRow("rides") << "rides.10" << int(ui::Tone::accent);
        // The leading part here is week, which is not the weeks family above, so the id gets the
        // fallback tint.
        QTest::newRow("mission") << "week.time" << int(ui::Tone::lilac);
        QTest::newRow("workout") << "workout.custom" << int(ui::Tone::lilac);
        QTest::newRow("empty") << "" << int(ui::Tone::lilac);
        QTest::newRow("dots") << "..." << int(ui::Tone::lilac);
    }
    void medalFamily()
    {
        QFETCH(QString, id);
        QFETCH(int, tint);
        QCOMPARE(int(career::medalFamily(id)), tint);
    }

    void medalLook_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("earned");
        QTest::addColumn<double>("arc");
        QTest::addColumn<QString>("name");
        // Reaching the target exactly is enough. An earned medal then has no arc, so 100 of 100
        // gives 0 and not 1, and its name drops the numbers.
        QTest::newRow("equal is earned") << 100.0 << true << 0.0 << "Name km.100, earned";
        QTest::newRow("zero") << 0.0 << false << 0.0 << "Name km.100, 0 / 100 km";
        QTest::newRow("half") << 50.0 << false << 0.5 << "Name km.100, 50 / 100 km";
        // The text cuts after one decimal instead of rounding: 12.56 reads 12.5, so progress never
        // looks further along than it is. The arc keeps the full 0.1256.
        QTest::newRow("fraction") << 12.56 << false << 0.1256 << "Name km.100, 12.5 / 100 km";
    }
    void medalLook()
    {
        QFETCH(double, value);
        QFETCH(bool, earned);
        QFETCH(double, arc);
        QFETCH(QString, name);
        const MedalLook look = career::medalLook(badge("km.100", 100, value, 10, "km"));
        QCOMPARE(look.earned, earned);
        QCOMPARE(look.greyTint, !earned);
        QCOMPARE(look.family, ui::Tone::mint); // the arc keeps the family colour in progress
        // qFuzzyCompare works relative to the size of its arguments and is useless against zero,
        // which two rows expect. Adding 1 to both sides makes those rows comparable.
        QVERIFY(qFuzzyCompare(1 + look.arc, 1 + arc));
        QCOMPARE(look.accessibleName, name);
    }

    void fractions_data()
    {
        QTest::addColumn<double>("in");
        QTest::addColumn<double>("out");
        QTest::newRow("below") << -0.5 << 0.0;
        QTest::newRow("zero") << 0.0 << 0.0;
        QTest::newRow("quarter") << 0.25 << 0.25;
        QTest::newRow("one") << 1.0 << 1.0;
        QTest::newRow("above") << 3.0 << 1.0;
        // Comparisons with NaN are false, so a plain pair of range checks could let it through. It
        // has to come out as no progress, whereas infinity counts as full.
        QTest::newRow("nan") << qQNaN() << 0.0;
        QTest::newRow("inf") << qInf() << 1.0;
    }
    void fractions()
    {
        QFETCH(double, in);
        QFETCH(double, out);
        QCOMPARE(clampFraction(in), out);
        // A target of zero gives no progress instead of a division by zero.
        QCOMPARE(progressFraction(5, 0), 0.0);
    }

    void shield()
    {
        // The measures scale with the size passed in. At 56 the expected values are 0.93, 0.16,
        // 0.41, 0.055 and 0.025 times the size, for example 0.93 × 56 = 52.08.
        const ShieldGeometry g = rankShield(56);
        QVERIFY(qFuzzyCompare(g.width, 52.08));
        QVERIFY(qFuzzyCompare(g.starSize, 8.96));
        QVERIFY(qFuzzyCompare(g.numberSize, 22.96));
        QVERIFY(qFuzzyCompare(g.inset, 3.08));
        QVERIFY(qFuzzyCompare(g.lift, 1.4));
        QCOMPARE(shieldLabel(7), QStringLiteral("Level 7"));
    }

    void header()
    {
        Progression p;
        p.level = 7;
        p.xp = 1234;
        // levelXP is the progress inside the current level and nextXP the length of that level,
        // both apart from the total in xp. The header therefore shows 150 - 40 = 110 XP to go and
        // a fraction of 40 / 150, while 1234 appears only as the total.
        p.levelXP = 40;
        p.nextXP = 150;
        p.title = QStringLiteral("Climber");
        p.badges = {badge("km.1", 1, 1), badge("rides.1", 1, 0), badge("hours.1", 1, 1)};
        Rider r = rider(QStringLiteral("Ann"));
        r.featuredBadgeID = QStringLiteral("rides.1"); // not earned: the last earned shows
        const Header h = career::header(p, r);
        QCOMPARE(h.levelLine, QStringLiteral("LEVEL 7  /  CLIMBER"));
        QCOMPARE(h.xpText, QStringLiteral("1234 XP"));
        QCOMPARE(h.toNextText, QStringLiteral("110 XP TO LEVEL 8"));
        QVERIFY(qFuzzyCompare(h.fraction, 40.0 / 150.0));
        QVERIFY(h.hasFeatured);
        QCOMPARE(h.featuredName, QStringLiteral("Name hours.1"));
        // The pin still names rides.1, but with no earned badge in the list there is nothing to
        // fall back on, so no badge is featured.
        p.badges = {badge("km.1", 1, 0)};
        QVERIFY(!career::header(p, r).hasFeatured);
    }

    // Three flags select one of three states. A result wins over the rest, then preview means
    // idle, and otherwise a ride is on. Control matters only while riding: it swaps the first
    // button between ending with release and finishing, and decides whether that button is
    // accented.
    void actionRow_data()
    {
        QTest::addColumn<bool>("result");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("control");
        QTest::addColumn<int>("state");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<bool>("note");
        // Holds the labels of the accented buttons joined by commas, so one string checks both
        // which buttons stand out and their order.
        QTest::addColumn<QString>("accent");
        QTest::newRow("idle") << false << true << false << int(ActionState::idle)
                              << QStringList{"Riders", "History", "Ride setup"} << true << "Ride setup";
        QTest::newRow("riding, control") << false << false << true << int(ActionState::riding)
                                         << QStringList{"End & release  ·  Esc", "History", "Back to ride"} << true
                                         << "End & release  ·  Esc,Back to ride";
        QTest::newRow("riding, demo") << false << false << false << int(ActionState::riding)
                                      << QStringList{"Finish ride", "History", "Back to ride"} << true << "Back to ride";
        QTest::newRow("results") << true << false << true << int(ActionState::results)
                                 << QStringList{"Back to results", "New ride"} << false << "New ride";
        // Both flags can be set at once; the result has to win, or the way back to the results
        // would be lost behind the idle buttons.
        QTest::newRow("results over preview") << true << true << false << int(ActionState::results)
                                              << QStringList{"Back to results", "New ride"} << false << "New ride";
    }
    void actionRow()
    {
        QFETCH(bool, result);
        QFETCH(bool, preview);
        QFETCH(bool, control);
        QFETCH(int, state);
        QFETCH(QStringList, labels);
        QFETCH(bool, note);
        QFETCH(QString, accent);
        const ActionRow row = career::actionRow(result, preview, control);
        QCOMPARE(int(row.state), state);
        QStringList got, accents;
        // Leading and trailing buttons are checked as one list, left group first. The rows
        // therefore fix the overall order but not the group a button belongs to.
        for (const auto &b : row.leading + row.trailing) {
            got << b.label;
            if (b.accent)
                accents << b.label;
        }
        QCOMPARE(got, labels);
        QCOMPARE(accents.join(','), accent);
        QCOMPARE(row.savedNote, note);
    }

    void goalClamp_data()
    {
        QTest::addColumn<qint64>("stored"); // -1: unset
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("stores");
        // Without a stored goal the step starts from the default of 90, giving 95 here and 85
        // below.
        QTest::newRow("unset up") << qint64(-1) << 5 << qint64(95);
        QTest::newRow("unset down") << qint64(-1) << -5 << qint64(85);
        // Stepping down gives 7 - 5 = 2, which is raised to the lower limit of 5. Stepping up from
        // 7 gives 12: values are clamped to the limits but not snapped to multiples of five.
        QTest::newRow("7 down") << qint64(7) << -5 << qint64(5);
        QTest::newRow("7 up") << qint64(7) << 5 << qint64(12);
        // 10078 + 5 = 10083 passes the upper limit, so 10080 is stored.
        QTest::newRow("10078 up") << qint64(10078) << 5 << qint64(10080);
        QTest::newRow("5 down") << qint64(5) << -5 << qint64(5);
    }
    void goalClamp()
    {
        QFETCH(qint64, stored);
        QFETCH(int, step);
        QFETCH(qint64, stores);
        Rider r = rider();
        // A negative value in the row means the optional field stays unset, which is how
        // goalMinutes comes to supply its default.
        if (stored >= 0)
            r.weeklyMinutes = stored;
        // The same two steps a button press needs: goalMinutes reads the goal or its default, and
        // setGoal clamps the sum before storing it.
        const Rider after = setGoal(r, goalMinutes(r) + step);
        QCOMPARE(qint64(*after.weeklyMinutes), stores);
    }

    void goalButtons_data()
    {
        QTest::addColumn<qint64>("goal");
        QTest::addColumn<bool>("down");
        QTest::addColumn<bool>("up");
        QTest::newRow("5") << qint64(5) << false << true;
        // A button stays enabled while any change is possible, even less than a full step. From 6
        // a press still reaches 5, and from 10079 it still reaches 10080; only at the limit itself
        // is the button off.
        QTest::newRow("6") << qint64(6) << true << true;
        QTest::newRow("10079") << qint64(10079) << true << true;
        QTest::newRow("10080") << qint64(10080) << true << false;
    }
    void goalButtons()
    {
        QFETCH(qint64, goal);
        QFETCH(bool, down);
        QFETCH(bool, up);
        Rider r = rider();
        r.weeklyMinutes = goal;
        const Missions m = career::missions(Progression(), r);
        QCOMPARE(m.canDecrease, down);
        QCOMPARE(m.canIncrease, up);
        QCOMPARE(m.goalText, QString::number(goal) + " min");
    }

    // Cards follow list order; tint, heading, reward and tracking texts per state.
    void missionCards()
    {
        Progression p;
        // Complete at 90 of 90 and worth 0 XP. Completion overrides the weekly tint and heading,
        // and a reward of zero reads Personal instead of +0 XP.
        auto week = badge("week.time", 90, 90, 0, "min");
        week.period = "Weekly";
        auto weekly = badge("week.km", 50, 10, 40, "km");
        weekly.period = "Weekly";
        auto monthly = badge("month.climb", 1000, 0, 80, "m");
        monthly.period = "Monthly";
        // Seven challenges go in and six cards come out, so the list is cut at six.
        p.challenges = {week, weekly, monthly, monthly, monthly, monthly, monthly};
        // Set apart from the rewards, whose sum over the list is 440. The expected 120 shows that
        // the text takes this field and does not add up the cards.
        p.challengeXP = 120;
        Rider r = rider();
        r.trackedChallengeID = "week.km";
        const Missions m = career::missions(p, r);
        QCOMPARE(m.cards.size(), 6);
        QCOMPARE(m.xpText, QStringLiteral("120 XP earned"));
        const MissionCard &a = m.cards[0];
        QCOMPARE(a.tint, ui::Tone::mint);
        QCOMPARE(a.symbol, QStringLiteral("checkmark.seal.fill"));
        QCOMPARE(a.heading, QStringLiteral("COMPLETE"));
        QCOMPARE(a.reward, QStringLiteral("Personal"));
        QCOMPARE(a.trackLabel, QStringLiteral("Track"));
        QCOMPARE(a.tooltip, QStringLiteral("Show on HUD"));
        const MissionCard &b = m.cards[1];
        QCOMPARE(b.tint, ui::Tone::zone2);
        QCOMPARE(b.heading, QStringLiteral("WEEKLY"));
        QCOMPARE(b.reward, QStringLiteral("+40 XP"));
        QCOMPARE(b.progressText, QStringLiteral("10 / 50 km"));
        QVERIFY(qFuzzyCompare(b.fraction, 0.2));
        QVERIFY(b.tracked);
        QCOMPARE(b.trackLabel, QStringLiteral("Tracking"));
        QCOMPARE(b.trackSymbol, QStringLiteral("pin.fill"));
        QCOMPARE(b.tooltip, QStringLiteral("Remove from HUD"));
        QCOMPARE(m.cards[2].tint, ui::Tone::lilac);
        QCOMPARE(m.cards[2].heading, QStringLiteral("MONTHLY"));

        // Clicking the tracked card clears it; clicking another replaces it.
        QVERIFY(!toggleTracking(r, "week.km").trackedChallengeID);
        QCOMPARE(*toggleTracking(r, "week.time").trackedChallengeID, QStringLiteral("week.time"));
        // The rider may still track a challenge that is no longer in the list. No card may then
        // claim to be tracked.
        r.trackedChallengeID = "gone";
        for (const auto &c : career::missions(p, r).cards)
            QVERIFY(!c.tracked);
    }

    // The shown badge: clicked, else featured, else the first; pin state and button texts.
    void gallery_data()
    {
        QTest::addColumn<QStringList>("earned"); // ids earned among a.1, b.1, c.1, d.1
        QTest::addColumn<QString>("featured");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<bool>("pinAccent");
        // With nothing earned the first badge of the list is shown. A badge still in progress has
        // no pin text, since only earned ones can be pinned.
        QTest::newRow("no rides") << QStringList{} << "" << "" << "a.1" << "IN PROGRESS" << "" << false;
        // Between the featured badge and the first one comes the last earned: c.1 is chosen over
        // a.1 because it stands later in the list.
        QTest::newRow("last earned") << QStringList{"a.1", "c.1"} << "" << "" << "c.1" << "EARNED" << "Pin to profile" << true;
        QTest::newRow("pinned") << QStringList{"a.1", "c.1"} << "a.1" << "" << "a.1" << "EARNED" << "Unpin badge" << false;
        // A pin counts only if its badge is earned. The pin on b.1 is passed over, and c.1 is
        // offered for pinning as if there were none.
        QTest::newRow("pin not earned") << QStringList{"a.1", "c.1"} << "b.1" << "" << "c.1" << "EARNED" << "Pin to profile" << true;
        QTest::newRow("pin unknown") << QStringList{"a.1"} << "zz" << "" << "a.1" << "EARNED" << "Pin to profile" << true;
        // A click wins over an earned pin, even for a badge still in progress. A clicked id that
        // is not in the list is ignored, as the last row shows.
        QTest::newRow("clicked in progress") << QStringList{"a.1"} << "a.1" << "d.1" << "d.1" << "IN PROGRESS" << "" << false;
        QTest::newRow("clicked pinned") << QStringList{"a.1", "c.1"} << "a.1" << "a.1" << "a.1" << "EARNED" << "Unpin badge" << false;
        QTest::newRow("clicked unknown") << QStringList{"c.1"} << "" << "x" << "c.1" << "EARNED" << "Pin to profile" << true;
    }
    void gallery()
    {
        QFETCH(QStringList, earned);
        QFETCH(QString, featured);
        QFETCH(QString, selected);
        QFETCH(QString, shown);
        QFETCH(QString, heading);
        QFETCH(QString, pin);
        QFETCH(bool, pinAccent);
        Progression p;
        // Earned badges get 10 of 10 and the others 3 of 10, so the row's list alone decides the
        // state. The loop variable is a QString because the list holds plain character literals,
        // which the id comparison and badge() take as strings.
        for (const QString id : {"a.1", "b.1", "c.1", "d.1"})
            p.badges << badge(id, 10, earned.contains(id) ? 10 : 3, 25);
        // The total has to be set by hand, as this Progression is not built from rides. With two
        // earned badges the gallery must show 50 XP.
        p.badgeXP = 25 * earned.size();
        Rider r = rider();
        if (!featured.isEmpty())
            r.featuredBadgeID = featured;
        // An empty cell in the row is turned into a null string, the value used for no click.
        const Gallery g = career::gallery(p, r, selected.isEmpty() ? QString() : selected);
        QCOMPARE(g.shown.id, shown);
        QCOMPARE(g.heading, heading);
        QCOMPARE(g.pinLabel, pin);
        QCOMPARE(g.pinAccent, pinAccent);
        QCOMPARE(g.countText, QStringLiteral("%1 / 4").arg(earned.size()));
        QCOMPARE(g.xpText, QStringLiteral("%1 XP").arg(25 * earned.size()));
        QCOMPARE(g.rewardText, QStringLiteral("+25 XP"));
        // Counting guards against two faults the comparison inside the loop would miss: no
        // highlighted cell at all, and the same badge highlighted twice.
        int highlighted = 0;
        for (const auto &c : g.cells)
            if (c.selected) {
                ++highlighted;
                QCOMPARE(c.badge.id, shown);
            }
        QCOMPARE(highlighted, 1);
    }

    void galleryCellsAndPin()
    {
        Progression p;
        // Two more badges than the 24 cells shown, to prove the cut. The value 12.36 must read
        // 12.3 in the tooltip, cut and not rounded.
        for (int i = 0; i < 26; ++i)
            p.badges << badge(QStringLiteral("km.%1").arg(i), 100, 12.36, 5, "km");
        const Gallery g = career::gallery(p, rider(), QString());
        QCOMPARE(g.cells.size(), 24);
        QCOMPARE(g.cells[7].badge.id, QStringLiteral("km.7"));
        QCOMPARE(g.cells[0].tooltip, QStringLiteral("Name km.0  ·  Detail.  12.3 / 100 km"));

        Rider r = rider();
        r = togglePin(r, "km.3");
        QCOMPARE(*r.featuredBadgeID, QStringLiteral("km.3"));
        r = togglePin(r, "km.4"); // one pin: replaces
        QCOMPARE(*r.featuredBadgeID, QStringLiteral("km.4"));
        QVERIFY(!togglePin(r, "km.4").featuredBadgeID); // unpin clears, not another badge
    }

    // A rider without rides, goal or kit.
    void overviewEmpty()
    {
        const Rider r = rider(QStringLiteral("Solo"));
        const double now = at(zone, 2026, 3, 11);
        // An empty history still yields the list of badges, all unearned. The checks below rely on
        // that when they take the first one.
        const Progression p = Progression::build(r, {}, now, zone);
        const Overview o = career::overview({r}, r.id, {}, p, now, zone);
        QCOMPARE(o.minutesText, QStringLiteral("0"));
        QCOMPARE(o.goalText, QStringLiteral("/ 90 min"));
        QVERIFY(!o.goalDone);
        QCOMPARE(o.goalFraction, 0.0);
        QCOMPARE(o.streakText, QStringLiteral("Start a streak"));
        QCOMPARE(o.distanceText, QStringLiteral("0.0 km"));
        QCOMPARE(o.ascentText, QStringLiteral("0 m"));
        QCOMPARE(o.standings.size(), 1);
        QCOMPARE(o.standings[0].place, QStringLiteral("1"));
        // The leader gets the gold mark even with 0 XP and nobody to beat.
        QVERIFY(o.standings[0].gold);
        QCOMPARE(o.standings[0].levelText, QStringLiteral("LV 1"));
        QCOMPARE(o.standings[0].xpText, QStringLiteral("0 XP"));
        QVERIFY(o.addRiderHint);
        QCOMPARE(o.badgeHeading, QStringLiteral("FIRST BADGE"));
        QCOMPARE(o.badge.id, p.badges.first().id);
        QCOMPARE(o.badgeLine, p.badges.first().detail);
        QCOMPARE(o.badgeCount, QStringLiteral("0 / %1").arg(p.badges.size()));
        QCOMPARE(o.jerseyText, QStringLiteral("Ember jersey"));
        // Without a kit the frame falls back to the terraRace model in its stock paint, and the
        // jersey to Ember.
        QCOMPARE(o.frameTitle, ClubBike(ClubBike::terraRace).title());
        QCOMPARE(o.frame, ClubBike::stockPaint(ClubBike::terraRace));
        QCOMPARE(o.unlockText, QStringLiteral("Level 2  ·  Lime color"));
    }

    void overviewWeek()
    {
        // Names chosen to tell the two orders apart: compared letter by letter "Rider 10" comes
        // before "Rider 2", in natural order after it. This rider is also passed first, so keeping
        // the input order would fail too.
        Rider a = rider(QStringLiteral("Rider 10"));
        Rider b = rider(QStringLiteral("Rider 2"));
        a.weeklyMinutes = 30;
        b.weeklyMinutes = 30; // the same missions too, so the XP is equal
        RiderKit kit;
        kit.jersey = RiderKit::Finish::raspberry;
        kit.design = RiderKit::Design{{"frameColor", "#123456"}};
        a.kit = kit;
        // A Wednesday evening. The rides below fall on the Tuesday of this week and the Tuesday
        // before, so they count in different weeks.
        const double now = at(zone, 2026, 3, 11, 18);
        // The same rides for both riders: equal XP, natural name order.
        QList<RideSummary> history;
        for (const Rider &who : {a, b}) {
            // This ride alone makes the week: 3600 s gives 60 minutes, and the 30 minutes of the
            // earlier ride must not be added. Distance is rounded, 12360 m to 12.4 km, while the
            // climb of 999.9 m is cut to 999.
            history << ride(who, at(zone, 2026, 3, 10), 3600, 12360, 999.9);
            history << ride(who, at(zone, 2026, 3, 3), 1800, 5000, 10);
        }
        const Progression p = Progression::build(a, history, now, zone);
        const Overview o = career::overview({a, b}, a.id, history, p, now, zone, QLocale(QLocale::English));
        QCOMPARE(o.minutesText, QStringLiteral("60"));
        QCOMPARE(o.goalText, QStringLiteral("/ 30 min"));
        QVERIFY(o.goalDone);
        // 60 minutes against a goal of 30 would be 2.0, so the fraction is capped at 1.
        QCOMPARE(o.goalFraction, 1.0);
        // Last week's 1800 s is exactly the goal of 30 minutes, and meeting it is enough for that
        // week to count.
        QCOMPARE(o.streakText, QStringLiteral("2-week streak"));
        QCOMPARE(o.distanceText, QStringLiteral("12.4 km"));
        QCOMPARE(o.ascentText, QStringLiteral("999 m"));
        QVERIFY(!o.addRiderHint);
        QCOMPARE(o.standings.size(), 2);
        QCOMPARE(o.standings[0].name, QStringLiteral("Rider 2"));
        QVERIFY(o.standings[0].gold && !o.standings[0].active);
        QVERIFY(!o.standings[1].gold && o.standings[1].active);
        QCOMPARE(o.standings[1].jersey, RiderKit::finishRGB(RiderKit::Finish::raspberry));
        QCOMPARE(o.jerseyText, QStringLiteral("Raspberry jersey"));
        QCOMPARE(o.frame, 0x123456u); // custom colour over factory paint
        QVERIFY(o.badgeEarned);
        QCOMPARE(o.badgeHeading, QStringLiteral("FEATURED BADGE"));
        QCOMPARE(o.badgeLine, QStringLiteral("%1 XP earned from badges").arg(p.badgeXP));

        // Unequal XP: more XP first whatever the name.
        history << ride(a, at(zone, 2026, 3, 11, 8), 600, 1000);
        const Overview o2 = career::overview({a, b}, a.id, history, p, now, zone);
        QCOMPARE(o2.standings[0].name, QStringLiteral("Rider 10"));
        QVERIFY(o2.standings[0].active);
    }

    // The week's climb in whole metres, rounded down; beyond what 64 bits hold it stops at the
    // limit instead of wrapping, and a climb that is not a number shows none.
    void overviewAscent_data()
    {
        QTest::addColumn<double>("ascent");
        QTest::addColumn<QString>("text");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("none") << 0.0 << "0 m";
        QTest::newRow("a fraction down") << 999.9 << "999 m";
        // Doubles just below 2^63 lie 1024 apart, so this is the last one that fits a signed
        // 64-bit integer and must come through unchanged.
        QTest::newRow("the largest double below 2^63") << 9223372036854774784.0 << "9223372036854774784 m";
        // One more than the largest signed 64-bit value, so the text ends in 807 and not 808.
        // Converting such a double is undefined in C++, which is why the limit has to be tested
        // before the conversion.
        QTest::newRow("2^63") << 9223372036854775808.0 << "9223372036854775807 m";
        QTest::newRow("1e19") << 1e19 << "9223372036854775807 m";
        QTest::newRow("the largest double") << std::numeric_limits<double>::max() << "9223372036854775807 m";
        QTest::newRow("infinite") << inf << "9223372036854775807 m";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0 m";
        // The smallest signed 64-bit value is exactly representable as a double, so this is still
        // in range; the two rows after it are stopped here.
        QTest::newRow("-2^63") << -9223372036854775808.0 << "-9223372036854775808 m";
        QTest::newRow("negative huge") << -1e300 << "-9223372036854775808 m";
        QTest::newRow("negative infinite") << -inf << "-9223372036854775808 m";
    }
    void overviewAscent()
    {
        QFETCH(double, ascent);
        QFETCH(QString, text);
        const Rider r = rider();
        Progression p = Progression::build(r, {}, 0, zone);
        // Overwritten after the build, because the overview takes the week's climb from the
        // Progression. With an empty history no ride can add to it.
        p.weeklyAscent = ascent;
        QCOMPARE(career::overview({r}, r.id, {}, p, 0, zone).ascentText, text);
    }

    void overviewUnlocks_data()
    {
        QTest::addColumn<qint64>("level");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << qint64(1) << "Level 2  ·  Lime color";
        // The expected name is read from the kit's own unlock list, so the row keeps up with
        // changes to it, but level 20 must unlock at least one item for first() to be valid.
        QTest::newRow("19") << qint64(19) << "Level 20  ·  " + RiderKit::unlocks(20).first();
        // Level 20 is the last with something to unlock, so from there on no next level is named.
        QTest::newRow("20") << qint64(20) << "Full collection unlocked";
        QTest::newRow("35") << qint64(35) << "Full collection unlocked";
    }
    void overviewUnlocks()
    {
        QFETCH(qint64, level);
        QFETCH(QString, text);
        const Rider r = rider();
        Progression p;
        // Set directly, with no XP behind it, since the unlock text and the full collection flag
        // depend on the level alone.
        p.level = level;
        const Overview o = career::overview({r}, r.id, {}, p, 0, zone);
        QCOMPARE(o.unlockText, text);
        QCOMPARE(o.fullCollection, level >= 20);
    }
};

// Runs the tests with a QCoreApplication and no display, which is enough because the checks are on
// returned values and not on widgets.
QTEST_GUILESS_MAIN(TestCareerScreens)
#include "tst_career_screens.moc"
