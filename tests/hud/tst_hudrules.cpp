/*
 * Checks the functions that turn a Ride, or a bare number, into the texts and values on the HUD's
 * cards, without a HudModel or a window between. The tests mostly set a few fields on a ride from
 * the fixtures, call one readout function and compare the finished strings, so a change of
 * wording, unit or rounding shows here. Rounding differs by card: the ride clock and the climb are
 * cut, lap times are rounded to the nearest second, distances to a line are rounded up in metres,
 * and decimals go to the nearest digit with exact ties to even.
 */
#include "hud/CardRules.h"
#include "hud/HudTexts.h"
#include "hud/HudFixtures.h"
#include "library/LapGhost.h"
#include "reallife/TrackFixtures.h"
#include "ride/ProfileLine.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;
using namespace pm::hud;
using namespace hudfixture;

namespace {
using Opt = std::optional<std::int64_t>;
// Typed as Opt because a data cell must have its column's exact type; a bare std::nullopt in a row
// would not match.
const Opt none = std::nullopt;

// 2501 points 4 m apart span 2500 × 4 = 10,000 m.
RideWorld route10k() { return RideWorld::route(trackfixture::flat(2501, 4, QStringLiteral("Ten"))); }
} // namespace

// Test columns store their values through QMetaType, so the optional has to be declared to it,
// outside any namespace and before the first column that uses it.
Q_DECLARE_METATYPE(std::optional<std::int64_t>)

class TestHudRules : public QObject
{
    Q_OBJECT

private slots:
    void power_data()
    {
        QTest::addColumn<std::int64_t>("watts");
        QTest::addColumn<std::int64_t>("ftp");
        QTest::addColumn<double>("weight");
        QTest::addColumn<Opt>("heart");
        QTest::addColumn<Opt>("rpm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("perKg");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("heartText");
        QTest::addColumn<QString>("rpmText");
        QTest::newRow("0 W") << std::int64_t(0) << std::int64_t(200) << 75.0 << Opt(120) << Opt(90) << "0" << "0.0 W/kg" << "Z1" << "120" << "90";
        // 110 / 200 is exactly 0.55, and a zone's lower bound belongs to the zone itself. Missing
        // heart rate and cadence show a dash.
        QTest::newRow("0.55 belongs to Z2") << std::int64_t(110) << std::int64_t(200) << 75.0 << none << none << "110" << "1.5 W/kg" << "Z2" << "–" << "–";
        // A cadence of 0 is a reading and shows as 0, unlike a missing one.
        QTest::newRow("1.5 is Z7") << std::int64_t(300) << std::int64_t(200) << 75.0 << none << Opt(0) << "300" << "4.0 W/kg" << "Z7" << "–" << "0";
        // The zone comes from the unrounded share of FTP: 299 / 200 = 1.495 stays in Z6, although
        // 299 / 75 = 3.99 W/kg already reads 4.0.
        QTest::newRow("1.495 is Z6") << std::int64_t(299) << std::int64_t(200) << 75.0 << none << none << "299" << "4.0 W/kg" << "Z6" << "–" << "–";
        QTest::newRow("250 W at 75 kg") << std::int64_t(250) << std::int64_t(250) << 75.0 << none << none << "250" << "3.3 W/kg" << "Z4" << "–" << "–";
        QTest::newRow("no grouping") << std::int64_t(1200) << std::int64_t(200) << 75.0 << none << none << "1200" << "16.0 W/kg" << "Z7" << "–" << "–";
        // Exact binary ties go to the even digit, as printf writes them: 1.25 → "1.2", 0.75 → "0.8".
        QTest::newRow("tie 1.25 W/kg") << std::int64_t(100) << std::int64_t(200) << 80.0 << none << none << "100" << "1.2 W/kg" << "Z1" << "–" << "–";
        QTest::newRow("tie 0.75 W/kg") << std::int64_t(60) << std::int64_t(200) << 80.0 << none << none << "60" << "0.8 W/kg" << "Z1" << "–" << "–";
    }
    void power()
    {
        QFETCH(std::int64_t, watts);
        QFETCH(std::int64_t, ftp);
        QFETCH(double, weight);
        QFETCH(Opt, heart);
        QFETCH(Opt, rpm);
        Ride ride = freeRide();
        ride.watts = watts;
        ride.rider.ftp = ftp;
        ride.rider.weight = weight;
        ride.heart = heart;
        ride.rpm = rpm;
        const PowerReadout r = powerReadout(ride);
        QTEST(r.watts, "text");
        QTEST(r.perKg, "perKg");
        QTEST(r.zoneText, "zone");
        QTEST(r.heart, "heartText");
        QTEST(r.cadence, "rpmText");
        // The zone number counts from 0 and the text from 1.
        QCOMPARE(r.zoneText, QStringLiteral("Z%1").arg(r.zone + 1));
    }

    void stats_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("distance");
        QTest::addColumn<double>("ascent");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<int>("assistance");
        QTest::addColumn<QStringList>("texts");
        // 10 m/s × 3.6 is 36.0 km/h. The climb of 12.9 m and the clock at 3599.9 s are cut, not
        // rounded, so neither shows a metre or a second that is not yet complete.
        QTest::newRow("sample values") << 10.0 << 1500.0 << 12.9 << 3599.9 << int(Ride::Assistance::none)
                                     << QStringList{"SPEED", "36.0", "1.50", "12", "59:59"};
        // The rubber band changes the label to GROUP. The clock gains its hours field at exactly
        // 3600 s.
        QTest::newRow("an hour, rubber band") << 0.0 << 0.0 << 0.0 << 3600.0 << int(Ride::Assistance::band)
                                              << QStringList{"GROUP", "0.0", "0.00", "0", "1:00:00"};
        QTest::newRow("drafting keeps SPEED") << 12.5 << 12340.0 << 99.99 << 61.99 << int(Ride::Assistance::draft)
                                              << QStringList{"SPEED", "45.0", "12.34", "99", "01:01"};
        // Ties: 0.625 × 3.6 = 2.25 km/h and 1125 m = 1.125 km go to the even digit.
        QTest::newRow("ties to even") << 0.625 << 1125.0 << 0.0 << 0.0 << int(Ride::Assistance::none)
                                      << QStringList{"SPEED", "2.2", "1.12", "0", "00:00"};
    }
    void stats()
    {
        QFETCH(double, speed);
        QFETCH(double, distance);
        QFETCH(double, ascent);
        QFETCH(double, elapsed);
        QFETCH(int, assistance);
        QFETCH(QStringList, texts);
        Ride ride = freeRide();
        ride.speed = speed;
        ride.distance = distance;
        ride.ascent = ascent;
        ride.elapsed = elapsed;
        ride.assistance = Ride::Assistance(assistance);
        const StatsReadout r = statsReadout(ride);
        // The list fixes the order of the texts in the rows: label, speed, distance, climb, time.
        QCOMPARE((QStringList{r.speedLabel, r.speed, r.distance, r.climb, r.time}), texts);
    }

    void progress_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("text");
        QTest::newRow("azure start") << false << 0.0 << 0.0 << "LAP 1  /  8 KM";
        // Exactly 8000 m already counts as the next lap.
        QTest::newRow("azure second lap") << false << 0.0 << 8000.0 << "LAP 2  /  8 KM";
        // A ride that starts part-way first counts down to the line: 8000 − 6500 = 1500 m.
        QTest::newRow("1500 m before the line") << false << 6500.0 << 0.0 << "LAP 1 IN 1.50 KM";
        // 999.2 m are left. The unit is chosen before rounding, so the text is in metres and can
        // read 1000 M, while exactly 1000 m is already given in kilometres.
        QTest::newRow("999.2 m rounds up") << false << 7000.8 << 0.0 << "LAP 1 IN 1000 M";
        QTest::newRow("exactly 1000 m") << false << 7000.0 << 0.0 << "LAP 1 IN 1.00 KM";
        QTest::newRow("1125 m: tie to even") << false << 6875.0 << 0.0 << "LAP 1 IN 1.12 KM";
        // 6500 + 1600 = 8100 m is past the line, so the countdown gives way to the lap text. It is
        // still lap 1, because the part before the line is not counted as a lap.
        QTest::newRow("line crossed") << false << 6500.0 << 1600.0 << "LAP 1  /  8 KM";
        QTest::newRow("route start") << true << 0.0 << 0.0 << "10.00 KM TO GO";
        // 10,000 − 9500.5 leaves 499.5 m, shown as 500.
        QTest::newRow("route 9500.5") << true << 0.0 << 9500.5 << "500 M TO GO";
        // Beyond the end of the route the distance left stays at 0 and does not go negative.
        QTest::newRow("route end") << true << 0.0 << 12000.0 << "0 M TO GO";
    }
    void progress()
    {
        QFETCH(bool, route);
        QFETCH(double, offset);
        QFETCH(double, distance);
        Ride ride = freeRide(route ? route10k() : RideWorld(RideWorld::Kind::vuraz));
        ride.routeOffset = offset;
        ride.distance = distance;
        QTEST(progressText(ride), "text");
    }

    void profileFractions()
    {
        const RideWorld midnight(RideWorld::Kind::midnight);
        // This world's lap is 10,000 m, so its end is the start again and the fraction wraps to 0.
        // A route does not wrap: past its end it stays at 1.
        QCOMPARE(profileFraction(midnight, 10000), 0.0);
        QCOMPARE(profileFraction(midnight, 2500), 0.25);
        const RideWorld route = route10k();
        QCOMPARE(profileFraction(route, 12000), 1.0);
        // A position that is not a number must still give a usable place on the profile.
        QCOMPARE(profileFraction(route, std::nan("")), 0.0);
        QCOMPARE(profileColor(route), 0x41E6BCu);
        QCOMPARE(profileColor(RideWorld(RideWorld::Kind::ember)), 0xFF5441u);
        // A ride that started part-way marks where it started.
        Ride ride = freeRide();
        ride.routeOffset = 3000;
        // The position is the offset plus the distance ridden, which is still nothing here.
        QCOMPARE(profilePosition(ride), 3000.0);
    }

    void grade_data()
    {
        QTest::addColumn<double>("grade");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("down");
        // The arrow follows the sign of the exact grade, not of the rounded text, so 0.0% can
        // point down. The text itself carries no minus sign.
        QTest::newRow("-0.04") << -0.04 << "0.0%" << "arrow.down.right" << true;
        QTest::newRow("0") << 0.0 << "0.0%" << "arrow.up.right" << false;
        QTest::newRow("6.24") << 6.24 << "6.2%" << "arrow.up.right" << false;
        QTest::newRow("-8.36") << -8.36 << "8.4%" << "arrow.down.right" << true;
        QTest::newRow("6.25: tie to even") << 6.25 << "6.2%" << "arrow.up.right" << false;
        QTest::newRow("-0.75: tie to even") << -0.75 << "0.8%" << "arrow.down.right" << true;
    }
    void grade()
    {
        QFETCH(double, grade);
        const GradeBadge b = gradeBadge(grade);
        QTEST(b.text, "text");
        QTEST(b.symbol, "symbol");
        QTEST(b.down, "down");
    }

    void gap_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mint");
        // A positive gap means behind the ghost, a negative one ahead; the text gives the size
        // without a sign.
        QTest::newRow("+2.34 behind") << 2.34 << "2.3 s behind" << false;
        QTest::newRow("-0.05 even, mint") << -0.05 << "Even" << true;
        // The colour follows the sign even where the text says Even: 0.05 behind is white, 0.05
        // ahead is mint. Zero counts as mint, as the NaN row shows.
        QTest::newRow("+0.05 even, white") << 0.05 << "Even" << false;
        QTest::newRow("-12 ahead") << -12.0 << "12.0 s ahead" << true;
        QTest::newRow("NaN reads as 0") << std::nan("") << "Even" << true;
        QTest::newRow("0.1 is not even") << 0.1 << "0.1 s behind" << false;
        QTest::newRow("2.25: tie to even") << 2.25 << "2.2 s behind" << false;
        QTest::newRow("-0.25: tie to even") << -0.25 << "0.2 s ahead" << true;
    }
    void gap()
    {
        QFETCH(double, gap);
        const GhostGap g = ghostGap(gap);
        QTEST(g.text, "text");
        QTEST(g.mint, "mint");
    }

    void ghostLapTimes_data()
    {
        QTest::addColumn<double>("lapTime");
        QTest::addColumn<QString>("text");
        // 754.5 s is 12 minutes and 34.5 s. A ghost's lap time rounds to the nearest second, where
        // the ride clock would cut it to 12:34.
        QTest::newRow("754.5 rounds up") << 754.5 << "12:35";
        QTest::newRow("754.4 rounds down") << 754.4 << "12:34";
    }
    void ghostLapTimes()
    {
        QFETCH(double, lapTime);
        // Two marks are enough for a ghost, and the time of the last one is its lap time.
        // validated() gives an optional, so the check below has to come before it is dereferenced.
        const auto ghost = LapGhost::validated({{0, 0, 90, 0}, {lapTime, 4000, 90, 0}});
        QVERIFY(ghost);
        QTEST(ghostLapTime(*ghost), "text");
    }

    void workoutCard_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("blockElapsed");
        QTest::addColumn<QStringList>("texts"); // position, target, remaining, next target, next clock, left
        // With next to nothing left the clock reads 00:00 and not 00:01, so rounding errors in the
        // elapsed time do not add a second. The half second of the next row does count as one.
        QTest::newRow("59.9999999 of 60 s") << 0 << 59.9999999 << QStringList{"1/3", "250 W", "00:00", "Self-paced", "01:30", "02:30 left"};
        QTest::newRow("59.5 of 60 s") << 0 << 59.5 << QStringList{"1/3", "250 W", "00:01", "Self-paced", "01:30", "02:31 left"};
        // A block that runs over has 0 s left, not −15, and the total keeps the full 90 + 60 s of
        // the blocks after it.
        QTest::newRow("overrun") << 0 << 75.0 << QStringList{"1/3", "250 W", "00:00", "Self-paced", "01:30", "02:30 left"};
        // A self-paced block has no target text of its own, but it is named as Self-paced when it
        // comes next.
        QTest::newRow("self-paced block") << 1 << 0.0 << QStringList{"2/3", "", "01:30", "220 W", "01:00", "02:30 left"};
        QTest::newRow("last block") << 2 << 10.0 << QStringList{"3/3", "220 W", "00:50", "", "", "00:50 left"};
    }
    void workoutCard()
    {
        QFETCH(int, index);
        QFETCH(double, blockElapsed);
        QFETCH(QStringList, texts);
        // At the fixture's FTP of 200, 125 percent is 250 W and 110 percent is 220 W.
        Ride ride = workoutRide({{60, 125}, {90, 0}, {60, 110}}, index);
        ride.blockElapsed = blockElapsed;
        const auto r = workoutReadout(ride);
        QVERIFY(r);
        QCOMPARE((QStringList{r->position, r->target, r->remaining, r->nextTarget, r->nextClock, r->totalLeft}), texts);
        QCOMPARE(r->selfPaced, texts[1].isEmpty());
        QCOMPARE(r->hasNext, index < 2);
    }
    void workoutCardAbsent()
    {
        QVERIFY(!workoutReadout(freeRide()));
        Ride done = workoutRide({{60, 100}}, 1);
        QVERIFY(!workoutReadout(done));
        // An index before the first block is treated like one past the last: there is no current
        // block and so no card.
        Ride before = workoutRide({{60, 100}}, -1);
        QVERIFY(!workoutReadout(before));
    }
    void sprintRacing_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("metres");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("hint");
        // The sprint runs from 250 to 450 m. At 300 m there are 150 m left, and 50 / 200 = 0.25 of
        // it is done.
        QTest::newRow("300 free") << 300.0 << 0 << "150 m" << 0.25 << "To the line";
        // 0.8 m left reads as 1 m, while the progress stays exact at 199.2 / 200 = 0.996. The hint
        // changes because this block has an ERG target.
        QTest::newRow("449.2 ERG") << 449.2 << 100 << "1 m" << 0.996 << "Keep ERG target";
        QTest::newRow("self-paced block") << 260.0 << 0 << "190 m" << 0.05 << "To the line";
    }
    void sprintRacing()
    {
        QFETCH(double, position);
        QFETCH(int, percent);
        Ride ride = workoutRide({{600, percent}});
        ride.distance = position;
        ride.elapsed = 102.34;
        ride.sprint.startedAt = 90;
        const SprintReadout r = sprintReadout(ride, {});
        QCOMPARE(r.state, SprintState::Racing);
        QTEST(r.metresLeft, "metres");
        QFETCH(double, progress);
        // Compared with a tolerance, because values such as 449.2 have no exact binary form.
        QVERIFY(std::abs(r.progress - progress) < 1e-9);
        QTEST(r.hint, "hint");
        // The time runs from the start of the sprint: 102.34 − 90 = 12.34 s, shown with one
        // decimal.
        QCOMPARE(r.running, QStringLiteral("12.3 s"));
    }

    void lap_data()
    {
        QTest::addColumn<double>("sinceLap");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("time"); // empty: no toast
        // The toast is up for less than 7 s after the line; at exactly 7 it is gone.
        QTest::newRow("6.9 s into the lap") << 6.9 << 600.0 << "10:00";
        QTest::newRow("7.0 s: gone") << 7.0 << 600.0 << "";
        // The time is rounded before it is split into fields, so 3599.6 s becomes 1:00:00 and not
        // 59:60.
        QTest::newRow("3599.6 rounds to an hour") << 1.0 << 3599.6 << "1:00:00";
        QTest::newRow("59.4") << 1.0 << 59.4 << "00:59";
    }
    void lap()
    {
        QFETCH(double, sinceLap);
        QFETCH(double, previous);
        QFETCH(QString, time);
        Ride ride = freeRide();
        // 16,100 m is two full laps of 8 km and 100 m of the third, so the toast names lap 2, the
        // one just finished.
        ride.distance = 16100;
        ride.lapStart = 1000;
        ride.elapsed = 1000 + sinceLap;
        ride.previousLap = previous;
        const auto toast = lapToast(ride);
        // An empty time in the row stands for no toast at all, so presence is compared before any
        // text.
        QCOMPARE(toast.has_value(), !time.isEmpty());
        if (toast) {
            QCOMPARE(toast->time, time);
            QCOMPARE(toast->title, QStringLiteral("Lap 2 complete"));
        }
        // A ride that has finished no lap has nothing to announce.
        QVERIFY(!lapToast(freeRide()));
    }

};

QTEST_GUILESS_MAIN(TestHudRules)
#include "tst_hudrules.moc"
