// The statistics page's rules: metric texts and chart values, header texts, the trend card's
// title, comparison, empty state, selection, hover and geometry, date labels, and the choice of
// personal bests.

#include "StatsFixtures.h"

#include "ride/LocaleDates.h"
#include "ride/RideWorld.h"
#include "ride/RouteFixture.h"
#include "screens/PersonalBests.h"
#include "screens/TrainingMetric.h"
#include "screens/TrainingStats.h"
#include "screens/TrainingTrend.h"

#include <QTest>

using namespace pm;
using namespace pm::screens;
using namespace statstest;

// Lets both types serve as columns of the data tables below, where addColumn and QFETCH look them
// up as metatypes. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(pm::RiderStats::Totals)
Q_DECLARE_METATYPE(pm::screens::TrainingMetric)

namespace {
// Fixed locales and a fixed zone keep the expected texts independent of the machine's settings.
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);
const QTimeZone berlin("Europe/Berlin");

// Statistics with one bucket per value, `days` days each, ending 2026-01-11 in Berlin.
RiderStats bucketsOf(const QList<double> &metres, std::int64_t days = 1)
{
    // Fills just the bucket size, the buckets and the total count and metres. The list of rides
    // and the earlier span stay at their defaults, so these statistics suit the chart functions
    // but not the comparison or the personal bests.
    RiderStats s;
    s.daysPerBucket = days;
    const QDate today(2026, 1, 11);
    const int n = int(metres.size());
    for (int i = 0; i < n; ++i) {
        RiderStats::Bucket b;
        // Buckets touch without overlapping and the last one ends today. With 3 buckets of 7 days,
        // bucket 0 runs from 20 to 14 days ago and bucket 2 from 6 days ago (Jan 5) to Jan 11.
        b.start = at(berlin, today.addDays(days * (i - n) + 1).year(), today.addDays(days * (i - n) + 1).month(),
                     today.addDays(days * (i - n) + 1).day(), 0);
        const QDate last = today.addDays(days * (i - n + 1));
        // This is the midnight at which the last day begins, not the end of that day; for a
        // one-day bucket it equals start.
        b.lastDay = at(berlin, last.year(), last.month(), last.day(), 0);
        // The last argument is the ride count. A value of 0 metres therefore means a bucket
        // without rides, which the selection tests depend on.
        b.totals = totals(metres[i], 0, 0, 0, 0, metres[i] > 0 ? 1 : 0);
        s.buckets << b;
        s.totals.count += b.totals.count;
        s.totals.meters += metres[i];
    }
    return s;
}
} // namespace

// Most slots come in pairs: Qt Test calls name_data() to fill a table, then runs name() once per
// row, and QFETCH reads the columns by name and type. A column's type in addColumn, in the rows
// and in QFETCH must therefore agree.
class TestTrainingStats : public QObject
{
    Q_OBJECT

private slots:
    void metricRawValues()
    {
        // The exact spelling and order matter: these texts are also the raw values that
        // trainingMetricFromRaw reads back.
        QCOMPARE(TrainingStats::metrics(), (QStringList{"Distance", "Ride time", "Climbing", "Avg power", "Work"}));
        for (TrainingMetric m : allTrainingMetrics())
            QCOMPARE(trainingMetricFromRaw(rawValue(m)), std::optional(m));
        // Raw values must match to the letter: neither another case nor a trailing space is
        // forgiven.
        QVERIFY(!trainingMetricFromRaw(u"distance"));
        QVERIFY(!trainingMetricFromRaw(u"Distance "));
        QCOMPARE(unit(TrainingMetric::time), QStringLiteral("min"));
        QCOMPARE(symbol(TrainingMetric::climb), QStringLiteral("mountain.2.fill"));
    }

    void valueTexts_data()
    {
        // The text and chart columns are independent: the text is rounded or cut for reading,
        // while the chart value keeps full precision in the metric's unit, such as kilometres or
        // minutes.
        QTest::addColumn<TrainingMetric>("metric");
        QTest::addColumn<RiderStats::Totals>("totals");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("chart");
        const auto d = TrainingMetric::distance;
        QTest::newRow("no distance") << d << RiderStats::Totals{} << english << "0.00 km" << 0.0;
        QTest::newRow("under 1 km: two digits") << d << totals(456) << english << "0.46 km" << 0.456;
        // The number of digits follows from the unrounded distance: 999.6 m is below 1 km, so it
        // keeps two digits and reads 1.00 km, not 1.0 km.
        QTest::newRow("just under 1 km") << d << totals(999.6) << english << "1.00 km" << 0.9996;
        QTest::newRow("from 1 km: one digit") << d << totals(12345) << english << "12.3 km" << 12.345;
        QTest::newRow("grouping, English") << d << totals(1234567) << english << "1,234.6 km" << 1234.567;
        QTest::newRow("grouping, German") << d << totals(1234567) << german << "1.234,6 km" << 1234.567;
        const auto t = TrainingMetric::time;
        QTest::newRow("no time") << t << RiderStats::Totals{} << english << "00:00" << 0.0;
        QTest::newRow("59:59") << t << totals(0, 3599) << english << "59:59" << 3599 / 60.0;
        // 3723 s is 3600 + 120 + 3. Hours appear from one hour on, without a leading zero, and the
        // chart value is 62.05 minutes.
        QTest::newRow("1:02:03") << t << totals(0, 3723) << english << "1:02:03" << 3723 / 60.0;
        const auto c = TrainingMetric::climb;
        QTest::newRow("no climb") << c << RiderStats::Totals{} << english << "0 m" << 0.0;
        QTest::newRow("climb grouped") << c << totals(0, 0, 12345.2) << english << "12,345 m" << 12345.2;
        // Whole metres climbed, cut as the career overview cuts its week.
        QTest::newRow("climb cut") << c << totals(0, 0, 4.7) << english << "4 m" << 4.7;
        const auto p = TrainingMetric::power;
        // An average over no ride time has no value, so the text is a dash and not 0 W, while the
        // chart still needs a number and gets 0.
        QTest::newRow("no ride time: dash") << p << RiderStats::Totals{} << english << "\u2014" << 0.0;
        // 1800 s at 200 W and 600 s at 100 W: time-weighted 175 W, not the mean 150 W.
        QTest::newRow("time-weighted power") << p << totals(0, 2400, 0, 0, 1800 * 200 + 600 * 100) << english << "175 W" << 175.0;
        const auto w = TrainingMetric::work;
        QTest::newRow("no work") << w << RiderStats::Totals{} << english << "0 kJ" << 0.0;
        // The fourth argument of totals is work in kilojoules; the fifth, used by the power rows,
        // is power times seconds.
        QTest::newRow("work, English") << w << totals(0, 0, 0, 1234) << english << "1,234 kJ" << 1234.0;
        QTest::newRow("work, German") << w << totals(0, 0, 0, 1234) << german << "1.234 kJ" << 1234.0;
    }
    void valueTexts()
    {
        QFETCH(TrainingMetric, metric);
        QFETCH(RiderStats::Totals, totals);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        QFETCH(double, chart);
        QCOMPARE(valueText(metric, totals, locale), text);
        // QCOMPARE allows doubles a small relative difference, which shrinks to nothing at zero,
        // so the rows that expect 0.0 need exactly 0.
        QCOMPARE(chartValue(metric, totals), chart);
    }

    void headerTexts()
    {
        // The singular is for exactly 1; zero takes the plural.
        QCOMPARE(ridesText(0), QStringLiteral("0 rides"));
        QCOMPARE(ridesText(1), QStringLiteral("1 ride"));
        QCOMPARE(ridesText(2), QStringLiteral("2 rides"));
        QCOMPARE(activeDaysText(0), QStringLiteral("0 active days"));
        QCOMPARE(activeDaysText(1), QStringLiteral("1 active day"));
        QCOMPARE(lapsText(1), QStringLiteral("1 lap"));
        QCOMPARE(lapsText(3), QStringLiteral("3 laps"));
        QCOMPARE(periodLabel(RiderStats::Period::week), QStringLiteral("7 days"));
        QCOMPARE(periodLabel(RiderStats::Period::month), QStringLiteral("30 days"));
        QCOMPARE(periodLabel(RiderStats::Period::all), QStringLiteral("All time"));
        QCOMPARE(metricHeading(TrainingMetric::time), QStringLiteral("RIDE TIME"));
        QCOMPARE(metricHeading(TrainingMetric::power), QStringLiteral("AVG POWER"));
        QCOMPARE(metricTooltip(TrainingMetric::time), QStringLiteral("Chart ride time over time"));
        QCOMPARE(trendAccessibleName(TrainingMetric::distance), QStringLiteral("Distance trend"));
        // Two spaces follow the middle dot, and they are part of the expected text.
        QCOMPARE(footerRides(1), QStringLiteral("\u00b7  1 ride"));
        QCOMPARE(footerRides(4), QStringLiteral("\u00b7  4 rides"));
    }

    void titles_data()
    {
        QTest::addColumn<TrainingMetric>("metric");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("title");
        // A one-day bucket reads "by day"; longer ones give their length in days. The unit after
        // the dot is the chart's own, so ride time shows min although its value text is a clock
        // time.
        QTest::newRow("by day") << TrainingMetric::time << 1 << "Ride time by day \u00b7 min";
        QTest::newRow("7-day") << TrainingMetric::climb << 7 << "Climbing by 7-day period \u00b7 m";
        QTest::newRow("91-day") << TrainingMetric::distance << 91 << "Distance by 91-day period \u00b7 km";
        // A length outside the fixed steps occurs for histories longer than 31 × 365 = 11,315
        // days, where the span is divided by 31: 14,632 days give 472-day buckets.
        QTest::newRow("472-day") << TrainingMetric::work << 472 << "Work by 472-day period \u00b7 kJ";
    }
    void titles()
    {
        QFETCH(TrainingMetric, metric);
        QFETCH(int, days);
        QFETCH(QString, title);
        QCOMPARE(trendTitle(metric, days), title);
    }

    void comparison_data()
    {
        QTest::addColumn<RiderStats::Totals>("now");
        QTest::addColumn<RiderStats::Totals>("before");
        QTest::addColumn<TrainingMetric>("metric");
        QTest::addColumn<int>("period");
        QTest::addColumn<QString>("text"); // empty: no comparison
        QTest::addColumn<bool>("up");
        QTest::addColumn<QString>("tooltip");
        const auto d = TrainingMetric::distance;
        // The change is relative to the earlier span: (12 - 10) / 10 = +20%. The tooltip shows the
        // earlier value itself, formatted as on the card.
        QTest::newRow("+20%") << totals(12000) << totals(10000) << d << 7 << "+20% vs prior 7d" << true
                              << "Previous 7 days \u00b7 10.0 km";
        // No change still gives a comparison with a plus sign, but up is false because nothing
        // rose.
        QTest::newRow("equal: +0, muted") << totals(10000) << totals(10000) << d << 7 << "+0% vs prior 7d" << false
                                          << "Previous 7 days \u00b7 10.0 km";
        QTest::newRow("half: -50%") << totals(5000) << totals(10000) << d << 30 << "-50% vs prior 30d" << false
                                    << "Previous 30 days \u00b7 10.0 km";
        // All time has no span before it, so there is no comparison even when earlier totals are
        // filled in.
        QTest::newRow("all time: none") << totals(12000) << totals(10000) << d << 0 << "" << false << "";
        // An earlier value of zero cannot be divided by, so the comparison is left out.
        QTest::newRow("nothing before") << totals(12000) << RiderStats::Totals{} << d << 7 << "" << false << "";
        // The sixth argument sets the ride count to 0. A period without rides shows no comparison,
        // where the plain formula would give -100%.
        QTest::newRow("no ride now") << totals(0, 0, 0, 0, 0, 0) << totals(10000) << d << 7 << "" << false << "";
        // The earlier span has distance but no ride time, hence no average power to compare with.
        // The check concerns the chosen metric, not whether there were rides before.
        QTest::newRow("power without earlier ride time")
            << totals(0, 600, 0, 0, 60000) << totals(1000, 0, 0, 0, 0) << TrainingMetric::power << 7 << "" << false << "";
        // 120000 / 600 = 200 W against 60000 / 600 = 100 W, so +100%.
        QTest::newRow("power") << totals(0, 600, 0, 0, 120000) << totals(0, 600, 0, 0, 60000) << TrainingMetric::power
                               << 30 << "+100% vs prior 30d" << true << "Previous 30 days \u00b7 100 W";
    }
    void comparison()
    {
        QFETCH(RiderStats::Totals, now);
        QFETCH(RiderStats::Totals, before);
        QFETCH(TrainingMetric, metric);
        QFETCH(int, period);
        QFETCH(QString, text);
        QFETCH(bool, up);
        QFETCH(QString, tooltip);
        RiderStats s;
        s.totals = now;
        s.previous = before;
        const auto c = trendComparison(s, metric, *RiderStats::periodFromRaw(period), english);
        // An empty text column stands for no comparison at all; the up and tooltip columns of such
        // rows are not read.
        QCOMPARE(c.has_value(), !text.isEmpty());
        if (c) {
            QCOMPARE(c->text, text);
            QCOMPARE(c->up, up);
            QCOMPARE(c->tooltip, tooltip);
        }
    }

    void emptyStates()
    {
        const double now = at(berlin, 2026, 1, 11, 18);
        // No ride at all in the history gives the welcome text, whatever the period.
        const RiderStats none({}, riderID, RiderStats::Period::month, now, berlin);
        QCOMPARE(trendEmptyState(none)->title, QStringLiteral("Your first ride starts the chart"));
        QCOMPARE(trendEmptyState(none)->line, QStringLiteral("Finish a Bluetooth ride to see your progress."));
        // The only ride is over three months old, outside the 7 days before now. The history is
        // not empty, so the text points to All time.
        const RiderStats old({ride(at(berlin, 2025, 10, 1))}, riderID, RiderStats::Period::week, now, berlin);
        QCOMPARE(trendEmptyState(old)->title, QStringLiteral("No rides in this period"));
        QCOMPARE(trendEmptyState(old)->line, QStringLiteral("Choose All time to see your earlier rides."));
        // The same ride falls inside the all-time span, so the chart has something to draw and no
        // empty state is returned.
        const RiderStats all({ride(at(berlin, 2025, 10, 1))}, riderID, RiderStats::Period::all, now, berlin);
        QVERIFY(!trendEmptyState(all));
    }

    void selection_data()
    {
        QTest::addColumn<QList<double>>("metres");
        QTest::addColumn<int>("hovered"); // -1: none
        QTest::addColumn<int>("selected");
        // Without hover the latest bucket with rides is chosen: index 2 here, because 3 and 4 are
        // empty.
        QTest::newRow("last bucket with rides") << QList<double>{5, 0, 3, 0, 0} << -1 << 2;
        QTest::newRow("no rides: first") << QList<double>{0, 0, 0} << -1 << 0;
        // Hover wins even over an empty bucket.
        QTest::newRow("hovered") << QList<double>{5, 0, 3, 0, 0} << 4 << 4;
        // An index beyond the last bucket, as can remain after the chart changes to fewer buckets,
        // is ignored and the usual choice applies.
        QTest::newRow("hovered past the end") << QList<double>{5, 0, 3} << 9 << 2;
    }
    void selection()
    {
        QFETCH(QList<double>, metres);
        QFETCH(int, hovered);
        QFETCH(int, selected);
        // The table writes -1 for no hover because a plain int column cannot hold an empty
        // optional.
        QCOMPARE(selectedBucket(bucketsOf(metres), hovered < 0 ? std::nullopt : std::optional(hovered)), selected);
    }

    void hover_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("index");
        // Label width 56: the bars run from 56 to the width.
        QTest::newRow("left of the bars") << 10.0 << 476.0 << 7 << 0;
        QTest::newRow("first slot") << 57.0 << 476.0 << 7 << 0;
        // Seven slots share 476 - 56 = 420, so each is 60 wide and slot 3 starts at 236. A slot
        // includes its left edge and excludes its right one, as the next row shows.
        QTest::newRow("start of slot 3") << 56.0 + 60 * 3 << 476.0 << 7 << 3;
        QTest::newRow("just before slot 3") << 56.0 + 60 * 3 - 0.01 << 476.0 << 7 << 2;
        // Plain division gives 420 / 60 = 7, one past the last bucket, so the result is held at 6.
        QTest::newRow("right edge") << 476.0 << 476.0 << 7 << 6;
        QTest::newRow("right of the bars") << 900.0 << 476.0 << 7 << 6;
        // Thirty slots are 14 wide; 14.5 slots in is the middle of slot 14.
        QTest::newRow("thirty") << 56.0 + 14.5 * 14 << 476.0 << 30 << 14;
        // Width minus labels is negative here, so there is no slot to divide by and the answer is
        // 0.
        QTest::newRow("chart narrower than the labels") << 40.0 << 30.0 << 7 << 0;
        // Converting NaN to an integer is undefined in C++, so it has to be caught before the
        // conversion; the answer is the first bucket.
        QTest::newRow("not a number") << qQNaN() << 476.0 << 7 << 0;
    }
    void hover()
    {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(int, buckets);
        QFETCH(int, index);
        QCOMPARE(hoverIndex(x, width, 56, buckets), index);
    }

    void labelIndices_data()
    {
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("days");
        QTest::addColumn<QList<int>>("indices");
        // Seven one-day buckets all get a label, since weekday names are short.
        QTest::newRow("week by day") << 7 << 1 << QList<int>{0, 1, 2, 3, 4, 5, 6};
        // Other charts get up to five labels, at quarters of the last index rounded down: 29 / 4 =
        // 7.25 gives 0, 7, 14, 21 and 29. The first and last buckets are always among them.
        QTest::newRow("thirty days") << 30 << 1 << QList<int>{0, 7, 14, 21, 29};
        QTest::newRow("eight days") << 8 << 1 << QList<int>{0, 1, 3, 5, 7};
        // Seven buckets alone are not enough for a label each; they must also be one day long.
        QTest::newRow("seven 7-day buckets") << 7 << 7 << QList<int>{0, 1, 3, 4, 6};
        QTest::newRow("fifteen weeks") << 15 << 7 << QList<int>{0, 3, 7, 10, 14};
        // With two buckets the quarters round to 0, 0, 0, 0 and 1, and repeats are dropped so that
        // no label is drawn twice.
        QTest::newRow("two: each once") << 2 << 1 << QList<int>{0, 1};
        QTest::newRow("one") << 1 << 365 << QList<int>{0};
    }
    void labelIndices()
    {
        QFETCH(int, buckets);
        QFETCH(int, days);
        QFETCH(QList<int>, indices);
        QCOMPARE(dateLabelIndices(buckets, days), indices);
    }

    void axisLabels_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("top");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << 12.0 << "0";
        // The digits depend on the axis top, not on the value, so that all labels of one axis
        // share a precision: 8 is below 10 but stands on an axis up to 12.
        QTest::newRow("whole from 10") << 8.0 << 12.0 << "8";
        QTest::newRow("grouped") << 2468.0 << 3702.0 << "2,468";
        // The values are thirds of the top, as on the chart's levels: 5 / 3 = 1.67 becomes 1.7.
        QTest::newRow("one digit below 10") << 5 / 3.0 << 5.0 << "1.7";
        QTest::newRow("trailing zero dropped") << 1.0 << 3.0 << "1";
        QTest::newRow("two digits below 1") << 0.5 / 3 << 0.5 << "0.17";
        QTest::newRow("three digits below 0.1") << 0.01 / 3 << 0.01 << "0.003";
        // Three digits give 0.010, whose trailing zero is dropped.
        QTest::newRow("axis top 0.01") << 0.01 << 0.01 << "0.01";
    }
    void axisLabels()
    {
        QFETCH(double, value);
        QFETCH(double, top);
        QFETCH(QString, text);
        QCOMPARE(axisLabel(value, top, english), text);
    }

    void geometry()
    {
        // 3 buckets, chart 356 × 223 with 56 for labels: baseline 200, plot 188 high, 300 wide.
        const RiderStats s = bucketsOf({0, 5000, 10000});
        const TrendGeometry g = trendGeometry(s, TrainingMetric::distance, 356, 223, 56, 2, berlin, english);
        // The tallest bar sets the axis top, in the chart's unit: 10000 m is 10 km.
        QCOMPARE(g.top, 10.0);
        QCOMPARE(g.baseline, 200.0);
        QCOMPARE(g.plotHeight, 188.0);
        QCOMPARE(g.slot, 100.0);
        // A bar takes 0.72 of its slot but at most 32, so a slot of 100 gives 32 and not 72. The
        // narrow chart below shows the uncapped case.
        QCOMPARE(g.barWidth, 32.0);
        QCOMPARE(g.bars.size(), 3);
        QCOMPARE(g.bars[0].height, 0.0);
        // Height is in proportion to the top: 5 / 10 × 188 = 94.
        QCOMPARE(g.bars[1].height, 94.0);
        QCOMPARE(g.bars[2].height, 188.0);
        // A bar's x is its centre: one and a half slots of 100 after the labels.
        QCOMPARE(g.bars[1].x, 56.0 + 150);
        // The corner radius is a quarter of the bar's width, at most 4; a quarter of 32 would be
        // 8.
        QCOMPARE(g.bars[2].radius, 4.0);
        QVERIFY(g.bars[2].selected && !g.bars[1].selected);
        // The dot marks a selected bucket that has no bar to highlight; bucket 2 has one.
        QVERIFY(!g.selectedDot);
        // Four levels at 0, one third, two thirds and the top. Level 1 is 3.33, shown as 3, and
        // level 3 lies at 200 - 188 = 12.
        QCOMPARE(g.levels.size(), 4);
        QCOMPARE(g.levels[3].y, 12.0);
        QCOMPARE(g.levels[1].label, QStringLiteral("3")); // a top of 10 or more: whole numbers
        QCOMPARE(g.levels[3].label, QStringLiteral("10"));
        // Three one-day buckets: labelled at 0, 1 and 2 with month and day, under their bars.
        QCOMPARE(g.dates.size(), 3);
        QCOMPARE(g.dates[2].text, QStringLiteral("Jan 11"));
        QCOMPARE(g.dates[2].x, 306.0);
        QCOMPARE(g.dates[0].y, 215.0);

        // A selected empty bucket shows the dot; a tiny value is still 2 high; narrow slots.
        const RiderStats tiny = bucketsOf({0.1, 0, 10000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        const TrendGeometry t = trendGeometry(tiny, TrainingMetric::distance, 256, 223, 56, 1, berlin, english);
        // 0.1 m would come to about 0.002 high. Raising it to 2 keeps a ride visible, while a true
        // zero stays 0 high.
        QCOMPARE(t.bars[0].height, 2.0);
        QCOMPARE(t.barWidth, 0.72 * 10);
        QCOMPARE(t.bars[0].radius, 0.25 * 7.2);
        QVERIFY(t.selectedDot);
        QCOMPARE(t.dotX, t.bars[1].x);
        // The last label (bar centre 251) is held 24 points inside the right edge.
        QCOMPARE(t.dates.last().index, 19);
        QCOMPARE(t.dates.last().x, 256.0 - 24);
    }

    void allZeroValues()
    {
        // Rides without climbing: every bar is 0 high, the axis runs to 0.01.
        RiderStats s = bucketsOf({1000, 0, 2000});
        const TrendGeometry g = trendGeometry(s, TrainingMetric::climb, 356, 223, 56, -1, berlin, english);
        // The smallest top stands in for a maximum of zero, so heights and levels never divide by
        // zero.
        QCOMPARE(g.top, 0.01);
        for (const TrendBar &b : g.bars)
            QCOMPARE(b.height, 0.0);
        QCOMPARE(g.levels[1].label, QStringLiteral("0.003"));
        QCOMPARE(g.levels[3].label, QStringLiteral("0.01"));
        // selectedBucket picks bucket 2, the last with rides. Its climbing is zero, so the dot
        // appears: it depends on the charted value, not on the ride count.
        const TrendGeometry sel = trendGeometry(s, TrainingMetric::climb, 356, 223, 56, selectedBucket(s, {}), berlin, english);
        QVERIFY(sel.selectedDot);
    }

    void dateLabels_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("buckets");
        QTest::addColumn<int>("days");
        // The first date label, which names the last day of the first bucket. For 15 weeks that is
        // 14 × 7 = 98 days before Jan 11, so Oct 5.
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("bucket"); // the last bucket's label
        QTest::newRow("week by day") << english << 7 << 1 << "Mon" << "Sun, Jan 11";
        QTest::newRow("week by day, German") << german << 7 << 1 << "Mo" << "So., 11. Jan.";
        QTest::newRow("thirty days") << english << 30 << 1 << "Dec 13" << "Sun, Jan 11";
        QTest::newRow("weeks") << english << 15 << 7 << "Oct 5" << "Jan 5 \u2013 Jan 11, 2026";
        QTest::newRow("weeks, German") << german << 15 << 7 << "5. Okt." << "5. Jan. \u2013 11. Jan. 2026";
        // "Jul 23" is July 2023, not a day in July: the first bucket ends 910 days before Jan 11,
        // 2026. At this bucket length a day of the month would not tell which year is meant.
        QTest::newRow("quarters: month and year") << english << 11 << 91 << "Jul 23" << "Oct 13 \u2013 Jan 11, 2026";
    }
    void dateLabels()
    {
        QFETCH(QLocale, locale);
        QFETCH(int, buckets);
        QFETCH(int, days);
        QFETCH(QString, first);
        QFETCH(QString, bucket);
        const RiderStats s = bucketsOf(QList<double>(buckets, 1000.0), days);
        const TrendGeometry g = trendGeometry(s, TrainingMetric::distance, 800, 223, 56, -1, berlin, locale);
        QCOMPARE(g.dates.first().text, first);
        QCOMPARE(bucketLabel(s.buckets.last(), berlin, locale), bucket);
    }

    void bestsWithoutRides()
    {
        const QList<BestRow> rows = personalBests({}, RideWorld(), berlin, english);
        // All nine rows exist even without rides, each with a dash and the invitation. The tests
        // below pick rows by position, so the order of the titles checked here matters to them
        // too.
        QCOMPARE(rows.size(), 9);
        QStringList titles;
        for (const BestRow &r : rows) {
            titles << r.title;
            QVERIFY(!r.ride);
            QCOMPARE(r.valueText, QStringLiteral("\u2014"));
            QVERIFY(r.dateText.isEmpty());
            QCOMPARE(r.tooltip, QStringLiteral("Complete this effort during a Bluetooth ride to set a record."));
        }
        QCOMPARE(titles, (QStringList{"Peak power", "5 sec", "1 min", "5 min", "20 min", "8 km lap", "Distance",
                                      "Ride time", "Most ascent"}));
    }

    void bestsChoice()
    {
        // a: the longest and highest, no analytics; b: best 5 s and 1 min, a fast assisted lap;
        // c: the fastest unassisted lap, same peak as a (a comes first and keeps it).
        RideSummary a = ride(at(berlin, 2026, 1, 5, 15, 24), 42195, 3600, 349.5);
        a.peak = 900;
        RideSummary b = ride(at(berlin, 2026, 1, 6), 20000, 1800, 100);
        b.peak = 800;
        // The values are the best 5 s, 1 min, 5 min and 20 min power, then the lap in seconds.
        // This lap of 600 s beats c's 754.5 s but does not count because the ride is assisted.
        b.analytics = RideAnalytics{850, 500, std::nullopt, std::nullopt, 600.0};
        b.assisted = true;
        RideSummary c = ride(at(berlin, 2026, 1, 7), 30000, 2400, 200);
        c.peak = 900;
        c.title = "Hill <b>repeats</b>";
        c.analytics = RideAnalytics{700, 520, 300, std::nullopt, 754.5};
        RideSummary d = ride(at(berlin, 2026, 1, 8), 10000, 900, 20);
        // A lap of 700 s is also faster than c's, but it was ridden on another course and must not
        // count for the default world.
        d.analytics = RideAnalytics{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 700.0};
        d.course = RideWorld(RideWorld::Kind::dunes); // another world's lap
        const QList<BestRow> rows = personalBests({a, b, c, d}, RideWorld(), berlin, english);

        // The row holds the ride's index in the list passed in, not a copy. On equal values the
        // earlier entry stays.
        QCOMPARE(rows[0].ride, std::optional<qsizetype>(0));
        QCOMPARE(rows[0].valueText, QStringLiteral("900 W"));
        QCOMPARE(rows[0].dateText, QStringLiteral("Jan 5"));
        QVERIFY(rows[0].tooltip.startsWith(QStringLiteral("Free ride \u00b7 Jan 5, 2026, 3:24")));
        // Assistance rules out a lap but not power: b keeps the 5 s record.
        QCOMPARE(rows[1].ride, std::optional<qsizetype>(1));
        QCOMPARE(rows[1].valueText, QStringLiteral("850 W"));
        // The 1 min best goes to c, whose 520 W beats b's 500 W; each row picks its ride
        // independently of the others.
        QCOMPARE(rows[2].ride, std::optional<qsizetype>(2));
        QCOMPARE(rows[2].valueText, QStringLiteral("520 W"));
        QCOMPARE(rows[3].valueText, QStringLiteral("300 W"));
        QVERIFY(!rows[4].ride); // nobody has a 20 min best
        QCOMPARE(rows[4].valueText, QStringLiteral("\u2014"));
        QCOMPARE(rows[lapRow].ride, std::optional<qsizetype>(2));
        // 754.5 s is rounded to 755 s, which is 12 × 60 + 35.
        QCOMPARE(rows[lapRow].valueText, QStringLiteral("12:35"));
        // The title goes into the tooltip character for character, with its tags neither removed
        // nor escaped.
        QVERIFY(rows[lapRow].tooltip.startsWith(QStringLiteral("Hill <b>repeats</b> \u00b7 Jan 7, 2026")));
        // Distances here keep two digits even above 1 km, unlike the trend card's one digit.
        QCOMPARE(rows[6].valueText, QStringLiteral("42.20 km"));
        QCOMPARE(rows[7].valueText, QStringLiteral("1:00:00"));
        // Ascent is rounded here, 349.5 to 350, whereas the trend card cuts it.
        QCOMPARE(rows[8].valueText, QStringLiteral("350 m"));
        QCOMPARE(rows[8].ride, std::optional<qsizetype>(0));

        // The dunes world's lap is d's.
        const QList<BestRow> dunes = personalBests({a, b, c, d}, RideWorld(RideWorld::Kind::dunes), berlin, english);
        QCOMPARE(dunes[lapRow].title, QStringLiteral("4 km lap"));
        // 700 s is 11:40. The same rides give another lap record because the world passed in
        // decides which laps count.
        QCOMPARE(dunes[lapRow].valueText, QStringLiteral("11:40"));
    }

    void bestLapOfRoute()
    {
        const auto track = routefixture::make(std::vector<Double3>(1150, Double3{0, 0, 0}),
                                              QStringLiteral("0123456789abcdef0123456789abcdef"));
        const RideWorld route = RideWorld::route(track);
        // Kilometres in the title are cut, not rounded: 4.596 km reads 4 km.
        QCOMPARE(lapTitle(route), QStringLiteral("4 km lap")); // 4596 m
        RideSummary onRoute = ride(at(berlin, 2026, 1, 5), 9000, 1200);
        onRoute.routeID = track->id();
        onRoute.course = RideWorld(RideWorld::Kind::dunes); // the route id decides
        onRoute.analytics = RideAnalytics{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 500.0};
        RideSummary plain = ride(at(berlin, 2026, 1, 6), 9000, 1200);
        plain.analytics = RideAnalytics{std::nullopt, std::nullopt, std::nullopt, std::nullopt, 400.0};
        // The plain ride's 400 s is faster than 500 s, but without the route's id it is not a lap
        // of this route.
        QCOMPARE(personalBests({onRoute, plain}, route, berlin, english)[lapRow].ride, std::optional<qsizetype>(0));
        // Without a route id or course a ride counts for the first world.
        QCOMPARE(personalBests({onRoute, plain}, RideWorld(), berlin, english)[lapRow].ride, std::optional<qsizetype>(1));
    }

    void bestsSkipRidesThatDoNotCount()
    {
        // The page hands the card the rider's counted rides: a demo ride never sets a record.
        const double now = at(berlin, 2026, 1, 11, 18);
        // By distance and peak this ride would win both rows, and it lies within the 30 days; its
        // "Demo" input is what keeps it out of s.rides.
        RideSummary demo = ride(at(berlin, 2026, 1, 9), 90000);
        demo.input = "Demo";
        demo.peak = 2000;
        TrainingStats stats;
        stats.setData({demo, ride(at(berlin, 2026, 1, 10), 5000)}, riderID, now, RideWorld());
        const RiderStats s = stats.stats(RiderStats::Period::month);
        const QList<BestRow> rows = personalBests(s.rides, RideWorld(), berlin, english);
        // 500 W is the peak that the ride fixture sets by default, so it comes from the counted
        // ride.
        QCOMPARE(rows[0].valueText, QStringLiteral("500 W"));
        QCOMPARE(rows[6].valueText, QStringLiteral("5.00 km"));
    }
};

// Runs with a QCoreApplication and no display. The moc file included next is needed because the
// class with Q_OBJECT is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestTrainingStats)
#include "tst_training_stats.moc"
