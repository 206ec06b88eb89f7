// What the HUD model makes of the card rules (the intensity line, the sprint card) and the
// workout graph's timeline and bars.
#include "hud/CardRules.h"
#include "hud/HudFixtures.h"
#include "hud/HudModel.h"
#include "hud/WorkoutGraph.h"
#include "support/ModelTesters.h"
#include "support/RowSignals.h"
#include "ui/Palette.h"

#include <QTest>

using namespace pm;
using namespace pm::hud;
using namespace hudfixture;

namespace {
using Plan = QList<std::pair<int, int>>;
} // namespace

// A slot named x_data fills a table and Qt Test runs slot x once for each of its rows. QFETCH and
// QTEST find a column by its name in quotes, so renaming a column means changing both slots. A
// cell must also have exactly its column's type, which is why the rows spell out std::int64_t and
// int.
class TestHudModel : public QObject
{
    Q_OBJECT

private slots:
    void shifting_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("percent"); // 0: no blocks
        QTest::addColumn<bool>("spinningUp");
        QTest::addColumn<bool>("canShift");
        QTest::addColumn<QString>("intensity");
        QTest::newRow("free ride") << int(Mode::free) << 0 << false << true << "";
        QTest::newRow("free ride spinning up") << int(Mode::free) << 0 << true << false << "";
        // The figure is 100 plus the ride's bias of 5, set in shifting(); the block's own 125
        // percent does not enter it.
        QTest::newRow("ERG block") << int(Mode::workout) << 125 << false << true << "INTENSITY  ·  105%";
        QTest::newRow("ERG block spinning up") << int(Mode::workout) << 125 << true << false << "";
        // A ramp block refuses shifting even when nothing is spinning up, and so shows no
        // intensity line either.
        QTest::newRow("ramp block") << int(Mode::ramp) << 125 << false << false << "";
        // A block of 0 percent has no target to scale: shifting stays possible but the line is
        // empty, as on a free ride.
        QTest::newRow("self-paced block") << int(Mode::workout) << 0 << false << true << "";
    }
    void shifting()
    {
        QFETCH(int, mode);
        QFETCH(int, percent);
        QFETCH(bool, spinningUp);
        Ride ride = workoutRide({{300, percent}}, 0, Mode(mode));
        // workoutRide() has put one block in whatever the mode, so a free ride has to lose it
        // again.
        if (Mode(mode) == Mode::free)
            ride.blocks.clear();
        ride.bias = 5;
        QTEST(canShift(spinningUp, ride), "canShift");
        HudModel model;
        model.update(ride, HudSession{.spinningUp = spinningUp});
        QTEST(model.intensity(), "intensity");
        // The target depends on the block's percent alone: it is there for the ramp block and
        // during spin-up, where the intensity line is empty.
        QCOMPARE(model.hasTarget(), percent >= 1);
    }

    void sprint_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<double>("elapsed");
        QTest::addColumn<QString>("clock"); // s = started 90, f = finished 100 with last, b = best
        QTest::addColumn<int>("flags");     // 1 drafting, 2 online, 4 beats record
        QTest::addColumn<bool>("bluetooth");
        QTest::addColumn<SprintState>("state");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("value");
        QTest::newRow("p 99: nothing") << 99.0 << 50.0 << "" << 0 << false << SprintState::Empty << "" << "";
        // The sprint starts at 250 m, so at 100 m there are 250 − 100 = 150 m to go. One metre
        // earlier the card is still empty.
        QTest::newRow("p 100: approach 150 m") << 100.0 << 50.0 << "" << 0 << false << SprintState::Approach << "Sprint ahead" << "150 m";
        // 0.4 m are left and read as 1 m, so the card does not announce 0 m before the start.
        QTest::newRow("p 249.6: 1 m") << 249.6 << 50.0 << "" << 0 << false << SprintState::Approach << "Sprint ahead" << "1 m";
        QTest::newRow("p 600 on 8 km") << 600.0 << 50.0 << "" << 0 << false << SprintState::Empty << "" << "";
        QTest::newRow("racing at 300") << 300.0 << 95.25 << "s" << 0 << false << SprintState::Racing << "200 M SPRINT" << "";
        // The result stays for less than 9 s after the finish at 100 s: 8.9 s after it is shown,
        // and exactly 9 s after it is gone.
        QTest::newRow("result at 108.9") << 700.0 << 108.9 << "fb" << 0 << false << SprintState::Result << "Sprint time" << "24.68 s";
        QTest::newRow("result gone at 109") << 700.0 << 109.0 << "fb" << 0 << false << SprintState::Empty << "" << "";
        // A time that beats the record changes the title while the result is up. Once the 9 s are
        // over, the same flag gives the Record card of the rows below.
        QTest::newRow("green jersey") << 700.0 << 101.0 << "fb" << 4 << false << SprintState::Result << "Green jersey" << "24.68 s";
        // A last time without a finish time has no moment to count the 9 s from, so no result is
        // shown.
        QTest::newRow("last without finish") << 700.0 << 101.0 << "l" << 0 << false << SprintState::Empty << "" << "";
        QTest::newRow("drafting") << 700.0 << 200.0 << "fb" << 1 << false << SprintState::Drafting << "Drafting" << "−22% drag";
        QTest::newRow("demo best") << 700.0 << 200.0 << "fb" << 4 << false << SprintState::Record << "Demo best" << "24.68 s";
        // The ride's input picks the title: Bluetooth gives a sprint PB, the demo rider a demo
        // best.
        QTest::newRow("sprint PB") << 700.0 << 200.0 << "fb" << 4 << true << SprintState::Record << "Sprint PB" << "24.68 s";
        // Flags 6 are 2 + 4: the time beats the record, but riding online suppresses the card.
        QTest::newRow("online: no record card") << 700.0 << 200.0 << "fb" << 6 << true << SprintState::Empty << "" << "";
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
        // "l" sets the time alone, while "f" sets both the time and the moment of the finish.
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
    // ---- Workout graph -------------------------------------------------------------------

    void scales()
    {
        QCOMPARE(WorkoutGraph::rawValue(WorkoutGraph::Scale::five), QStringLiteral("5m"));
        QCOMPARE(WorkoutGraph::scaleFromRawValue("All"), WorkoutGraph::Scale::all);
        // The names are matched with their case, and an unknown one gives an empty optional.
        // window() dereferences the result, so its rows must use known names.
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
        // Past the first minute the window ends now, at 90 − 60 = 30 to 90, which leaves no room
        // for planned blocks.
        QTest::newRow("1m, 40 min, 90 s in") << forty << 0 << 90.0 << 90.0 << "1m" << 30.0 << 90.0 << 0 << 90.0 / 2400;
        // Early in the ride the window is pinned to 0 and runs ahead of now, so the 15 s from 45
        // to 60 show the rest of block one.
        QTest::newRow("1m, 40 min, 45 s in") << forty << 0 << 45.0 << 45.0 << "1m" << 0.0 << 60.0 << 1 << 45.0 / 2400;
        // The plan is shorter than the scale, so the window ends with it at 50 s instead of 60.
        QTest::newRow("1m, plan of 50 s") << Plan{{20, 100}, {30, 50}} << 0 << 0.0 << 0.0 << "1m" << 0.0 << 50.0 << 2 << 0.0;
        // Block two has 120 − 80 = 40 s left and fills 200 to 240; block three is cut at 300. That
        // makes two segments.
        QTest::newRow("5m, 40 min, 200 s in") << forty << 1 << 80.0 << 200.0 << "5m" << 0.0 << 300.0 << 2 << 200.0 / 2400;
        QTest::newRow("5m, 40 min, 1000 s in") << forty << 8 << 40.0 << 1000.0 << "5m" << 700.0 << 1000.0 << 0 << 1000.0 / 2400;
        // Blocks 0 to 7 take 960 s, so 40 s into block 8 is second 1000. Blocks 8 to 19 are still
        // to be drawn, which makes 12.
        QTest::newRow("All, 40 min, 1000 s in") << forty << 8 << 40.0 << 1000.0 << "All" << 0.0 << 2400.0 << 12 << 1000.0 / 2400;
        QTest::newRow("All after the last block") << forty << 20 << 0.0 << 2400.0 << "All" << 0.0 << 2400.0 << 0 << 1.0;
        // With no plan and half a second ridden the window is still held at 1 s, and completion is
        // 0.5 of that second.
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
        // The ride has no recorded points, so the list holds planned segments alone; recorded
        // targets would be counted in it too.
        QTEST(int(t.blocks.size()), "planSegments");
        QFETCH(double, completion);
        // An absolute tolerance, because some rows expect 0, where QCOMPARE's relative tolerance
        // for doubles shrinks to nothing.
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
        // The expected ceilings are multiples of 50 that cover both FTP and the current watts. A
        // peak of exactly 200 stays at 200, and 201 moves up to 250.
        QTest::newRow("FTP 40, all below 50") << std::int64_t(40) << std::int64_t(45) << std::int64_t(50) << false;
        QTest::newRow("FTP 200") << std::int64_t(200) << std::int64_t(150) << std::int64_t(200) << false;
        QTest::newRow("peak 201") << std::int64_t(200) << std::int64_t(201) << std::int64_t(250) << true;
        // The line needs FTP to be more than 15 W below the ceiling. Under 250 the limit is 235,
        // so 236 has no line and 234 has one.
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
        // Without this the unfinished plan would add its own segment after the recorded ones.
        ride.index = 1; // past the plan
        ride.elapsed = 5.5;
        const auto t = WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 100);
        QCOMPARE(t.blocks.size(), std::size_t(3));
        // The point of second n covers n − 1 to n, and neighbours with the same target are joined:
        // seconds 1 and 2 become 0 to 2.
        QCOMPARE(t.blocks[0], (WorkoutGraph::Target{0, 2, 200}));
        QCOMPARE(t.blocks[1], (WorkoutGraph::Target{2, 3, 250}));
        // The last recorded stretch is drawn on to now, 5.5, and not just to its last whole
        // second.
        QCOMPARE(t.blocks[2], (WorkoutGraph::Target{3, 5.5, std::nullopt}));
        // The open one is labelled only when wider than 45 points.
        const auto narrow = WorkoutGraph::bars(t, 142, 64);
        // The open stretch is 2.5 s of a 10 s window. That is about 25 points on a plot 100 wide
        // and about 150 on one 600 wide.
        QVERIFY(narrow[2].open && !narrow[2].openLabel);
        const auto wide = WorkoutGraph::bars(t, 642, 64);
        QVERIFY(wide[2].openLabel);
        QCOMPARE(wide[2].opacity, 0.14);
        QCOMPARE(wide[0].opacity, 0.36); // ended before now
        // The colour follows the target's share of FTP, here 200 W of 200.
        QCOMPARE(wide[0].color, ui::Palette::zoneColor(1.0));
    }

    void buckets()
    {
        Ride ride = freeRide();
        // 600 seconds alternating 100 and 300 W, with a peak of 500 W at second 5 of the first bucket.
        for (int i = 0; i < 600; ++i)
            record(ride, 1, i % 2 ? 300 : 100, std::nullopt);
        // Index 4 is second 5, as record() numbers the points from 1.
        ride.points[4].watts = 500;
        ride.elapsed = 600;
        ride.watts = 150;
        const auto t = WorkoutGraph::timeline(ride, WorkoutGraph::Scale::all, 100);
        QCOMPARE(t.trace.size(), std::size_t(201)); // two per bucket of 6, then the present
        // Seconds 1 to 6 hold 100, 300, 100, 300, 500 and 300 W. The bucket gives its lowest and
        // its highest point in order of time, and the first of equal values wins.
        QCOMPARE(t.trace[0], (WorkoutGraph::TracePoint{1, 100}));
        QCOMPARE(t.trace[1], (WorkoutGraph::TracePoint{5, 500}));
        QCOMPARE(t.trace[2], (WorkoutGraph::TracePoint{7, 100}));
        QCOMPARE(t.trace[3], (WorkoutGraph::TracePoint{8, 300}));
        // The recorded peak counts as well as the present 150 W.
        QCOMPARE(t.ceiling, std::int64_t(500));
        // A flat bucket gives one point.
        Ride flat = freeRide();
        record(flat, 12, 200, std::nullopt);
        flat.elapsed = 12;
        // Twelve seconds in two buckets of 6 give one point each, plus the present.
        QCOMPARE(WorkoutGraph::timeline(flat, WorkoutGraph::Scale::all, 2).trace.size(), std::size_t(3));
    }

    void barWidths_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("width");
        // The gap of 1.5 is taken from the bar of 10 but not from the one of 2, and a bar is never
        // thinner than 0.7.
        QTest::newRow("2 wide stays 2") << 2.0 << 2.0;
        QTest::newRow("10 wide draws 8.5") << 10.0 << 8.5;
        QTest::newRow("a sliver is 0.7") << 0.1 << 0.7;
    }
    void barWidths()
    {
        QFETCH(double, seconds);
        // The timeline is filled in by hand, so the geometry is checked apart from the code that
        // builds timelines.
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
        // The plot is 52 high and stands on 58. A target of 200 W under a ceiling of 250 takes 0.8
        // of it, 41.6, so the top is at 16.4.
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
        // The time left counts as 0 and not as −20 s, otherwise the segment would end in the past.
        QCOMPARE(t.blocks[0].to, 80.0);
        QCOMPARE(t.blocks[1].from, 80.0);
        // Sixty seconds from 80 would reach 140, so this block is cut at the window's end.
        QCOMPARE(t.blocks[1].to, 120.0); // the window ends with the planned total
    }

    void canvasScale()
    {
        QCOMPARE(HudModel::canvasScale(1170, 715), 1.0);
        // The smaller ratio wins: 585 / 1170 is 0.5 although the height fits in full.
        QCOMPARE(HudModel::canvasScale(585, 715), 0.5);
        // Both ratios are above 2.5 here, so this is the upper limit.
        QCOMPARE(HudModel::canvasScale(3000, 2000), 1.3);
    }

    // The name tags through a ride online: riders come near, move, are renamed, leave and come
    // back. A rider who stays keeps its row; the rows always hold the tags the session gave.
    void riderTags()
    {
        HudModel model;
        test::ModelTesters models;
        models.watch(&model, "riderTags");
        RiderTags &rows = *model.riderTags();
        test::RowSignals seen(rows);
        const auto tag = [](const char *id, const char *name, double x) {
            return RiderTag{QString::fromLatin1(id), QString::fromLatin1(name), 0xBF5AF2, QPointF(x, 120)};
        };
        // The session carries the complete list each time; the model works out for itself what
        // came, moved or went.
        const auto show = [&](const QList<RiderTag> &tags) {
            model.update(Ride{}, HudSession{.onlineRiding = true, .tags = tags});
        };
        show({tag("a", "Ana", 100), tag("b", "Ben", 300)});
        QCOMPARE(seen.take(), (QStringList{"insert 0", "insert 1"}));
        show({tag("a", "Ana", 110), tag("b", "Ben", 300)});
        QCOMPARE(seen.take(), QStringList{"change 0 "});
        show({tag("c", "Cai", 500), tag("a", "Ana", 120)});
        // The session now names Cai first, yet Ana keeps row 0. Ben's row goes before Cai's is
        // inserted, so both signals carry index 1.
        QCOMPARE(seen.take(), (QStringList{"remove 1", "insert 1", "change 0 "}));
        show({tag("c", "Cai", 500), tag("a", "Ana B.", 120)});
        QCOMPARE(seen.take(), QStringList{"change 0 "});
        show({tag("c", "Cai", 500), tag("a", "Ana B.", 120)});
        // The same list again must send nothing, so that delegates bound to the rows are not
        // updated for no reason.
        QCOMPARE(seen.take(), QStringList{});
        QCOMPARE(rows.tags(), (QList<RiderTag>{tag("a", "Ana B.", 120), tag("c", "Cai", 500)}));
        QCOMPARE(seen.column("name"), (QVariantList{"Ana B.", "Cai"}));
        QCOMPARE(seen.column("tagX"), (QVariantList{120.0, 500.0}));
        show({});
        // Rows go from the back, so the index of a row still to be removed stays valid.
        QCOMPARE(seen.take(), (QStringList{"remove 1", "remove 0"}));
        show({tag("b", "Ben", 300)});
        QCOMPARE(seen.take(), QStringList{"insert 0"});
    }
};

QTEST_GUILESS_MAIN(TestHudModel)
#include "tst_hudmodel.moc"
