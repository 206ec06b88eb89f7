/*
 * Feeds hand-built rides, item sets and small records to the HUD's rule functions and compares
 * what they return; no window is opened. A test with a table reads its columns by name and type
 * from the function ending in _data, so the two have to change together. Rides start as
 * hudfixture::freeRide() or workoutRide(), whose list holds the seconds and the percentage of FTP
 * of the blocks and whose second argument is the index of the current block. The test then sets
 * the fields its rule depends on. The class has no fields, so the tests can run alone and in any
 * order.
 */
#include "desktop/DesktopPreferences.h"
#include "desktop/DesktopRules.h"
#include "desktop/DesktopTexts.h"
#include "hud/HudFixtures.h"
#include "ride/Ride.h"

#include <QTest>

using namespace pm;
using namespace pm::desktop;

namespace {

// A recorded second of a ride. Left-out heart and cadence stay empty, meaning no reading, which is
// not the same as 0: the averages below skip a heart rate of 0 but count a cadence of 0.
RidePoint point(std::int64_t second, std::int64_t watts, std::optional<std::int64_t> heart = std::nullopt,
                std::optional<std::int64_t> cadence = std::nullopt)
{
    RidePoint p;
    p.second = second;
    p.watts = watts;
    p.heart = heart;
    p.cadence = cadence;
    return p;
}

} // namespace

// The HUD's item presets and the rules of its tiles, traces, workout panel, layout and status row.
class TestDesktopRules : public QObject
{
    Q_OBJECT

private slots:
    // The default sets of the three presets: Minimal the four first numbers, Medium the eight
    // main numbers with the interval timer, two traces and the trainer's hints, Full every item
    // but the route and the interval timer.
    void presetDefaults()
    {
        using I = DesktopItem;
        // Medium is built on top of this set, 4 + 8 = 12 items, while Full starts from allItems()
        // and takes two away. A new item is therefore expected in Full without a change here.
        const ItemSet minimal{I::power, I::heart, I::cadence, I::drive};
        QCOMPARE(defaultItems(DesktopPreset::minimal), minimal);
        const ItemSet medium = minimal + ItemSet{I::elapsed, I::distance, I::speed, I::grade,
                                                 I::interval, I::powerGraph, I::heartGraph, I::coach};
        QCOMPARE(defaultItems(DesktopPreset::medium), medium);
        ItemSet full(allItems().begin(), allItems().end());
        full -= ItemSet{I::terrain, I::interval};
        QCOMPARE(defaultItems(DesktopPreset::full), full);
    }

    // One row for a tile and a ride. The setup number picks the case in tiles() that changes the
    // base ride; 0 leaves it as it is. Items travel as int and are cast back in the test.
    void tiles_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("setup");
        using I = DesktopItem;
        QTest::newRow("power") << int(I::power) << "Power" << "187" << "W" << 0;
        // The same setup gives both sensors a 0. For the heart it means no reading and shows a
        // dash, while for the cadence it is a real value: the rider is not pedalling.
        QTest::newRow("heart 0 missing") << int(I::heart) << "Heart" << "\u2013" << "bpm" << 1;
        QTest::newRow("cadence 0 counts") << int(I::cadence) << "Cadence" << "0" << "rpm" << 1;
        QTest::newRow("gear on free ride") << int(I::drive) << "Gear" << "12" << "" << 0;
        // 100 % of an FTP of 250 W with a bias of 5 is 250 × 1.05 = 262.5 W, shown as 263. In a
        // workout the tile changes its name from Gear to Target.
        QTest::newRow("target with bias") << int(I::drive) << "Target" << "263" << "W" << 2;
        // 3725.4 s are 1 h, 2 min and 5.4 s; the fraction is not shown.
        QTest::newRow("time over an hour") << int(I::elapsed) << "Time" << "1:02:05" << "" << 0;
        QTest::newRow("distance") << int(I::distance) << "Distance" << "12.3" << "km" << 0;
        // The ride's speed is in metres per second: 10 × 3.6 = 36.0 km/h.
        QTest::newRow("speed") << int(I::speed) << "Speed" << "36.0" << "km/h" << 0;
        QTest::newRow("group speed") << int(I::speed) << "Group speed" << "36.0" << "km/h" << 3;
        // 110 W / 200 W is exactly 0.55, which already belongs to zone 2.
        QTest::newRow("zone 2 at 0.55 FTP") << int(I::zone) << "Zone" << "Z2" << "" << 4;
        // 300 W / 200 W = 1.5. tiles() checks the tint for this row as well.
        QTest::newRow("zone 7") << int(I::zone) << "Zone" << "Z7" << "" << 5;
        // 187 W divided by the rider's weight, which comes from the fixture and is not set in
        // tiles().
        QTest::newRow("ratio") << int(I::ratio) << "W / kg" << "2.49" << "" << 0;
        // Cut off, not rounded: 41.9 m climbed shows 41. The work tile does the same, with 12999 J
        // as 12 kJ and not 13.
        QTest::newRow("climb whole") << int(I::climb) << "Climb" << "41" << "m" << 0;
        QTest::newRow("work whole kJ") << int(I::work) << "Work" << "12" << "kJ" << 0;
        // 3725.4 − 3660 = 65.4 s since the lap began, shown as 01:05. The next row has the same
        // time and distance, but its route offset turns the name into Lead-in.
        QTest::newRow("lap 1 from the line") << int(I::lap) << "Lap 1" << "01:05" << "" << 9;
        QTest::newRow("lead-in from an offset") << int(I::lap) << "Lead-in" << "01:05" << "" << 6;
        // The second block lasts 90 s and 30 s of it are done, so 60 s are left. In the next row
        // the index lies behind the single block, which gives 00:00 and not a negative time.
        QTest::newRow("time left in last block") << int(I::remaining) << "Time left" << "01:00" << "" << 7;
        QTest::newRow("time left past the end") << int(I::remaining) << "Time left" << "00:00" << "" << 8;
        // An item of the graph group has no number of its own and gets the dash.
        QTest::newRow("not a number item") << int(I::coach) << "" << "\u2013" << "" << 0;
    }
    void tiles()
    {
        QFETCH(int, item);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QString, unit);
        QFETCH(int, setup);
        Ride ride = hudfixture::freeRide();
        ride.watts = 187;
        ride.elapsed = 3725.4;
        ride.lapStart = 3660;
        ride.distance = 12345;
        ride.speed = 10;
        ride.ascent = 41.9;
        ride.joules = 12999;
        // Cases 2, 7 and 8 replace the whole ride, so the values set above are gone in them. The
        // others change one or two fields and keep the rest.
        switch (setup) {
        case 1: ride.heart = 0; ride.rpm = 0; break;
        case 2: ride = hudfixture::workoutRide({{300, 100}}); ride.rider.ftp = 250; ride.bias = 5; break;
        case 3: ride.assistance = Ride::Assistance::band; break;
        case 4: ride.rider.ftp = 200; ride.watts = 110; break;
        case 5: ride.rider.ftp = 200; ride.watts = 300; break;
        case 6: ride.routeOffset = 500; ride.distance = 100; break;
        case 9: ride.distance = 100; break;
        case 7: ride = hudfixture::workoutRide({{300, 100}, {90, 50}}, 1); ride.blockElapsed = 30; break;
        case 8: ride = hudfixture::workoutRide({{300, 100}}, 1); break;
        default: break;
        }
        const DesktopMetric m = makeMetric(DesktopItem(item), ride);
        QCOMPARE(m.name, name);
        QCOMPARE(m.value, value);
        QCOMPARE(m.unit, unit);
        if (setup == 5)
            QCOMPARE(m.tint, pm::ui::Tone::zone7);
    }

    // The fixture's grade is not repeated here, just its form: a sign in front, plus included, and
    // a point as the decimal separator whatever the system's language uses.
    void gradeUsesCFormat()
    {
        Ride ride = hudfixture::freeRide();
        const DesktopMetric m = makeMetric(DesktopItem::grade, ride);
        QVERIFY(m.value.startsWith('+') || m.value.startsWith('-'));
        QVERIFY(m.value.contains('.'));
        QCOMPARE(m.unit, QString("%"));
    }

    // The extra numbers of a set, in their group's order, "Time left" only while the ride has a
    // current block.
    void numberLists_data()
    {
        QTest::addColumn<ItemSet>("active");
        QTest::addColumn<bool>("workout");
        QTest::addColumn<QList<DesktopItem>>("extras");
        using I = DesktopItem;
        // This list is changed between the rows. The first row has already copied it with "Time
        // left" in it, so the removal below affects the free ride alone.
        QList<DesktopItem> allExtras = groupItems(ItemGroup::extraNumber);
        const ItemSet full = defaultItems(DesktopPreset::full);
        QTest::newRow("full, workout") << full << true << allExtras;
        allExtras.removeOne(I::remaining);
        QTest::newRow("full, free ride") << full << false << allExtras;
        // Deliberately out of order and mixed: power is a main number and coach belongs to the
        // graphs, so both drop out, and the rest must come back as zone, lap, remaining.
        const ItemSet some{I::remaining, I::lap, I::power, I::zone, I::coach};
        QTest::newRow("some, workout") << some << true << QList<DesktopItem>{I::zone, I::lap, I::remaining};
        QTest::newRow("some, free ride") << some << false << QList<DesktopItem>{I::zone, I::lap};
        QTest::newRow("main numbers only") << defaultItems(DesktopPreset::minimal) << true << QList<DesktopItem>{};
    }
    void numberLists()
    {
        QFETCH(ItemSet, active);
        QFETCH(bool, workout);
        QFETCH(QList<DesktopItem>, extras);
        // A single block is enough to give the workout ride a current block; the free ride has
        // none.
        const Ride ride = workout ? hudfixture::workoutRide({{60, 100}}) : hudfixture::freeRide();
        QCOMPARE(extraNumbers(active, ride), extras);
    }

    // Two widths are possible here: 398 for the main numbers alone and 820 as soon as something
    // else is really drawn. "Time left" and the workout graph draw nothing on a free ride, so
    // there they leave the HUD narrow although they are in the set.
    void designWidthRule_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<bool>("workout");
        QTest::addColumn<double>("width");
        QTest::newRow("nothing") << QStringList{} << false << 398.0;
        QTest::newRow("primary only") << QStringList{"Power", "Speed"} << false << 398.0;
        QTest::newRow("route alone") << QStringList{"Route profile / map"} << false << 820.0;
        QTest::newRow("mission alone") << QStringList{"Tracked mission"} << false << 820.0;
        QTest::newRow("time left on a free ride") << QStringList{"Time left"} << false << 398.0;
        QTest::newRow("time left in a workout") << QStringList{"Time left"} << true << 820.0;
        QTest::newRow("workout graph on a free ride") << QStringList{"Workout graph"} << false << 398.0;
        QTest::newRow("workout graph in a workout") << QStringList{"Workout graph"} << true << 820.0;
        QTest::newRow("an extra number") << QStringList{"Peak power"} << false << 820.0;
    }
    void designWidthRule()
    {
        QFETCH(QStringList, items);
        QFETCH(bool, workout);
        QFETCH(double, width);
        ItemSet set;
        // The rows name their items by the names used in the settings file. They must match
        // exactly, as the optional is read without a check.
        for (const QString &t : items)
            set.insert(*itemFromRaw(t));
        const Ride ride = workout ? hudfixture::workoutRide({{60, 100}}) : hudfixture::freeRide();
        QCOMPARE(designWidth(set, ride), width);
    }

    // The expected scale is the smallest of the preferred one, (width − 36) / design width and
    // (height − 36) / 535. For 1440 × 875 and 820 that is min(1.6, 1404 / 820, 839 / 535), about
    // 1.57, so the height decides. For 700 × 500 the width does, 664 / 820 against 464 / 535, but
    // a design of 398 leaves the decision to the height.
    void scaleRule_data()
    {
        QTest::addColumn<double>("preferred");
        QTest::addColumn<double>("width");
        QTest::addColumn<QSizeF>("offered");
        QTest::addColumn<double>("scale");
        QTest::newRow("fits") << 1.0 << 820.0 << QSizeF(1440, 875) << 1.0;
        QTest::newRow("height bounds 1.6") << 1.6 << 820.0 << QSizeF(1440, 875) << 839.0 / 535;
        QTest::newRow("width bounds") << 1.0 << 820.0 << QSizeF(700, 500) << 664.0 / 820;
        QTest::newRow("narrow design") << 1.0 << 398.0 << QSizeF(700, 500) << 464.0 / 535;
        // 20 − 36 would be negative. The usable width stops at 1, so the scale stays above zero.
        QTest::newRow("tiny area") << 1.0 << 398.0 << QSizeF(20, 875) << 1.0 / 398;
    }
    void scaleRule()
    {
        QFETCH(double, preferred);
        QFETCH(double, width);
        QFETCH(QSizeF, offered);
        QFETCH(double, scale);
        QCOMPARE(hudScale(preferred, width, offered), scale);
    }

    // Fills 200 seconds so that each metric shows a different rule: the first 20 s have 1000 W,
    // odd seconds have a heart rate of 0 and the last 10 s have a cadence of 0. The average covers
    // seconds 21 to 200.
    void traceAverages()
    {
        Ride ride = hudfixture::freeRide();
        QCOMPARE(traceCaption(ride), QString("AVG SO FAR"));
        // With no samples there is nothing to divide by, and the dash is shown.
        QCOMPARE(traceAverage(ride, TraceMetric::power), QString("\u2013"));
        for (int s = 1; s <= 200; ++s)
            ride.points << point(s, s <= 20 ? 1000 : 200, s % 2 ? std::optional<std::int64_t>(0) : 120,
                                 s > 190 ? 0 : 90);
        QCOMPARE(traceCaption(ride), QString("3 MIN AVG"));
        // The last 180 samples only: the 1000 W seconds are outside.
        QCOMPARE(traceAverage(ride, TraceMetric::power), QString("200"));
        // Heart 0 is missing.
        QCOMPARE(traceAverage(ride, TraceMetric::heart), QString("120"));
        // Cadence 0 counts: (170 × 90) / 180 = 85.
        QCOMPARE(traceAverage(ride, TraceMetric::cadence), QString("85"));
        // One sample short of 180, so three minutes are not full and the caption goes back.
        ride.points.resize(179);
        QCOMPARE(traceCaption(ride), QString("AVG SO FAR"));
    }

    // Follows one ride from its start to a minute in. The plot joins the recorded seconds with a
    // live point taken from the ride's current value, and its base and range give the vertical
    // band.
    void tracePlots()
    {
        Ride ride = hudfixture::freeRide();
        // Right after the start: the live power alone, even at 0 W.
        ride.watts = 0;
        TracePlot plot = tracePlot(ride, TraceMetric::power);
        // No seconds are recorded yet, so the one point is the live one. 0 W counts as a value
        // here.
        QCOMPARE(int(plot.points.size()), 1);
        QVERIFY(plot.live);
        QCOMPARE(plot.base, 0.0);
        // Heart without a strap: nothing at all.
        QVERIFY(tracePlot(ride, TraceMetric::heart).points.empty());

        // Constant 200 W: band 160 … 240.
        ride.elapsed = 60.5;
        ride.watts = 200;
        // Heart readings are missing for seconds 30 to 33, which makes the gap looked for below.
        for (int s = 1; s <= 60; ++s)
            ride.points << point(s, 200, s >= 30 && s < 34 ? std::nullopt : std::optional<std::int64_t>(120));
        plot = tracePlot(ride, TraceMetric::power);
        // A flat line is centred in a band of at least 80 W: 200 − 40 = 160.
        QCOMPARE(plot.base, 160.0);
        QCOMPARE(plot.range, 80.0);
        // 60 recorded seconds and the live point. The 120.5 below fits a window of 180 s that ends
        // at the 60.5 s ridden: it starts at −119.5, and second 1 lies 120.5 s later.
        QCOMPARE(int(plot.points.size()), 61);
        // The live point is joined to the last second (0.5 s later).
        QVERIFY(plot.points.back().joined);
        // 60 s ridden: the first point sits at the one-minute line.
        QCOMPARE(plot.points.front().t - plot.start, 120.5);
        // Heart: a dropout breaks the line and the next piece starts afresh.
        const TracePlot heart = tracePlot(ride, TraceMetric::heart);
        // The same centring with the smaller band for the heart: 120 − 12 = 108, with a range of
        // 24.
        QCOMPARE(heart.base, 108.0);
        QCOMPARE(heart.range, 24.0);
        int breaks = 0;
        // Counting begins at the second point, because the first one has nothing before it to be
        // joined to. The four missing seconds make one break, at second 34.
        for (size_t i = 1; i < heart.points.size(); ++i)
            breaks += heart.points[i].joined ? 0 : 1;
        QCOMPARE(breaks, 1);
        // The ride has no current heart rate, so no live point follows the recorded ones.
        QVERIFY(!heart.live);
    }

    // Readings from 0 to 50 W centred in a band of 80 W would start at 25 − 40 = −15. The base is
    // lifted to 0 and the range keeps its 80.
    void traceBandNeverBelowZero()
    {
        Ride ride = hudfixture::freeRide();
        ride.elapsed = 3;
        ride.watts = 50;
        ride.points << point(1, 0) << point(2, 25);
        const TracePlot plot = tracePlot(ride, TraceMetric::power);
        QCOMPARE(plot.base, 0.0);
        QCOMPARE(plot.range, 80.0);
    }

    // The panel's counter, times and targets, and the cases in which there is no panel.
    void workoutPanelRule()
    {
        QList<std::pair<int, int>> plan{{60, 50}, {60, 50}, {300, 100}, {120, 60}, {120, 60}, {120, 60}, {120, 60}, {120, 60}};
        Ride ride = hudfixture::workoutRide(plan, 2);
        ride.blockElapsed = 100;
        const auto w = workoutPanel(ride);
        QVERIFY(w);
        // Index 2 is shown as the third of 8 blocks. 300 − 100 = 200 s are left in it, or 03:20,
        // and with five more blocks of 120 s the workout has 800 s left, or 13:20.
        QCOMPARE(w->count, QString("3/8"));
        QCOMPARE(w->blockLeft, QString("03:20"));
        QCOMPARE(w->workoutLeft, QString("13:20 left"));
        QVERIFY(w->hasNext);

        ride = hudfixture::workoutRide({{300, 100}, {300, 0}}, 0);
        ride.rider.ftp = 250;
        ride.bias = 5;
        // A tiny rest, as adding up fractions of a second can leave. It must show as 00:00, where
        // rounding up would give 00:01.
        ride.blockElapsed = 299.99999995;
        auto v = workoutPanel(ride);
        QCOMPARE(v->target, QString("263 W"));
        QCOMPARE(v->blockLeft, QString("00:00"));
        // A block at 0 % has no target power. It reads "Open" as the next block and "OPEN" once it
        // is the current one.
        QCOMPARE(v->nextTarget, QString("Open"));
        ride.index = 1;
        ride.blockElapsed = 0;
        v = workoutPanel(ride);
        QCOMPARE(v->target, QString("OPEN"));
        QVERIFY(v->open);
        QVERIFY(!v->hasNext);
        // 3900 s is more than an hour, so the hours appear in the time left.
        ride = hudfixture::workoutRide({{3900, 50}}, 0);
        QCOMPARE(workoutPanel(ride)->workoutLeft, QString("1:05:00 left"));
        ride.peak = 951;
        QVERIFY(workoutPanel(ride)->padGraph);
        // Index 1 lies behind the only block: a finished workout has no panel, just like a free
        // ride.
        ride.index = 1;
        QVERIFY(!workoutPanel(ride));
        QVERIFY(!workoutPanel(hudfixture::freeRide()));
    }

    // The state and the end label are decided separately. Paused wins over Demo in the first. The
    // second depends on control: without it there is no label, and with it endKey chooses between
    // the shortcut and the panel.
    void statusRow_data()
    {
        QTest::addColumn<bool>("paused");
        QTest::addColumn<bool>("spinning");
        QTest::addColumn<bool>("control");
        QTest::addColumn<bool>("endKey");
        QTest::addColumn<bool>("demo");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("end");
        QTest::newRow("paused demo") << true << false << false << false << true << "Paused" << "";
        QTest::newRow("demo") << false << false << false << false << true << "Demo" << "";
        QTest::newRow("spin-up with key") << false << true << true << true << false << texts::easyStart << texts::endWithKey;
        QTest::newRow("bluetooth ride, no key") << false << false << true << false << false << "" << "End via panel";
        QTest::newRow("bluetooth idle preview") << false << false << false << false << false << "" << "";
    }
    void statusRow()
    {
        QFETCH(bool, paused);
        QFETCH(bool, spinning);
        QFETCH(bool, control);
        QFETCH(bool, endKey);
        QFETCH(bool, demo);
        QFETCH(QString, state);
        QFETCH(QString, end);
        // The values are matched by position and are all bool, so a changed order of the members
        // would still compile and mix up the rows.
        const StatusSession s{paused, spinning, control, endKey, demo};
        // No label comes back as a null result, compared here as an empty text.
        QCOMPARE(stateLabel(s) ? stateLabel(s)->text : QString(), state);
        QCOMPARE(endLabel(s) ? endLabel(s)->text : QString(), end);
        // The table uses texts::endWithKey itself as the expected value and would not notice a new
        // wording, so the shortcut is spelled out once here.
        QCOMPARE(texts::endWithKey, QStringLiteral("End  Ctrl+Alt+Super+E"));
    }

    void finishCard()
    {
        RideSummary s;
        s.input = "Demo";
        s.distance = 10000;
        s.duration = 1205;
        s.average = 180;
        QCOMPARE(finishTitle(s), QString("Demo finished"));
        // 10000 m, 1205 s = 20 min 5 s and 180 W. The two bytes are the middle dot in UTF-8, hence
        // fromUtf8().
        QCOMPARE(finishLine(s), QString::fromUtf8("10.00 km   \xc2\xb7   20:05   \xc2\xb7   180 W"));
        s.input = "Bluetooth";
        s.duration = 3723;
        QCOMPARE(finishTitle(s), QString("Ride finished"));
        // 3723 s = 1 h, 2 min and 3 s: the duration gains an hour field when it needs one.
        QVERIFY(finishLine(s).contains("1:02:03"));
    }

    // Order of choice: the chosen screen if it is connected, then the one with the window, then
    // the first, and none if the list is empty. The chosen value is an ID, but window and result
    // are positions in the list: ID 7 in {5, 7} gives 1.
    void screenChoice_data()
    {
        QTest::addColumn<int>("chosen"); // -1: none
        QTest::addColumn<QList<std::uint32_t>>("ids");
        QTest::addColumn<int>("window"); // -1: none
        QTest::addColumn<int>("expected"); // -1: none
        QTest::newRow("chosen connected") << 7 << QList<std::uint32_t>{5, 7} << 0 << 1;
        QTest::newRow("chosen gone: window screen") << 9 << QList<std::uint32_t>{5, 7} << 1 << 1;
        QTest::newRow("no choice, no window screen") << -1 << QList<std::uint32_t>{5, 7} << -1 << 0;
        QTest::newRow("no screens") << 7 << QList<std::uint32_t>{} << -1 << -1;
    }
    void screenChoice()
    {
        QFETCH(int, chosen);
        QFETCH(QList<std::uint32_t>, ids);
        QFETCH(int, window);
        QFETCH(int, expected);
        // QTest columns hold plain ints here, so −1 stands for an empty optional on the way in
        // and, through value_or(), on the way out.
        const auto got = chooseScreen(chosen < 0 ? std::nullopt : std::optional<std::uint32_t>(chosen), ids,
                                      window < 0 ? std::nullopt : std::optional<int>(window));
        QCOMPARE(got.value_or(-1), expected);
    }

    // The same names must give the same ID, and another connector a different one. Those two
    // checks would also pass with another hash, so the last one fixes an actual value.
    void stableDisplayID()
    {
        QCOMPARE(displayID("HDMI-1", ""), displayID("HDMI-1", ""));
        QVERIFY(displayID("HDMI-1", "") != displayID("HDMI-2", ""));
        // FNV-1a of "\n" alone.
        QCOMPARE(displayID("", ""), 0x0f0c6cddu);
    }
};

QTEST_MAIN(TestDesktopRules)
#include "tst_desktoprules.moc"
