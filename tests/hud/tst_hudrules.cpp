#include "hud/CardRules.h"
#include "hud/HudModel.h"
#include "hud/HudTexts.h"
#include "hud/WorkoutGraph.h"
#include "hud/HudFixtures.h"
#include "library/LapGhost.h"
#include "reallife/TrackFixtures.h"
#include "ride/ProfileLine.h"
#include "ui/Palette.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;
using namespace pm::hud;
using namespace hudfixture;

namespace {
using Opt = std::optional<std::int64_t>;
using Plan = QList<std::pair<int, int>>;
const Opt none = std::nullopt;

RideWorld route10k() { return RideWorld::route(trackfixture::flat(2501, 4, QStringLiteral("Ten"))); }
} // namespace

Q_DECLARE_METATYPE(std::optional<std::int64_t>)
Q_DECLARE_METATYPE(pm::Ride)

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
        QTest::newRow("0.55 belongs to Z2") << std::int64_t(110) << std::int64_t(200) << 75.0 << none << none << "110" << "1.5 W/kg" << "Z2" << "–" << "–";
        QTest::newRow("1.5 is Z7") << std::int64_t(300) << std::int64_t(200) << 75.0 << none << Opt(0) << "300" << "4.0 W/kg" << "Z7" << "–" << "0";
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
        QTest::newRow("sample values") << 10.0 << 1500.0 << 12.9 << 3599.9 << int(Ride::Assistance::none)
                                     << QStringList{"SPEED", "36.0", "1.50", "12", "59:59"};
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
        QCOMPARE((QStringList{r.speedLabel, r.speed, r.distance, r.climb, r.time}), texts);
    }

    void progress_data()
    {
        QTest::addColumn<bool>("route");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("distance");
        QTest::addColumn<QString>("text");
        QTest::newRow("azure start") << false << 0.0 << 0.0 << "LAP 1  /  8 KM";
        QTest::newRow("azure second lap") << false << 0.0 << 8000.0 << "LAP 2  /  8 KM";
        QTest::newRow("1500 m before the line") << false << 6500.0 << 0.0 << "LAP 1 IN 1.50 KM";
        QTest::newRow("999.2 m rounds up") << false << 7000.8 << 0.0 << "LAP 1 IN 1000 M";
        QTest::newRow("exactly 1000 m") << false << 7000.0 << 0.0 << "LAP 1 IN 1.00 KM";
        QTest::newRow("1125 m: tie to even") << false << 6875.0 << 0.0 << "LAP 1 IN 1.12 KM";
        QTest::newRow("line crossed") << false << 6500.0 << 1600.0 << "LAP 1  /  8 KM";
        QTest::newRow("route start") << true << 0.0 << 0.0 << "10.00 KM TO GO";
        QTest::newRow("route 9500.5") << true << 0.0 << 9500.5 << "500 M TO GO";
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
        QCOMPARE(profileFraction(midnight, 10000), 0.0);
        QCOMPARE(profileFraction(midnight, 2500), 0.25);
        const RideWorld route = route10k();
        QCOMPARE(profileFraction(route, 12000), 1.0);
        QCOMPARE(profileFraction(route, std::nan("")), 0.0);
        QCOMPARE(profileColor(route), 0x41E6BCu);
        QCOMPARE(profileColor(RideWorld(RideWorld::Kind::ember)), 0xFF5441u);
        // A ride that started part-way marks where it started.
        Ride ride = freeRide();
        ride.routeOffset = 3000;
        QCOMPARE(profilePosition(ride), 3000.0);
    }

    void grade_data()
    {
        QTest::addColumn<double>("grade");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("down");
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
        QTest::newRow("+2.34 behind") << 2.34 << "2.3 s behind" << false;
        QTest::newRow("-0.05 even, mint") << -0.05 << "Even" << true;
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
        QTest::newRow("754.5 rounds up") << 754.5 << "12:35";
        QTest::newRow("754.4 rounds down") << 754.4 << "12:34";
    }
    void ghostLapTimes()
    {
        QFETCH(double, lapTime);
        const auto ghost = LapGhost::validated({{0, 0, 90, 0}, {lapTime, 4000, 90, 0}});
        QVERIFY(ghost);
        QTEST(ghostLapTime(*ghost), "text");
    }

    void shifting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("percent"); // 0: no blocks
        QTest::addColumn<bool>("spinningUp");
        QTest::addColumn<bool>("canShift");
        QTest::addColumn<QString>("intensity");
        QTest::newRow("free ride") << int(Mode::free) << 0 << false << true << "";
        QTest::newRow("free ride spinning up") << int(Mode::free) << 0 << true << false << "";
        QTest::newRow("ERG block") << int(Mode::workout) << 125 << false << true << "INTENSITY  ·  105%";
        QTest::newRow("ERG block spinning up") << int(Mode::workout) << 125 << true << false << "";
        QTest::newRow("ramp block") << int(Mode::ramp) << 125 << false << false << "";
        QTest::newRow("self-paced block") << int(Mode::workout) << 0 << false << true << "";
    }
    void shifting()
    {
        QFETCH(int, mode);
        QFETCH(int, percent);
        QFETCH(bool, spinningUp);
        Ride ride = workoutRide({{300, percent}}, 0, Mode(mode));
        if (Mode(mode) == Mode::free)
            ride.blocks.clear();
        ride.bias = 5;
        QTEST(canShift(spinningUp, ride), "canShift");
        HudModel model;
        model.update(ride, HudSession{.spinningUp = spinningUp});
        QTEST(model.intensity(), "intensity");
        QCOMPARE(model.hasTarget(), percent >= 1);
    }

    void workoutCard_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("blockElapsed");
        QTest::addColumn<QStringList>("texts"); // position, target, remaining, next target, next clock, left
        QTest::newRow("59.9999999 of 60 s") << 0 << 59.9999999 << QStringList{"1/3", "250 W", "00:00", "Self-paced", "01:30", "02:30 left"};
        QTest::newRow("59.5 of 60 s") << 0 << 59.5 << QStringList{"1/3", "250 W", "00:01", "Self-paced", "01:30", "02:31 left"};
        QTest::newRow("overrun") << 0 << 75.0 << QStringList{"1/3", "250 W", "00:00", "Self-paced", "01:30", "02:30 left"};
        QTest::newRow("self-paced block") << 1 << 0.0 << QStringList{"2/3", "", "01:30", "220 W", "01:00", "02:30 left"};
        QTest::newRow("last block") << 2 << 10.0 << QStringList{"3/3", "220 W", "00:50", "", "", "00:50 left"};
    }
    void workoutCard()
    {
        QFETCH(int, index);
        QFETCH(double, blockElapsed);
        QFETCH(QStringList, texts);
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
        Ride before = workoutRide({{60, 100}}, -1);
        QVERIFY(!workoutReadout(before));
    }
    void sprint_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("clock"); // s = started 90, f = finished 100 with last, b = best
        QTest::addColumn<int>("flags");     // 1 drafting, 2 online, 4 beats record
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::newRow("p 99: nothing") << 99.0 << 50.0 << "" << 0 << false << "" << "" << "";
        QTest::newRow("p 100: approach 150 m") << 100.0 << 50.0 << "" << 0 << false << "approach" << "Sprint ahead" << "150 m";
        QTest::newRow("p 249.6: 1 m") << 249.6 << 50.0 << "" << 0 << false << "approach" << "Sprint ahead" << "1 m";
        QTest::newRow("p 600 on 8 km") << 600.0 << 50.0 << "" << 0 << false << "" << "" << "";
        QTest::newRow("racing at 300") << 300.0 << 95.25 << "s" << 0 << false << "racing" << "200 M SPRINT" << "";
        QTest::newRow("result at 108.9") << 700.0 << 108.9 << "fb" << 0 << false << "result" << "Sprint time" << "24.68 s";
        QTest::newRow("result gone at 109") << 700.0 << 109.0 << "fb" << 0 << false << "" << "" << "";
        QTest::newRow("green jersey") << 700.0 << 101.0 << "fb" << 4 << false << "result" << "Green jersey" << "24.68 s";
        QTest::newRow("last without finish") << 700.0 << 101.0 << "l" << 0 << false << "" << "" << "";
        QTest::newRow("drafting") << 700.0 << 200.0 << "fb" << 1 << false << "drafting" << "Drafting" << "−22% drag";
        QTest::newRow("demo best") << 700.0 << 200.0 << "fb" << 4 << false << "record" << "Demo best" << "24.68 s";
        QTest::newRow("sprint PB") << 700.0 << 200.0 << "fb" << 4 << true << "record" << "Sprint PB" << "24.68 s";
        QTest::newRow("online: no record card") << 700.0 << 200.0 << "fb" << 6 << true << "" << "" << "";
    }
    void sprint()
    {
        QFETCH(double, position);
        QFETCH(double, elapsed);
        QFETCH(QString, clock);
        QFETCH(int, flags);
        QFETCH(bool, bluetooth);
        Ride ride = freeRide();
        ride.distance = position;
        ride.elapsed = elapsed;
        ride.source = bluetooth ? RideInput::bluetooth : RideInput::demo;
        if (clock.contains('s'))
            ride.sprint.startedAt = 90;
        if (clock.contains('f'))
            ride.sprint.finishedAt = 100;
        if (clock.contains('f') || clock.contains('l'))
            ride.sprint.last = 24.68;
        if (clock.contains('b'))
            ride.sprint.best = 24.68;
        HudModel model;
        model.update(ride, HudSession{.drafting = bool(flags & 1), .onlineRiding = bool(flags & 2),
                                      .sprintBeatsRecord = bool(flags & 4)});
        QTEST(model.sprintState(), "state");
        QTEST(model.sprintTitle(), "title");
        QTEST(model.sprintValue(), "value");
    }
    void sprintRacing_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("percent");
        QTest::addColumn<QString>("metres");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QString>("hint");
        QTest::newRow("300 free") << 300.0 << 0 << "150 m" << 0.25 << "To the line";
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
        QCOMPARE(r.state, SprintState::racing);
        QTEST(r.metresLeft, "metres");
        QFETCH(double, progress);
        QVERIFY(std::abs(r.progress - progress) < 1e-9);
        QTEST(r.hint, "hint");
        QCOMPARE(r.running, QStringLiteral("12.3 s"));
    }

    void lap_data()
    {
        QTest::addColumn<double>("sinceLap");
        QTest::addColumn<double>("previous");
        QTest::addColumn<QString>("time"); // empty: no toast
        QTest::newRow("6.9 s into the lap") << 6.9 << 600.0 << "10:00";
        QTest::newRow("7.0 s: gone") << 7.0 << 600.0 << "";
        QTest::newRow("3599.6 rounds to an hour") << 1.0 << 3599.6 << "1:00:00";
        QTest::newRow("59.4") << 1.0 << 59.4 << "00:59";
    }
    void lap()
    {
        QFETCH(double, sinceLap);
        QFETCH(double, previous);
        QFETCH(QString, time);
        Ride ride = freeRide();
        ride.distance = 16100;
        ride.lapStart = 1000;
        ride.elapsed = 1000 + sinceLap;
        ride.previousLap = previous;
        const auto toast = lapToast(ride);
        QCOMPARE(toast.has_value(), !time.isEmpty());
        if (toast) {
            QCOMPARE(toast->time, time);
            QCOMPARE(toast->title, QStringLiteral("Lap 2 complete"));
        }
        QVERIFY(!lapToast(freeRide()));
    }

    // ---- Workout graph -------------------------------------------------------------------

    void scales()
    {
        QCOMPARE(WorkoutGraph::rawValue(WorkoutGraph::Scale::five), QStringLiteral("5m"));
        QCOMPARE(WorkoutGraph::scaleFromRawValue("All"), WorkoutGraph::Scale::all);
        QVERIFY(!WorkoutGraph::scaleFromRawValue("all"));
        QVERIFY(!WorkoutGraph::scaleFromRawValue("10m"));
    }

    void window_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("blockElapsed");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("scale");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<int>("planSegments");
        QTest::addColumn<double>("completion");
        const auto forty = intervals(20); // 40 minutes
        QTest::newRow("1m, 40 min, 90 s in") << forty << 0 << 90.0 << 90.0 << "1m" << 30.0 << 90.0 << 0 << 90.0 / 2400;
        QTest::newRow("1m, 40 min, 45 s in") << forty << 0 << 45.0 << 45.0 << "1m" << 0.0 << 60.0 << 1 << 45.0 / 2400;
        QTest::newRow("1m, plan of 50 s") << Plan{{20, 100}, {30, 50}} << 0 << 0.0 << 0.0 << "1m" << 0.0 << 50.0 << 2 << 0.0;
        QTest::newRow("5m, 40 min, 200 s in") << forty << 1 << 80.0 << 200.0 << "5m" << 0.0 << 300.0 << 2 << 200.0 / 2400;
        QTest::newRow("5m, 40 min, 1000 s in") << forty << 8 << 40.0 << 1000.0 << "5m" << 700.0 << 1000.0 << 0 << 1000.0 / 2400;
        QTest::newRow("All, 40 min, 1000 s in") << forty << 8 << 40.0 << 1000.0 << "All" << 0.0 << 2400.0 << 12 << 1000.0 / 2400;
        QTest::newRow("All after the last block") << forty << 20 << 0.0 << 2400.0 << "All" << 0.0 << 2400.0 << 0 << 1.0;
        QTest::newRow("All, total below 1 s") << Plan{} << 0 << 0.0 << 0.5 << "All" << 0.0 << 1.0 << 0 << 0.5;
    }
    void window()
    {
        QFETCH(Plan, plan);
        QFETCH(int, index);
        QFETCH(double, blockElapsed);
        QFETCH(double, elapsed);
        QFETCH(QString, scale);
        Ride ride = workoutRide(plan, index);
        ride.blockElapsed = blockElapsed;
        ride.elapsed = elapsed;
        const auto t = WorkoutGraph::timeline(ride, *WorkoutGraph::scaleFromRawValue(scale), 400);
        QTEST(t.start, "start");
        QTEST(t.end, "end");
        QTEST(int(t.blocks.size()), "planSegments");
        QFETCH(double, completion);
        QVERIFY2(std::abs(t.completion - completion) < 1e-12, qPrintable(QString::number(t.completion)));
        QCOMPARE(t.now, elapsed);
        // The plan starts now and never runs past the window.
        if (!t.blocks.empty()) {
            QCOMPARE(t.blocks.front().from, elapsed);
            QVERIFY(t.blocks.back().to <= t.end);
        }
        QVERIFY(t.end - t.start >= 1);
    }

    void ceiling_data()
    {
        QTest::addColumn<std::int64_t>("ftp");
        QTest::addColumn<std::int64_t>("watts");
        QTest::addColumn<std::int64_t>("ceiling");
        QTest::addColumn<bool>("ftpLine");
        QTest::newRow("FTP 40, all below 50") << std::int64_t(40) << std::int64_t(45) << std::int64_t(50) << false;
        QTest::newRow("FTP 200") << std::int64_t(200) << std::int64_t(150) << std::int64_t(200) << false;
        QTest::newRow("peak 201") << std::int64_t(200) << std::int64_t(201) << std::int64_t(250) << true;
        QTest::newRow("FTP 236 under 250: no line") << std::int64_t(236) << std::int64_t(240) << std::int64_t(250) << false;
        QTest::newRow("FTP 234 under 250: line") << std::int64_t(234) << std::int64_t(240) << std::int64_t(250) << true;
    }
    void ceiling()
    {
        QFETCH(std::int64_t, ftp);
        QFETCH(std::int64_t, watts);
        Ride ride = freeRide();
        ride.rider.ftp = ftp;
        ride.watts = watts;
        const auto t = WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 100);
        QTEST(t.ceiling, "ceiling");
        QTEST(t.ftp < t.ceiling - 15, "ftpLine");
        // No points yet: the trace is the present alone.
        QCOMPARE(t.trace.size(), std::size_t(1));
        QCOMPARE(t.trace.front(), (WorkoutGraph::TracePoint{0, watts}));
    }

    void recordedTargets()
    {
        Ride ride = workoutRide({{10, 100}});
        record(ride, 1, 190, 200);
        record(ride, 1, 195, 200);
        record(ride, 1, 260, 250);
        record(ride, 2, 120, std::nullopt);
        ride.index = 1; // past the plan
        ride.elapsed = 5.5;
        const auto t = WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 100);
        QCOMPARE(t.blocks.size(), std::size_t(3));
        QCOMPARE(t.blocks[0], (WorkoutGraph::Target{0, 2, 200}));
        QCOMPARE(t.blocks[1], (WorkoutGraph::Target{2, 3, 250}));
        QCOMPARE(t.blocks[2], (WorkoutGraph::Target{3, 5.5, std::nullopt}));
        // The open one is labelled only when wider than 45 points.
        const auto narrow = WorkoutGraph::bars(t, 142, 64);
        QVERIFY(narrow[2].open && !narrow[2].openLabel);
        const auto wide = WorkoutGraph::bars(t, 642, 64);
        QVERIFY(wide[2].openLabel);
        QCOMPARE(wide[2].opacity, 0.14);
        QCOMPARE(wide[0].opacity, 0.36); // ended before now
        QCOMPARE(wide[0].color, ui::Palette::zoneColor(1.0));
    }

    void buckets()
    {
        Ride ride = freeRide();
        // 600 seconds alternating 100 and 300 W, with a peak of 500 W at second 5 of the first bucket.
        for (int i = 0; i < 600; ++i)
            record(ride, 1, i % 2 ? 300 : 100, std::nullopt);
        ride.points[4].watts = 500;
        ride.elapsed = 600;
        ride.watts = 150;
        const auto t = WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 100);
        QCOMPARE(t.trace.size(), std::size_t(201)); // two per bucket of 6, then the present
        QCOMPARE(t.trace[0], (WorkoutGraph::TracePoint{1, 100}));
        QCOMPARE(t.trace[1], (WorkoutGraph::TracePoint{5, 500}));
        QCOMPARE(t.trace[2], (WorkoutGraph::TracePoint{7, 100}));
        QCOMPARE(t.trace[3], (WorkoutGraph::TracePoint{8, 300}));
        QCOMPARE(t.ceiling, std::int64_t(500));
        // A flat bucket gives one point.
        Ride flat = freeRide();
        record(flat, 12, 200, std::nullopt);
        flat.elapsed = 12;
        QCOMPARE(WorkoutGraph::timeline(flat, WorkoutGraph::Scale::all, 2).trace.size(), std::size_t(3));
    }

    void barWidths_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("width");
        QTest::newRow("2 wide stays 2") << 2.0 << 2.0;
        QTest::newRow("10 wide draws 8.5") << 10.0 << 8.5;
        QTest::newRow("a sliver is 0.7") << 0.1 << 0.7;
    }
    void barWidths()
    {
        QFETCH(double, seconds);
        WorkoutGraph::Timeline t;
        t.start = 0;
        t.end = 100;
        t.ftp = 200;
        t.ceiling = 250;
        t.blocks = {{0, seconds, 200}};
        // A plot 100 wide: one point per second.
        const auto bars = WorkoutGraph::bars(t, 142, 64);
        QTEST(bars[0].rect.width(), "width");
        QCOMPARE(bars[0].rect.left(), 37.0);
        QCOMPARE(bars[0].rect.bottom(), 58.0);
        QCOMPARE(bars[0].rect.top(), 58 - 52 * 200 / 250.0);
    }

    void overrunningBlock()
    {
        // The current block has run 20 s over: its segment ends now, and the next starts now.
        Ride ride = workoutRide({{60, 100}, {60, 120}});
        ride.blockElapsed = 80;
        ride.elapsed = 80;
        const auto t = WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 100);
        QCOMPARE(t.blocks.size(), std::size_t(2));
        QCOMPARE(t.blocks[0].to, 80.0);
        QCOMPARE(t.blocks[1].from, 80.0);
        QCOMPARE(t.blocks[1].to, 120.0); // the window ends with the planned total
    }

    void canvasScale()
    {
        QCOMPARE(HudModel::canvasScale(1170, 715), 1.0);
        QCOMPARE(HudModel::canvasScale(585, 715), 0.5);
        QCOMPARE(HudModel::canvasScale(3000, 2000), 1.3);
    }
};

QTEST_GUILESS_MAIN(TestHudRules)
#include "tst_hudrules.moc"
