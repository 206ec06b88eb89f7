/*
 * Works out what the trend card shows from a RiderStats: its texts, the selected bucket and the
 * coordinates of bars, axis levels and date labels. hoverIndex and selectedBucket return indices
 * in the same numbering trendGeometry uses for its bars, so their results can be passed on as they
 * are. Heights and percentages rest on chartValue, while the tooltip uses valueText. No function
 * keeps state between calls.
 */
#include "screens/TrainingTrend.h"

#include "library/LibraryTexts.h"
#include "ride/LocaleDates.h"
#include "ride/Numeric.h"
#include "screens/StatsTexts.h"

#include <algorithm>
#include <cmath>

namespace pm::screens {

QString trendTitle(TrainingMetric metric, std::int64_t daysPerBucket)
{
    const QString span = daysPerBucket == 1 ? statstext::byDay : statstext::byPeriod.arg(daysPerBucket);
    return rawValue(metric) + span + library::texts::factSeparator + unit(metric);
}

std::optional<TrendComparison> trendComparison(const RiderStats &stats, TrainingMetric metric,
                                               RiderStats::Period period, const QLocale &locale)
{
    if (period == RiderStats::Period::all)
        return std::nullopt;
    const double before = chartValue(metric, stats.previous);
    // Written as a negated test so that a NaN is turned away too; past this line the division
    // below has a positive divisor.
    if (!(before > 0) || stats.totals.count < 1)
        return std::nullopt;
    // 112 km after 100 km gives a change of 12.
    const double change = (chartValue(metric, stats.totals) / before - 1.0) * 100.0;
    const std::int64_t rounded = numeric::rounded(change);
    const int days = int(period);
    TrendComparison out;
    // The sign follows the rounded number and the absolute value drops its own minus, so a fall
    // that rounds to 0 reads "+0". The up flag below uses the unrounded change and stays false for
    // that fall.
    out.text = (rounded < 0 ? locale.negativeSign() : locale.positiveSign()) + locale.toString(qlonglong(std::abs(rounded)))
               + statstext::versusPrior.arg(days);
    out.up = change > 0;
    out.tooltip = statstext::previousDays.arg(days) + valueText(metric, stats.previous, locale);
    return out;
}

std::optional<TrendEmptyState> trendEmptyState(const RiderStats &stats)
{
    if (stats.totals.count >= 1)
        return std::nullopt;
    // Without a single ride in the list the card shows the first-ride text; with rides listed but
    // none counted in the totals it shows the no-rides text.
    if (stats.rides.isEmpty())
        return TrendEmptyState{statstext::firstRideTitle, statstext::firstRideLine};
    return TrendEmptyState{statstext::noRidesTitle, statstext::noRidesLine};
}

int selectedBucket(const RiderStats &stats, std::optional<int> hovered)
{
    // Held at 0 or above because std::clamp needs its upper bound not to lie under the lower one.
    // With no buckets the result is still 0, so callers must check it before indexing.
    const int last = std::max(int(stats.buckets.size()) - 1, 0);
    if (hovered)
        return std::clamp(*hovered, 0, last);
    // Searches from the newest bucket backwards, so the latest one with a ride wins.
    for (int i = int(stats.buckets.size()) - 1; i >= 0; --i)
        if (stats.buckets[i].totals.count >= 1)
            return i;
    return 0;
}

int hoverIndex(double x, double width, double labelWidth, int buckets)
{
    if (buckets < 1)
        return 0;
    // The pointer's share of the plot, scaled to buckets. At x 190 in a chart 340 wide with 40 for
    // labels and 6 buckets: 150 * 6 / 300 = 3. The minimum of 1 avoids dividing by zero when the
    // labels take up the whole width.
    const double raw = (x - labelWidth) * double(buckets) / std::max(width - labelWidth, 1.0);
    return int(numeric::truncated(raw, 0, 0, buckets - 1));
}

QString bucketLabel(const RiderStats::Bucket &bucket, const QTimeZone &zone, const QLocale &locale)
{
    if (bucket.start == bucket.lastDay)
        return formatDate(bucket.start, DateStyle::weekdayMonthDay, zone, locale);
    return statstext::dateRange.arg(formatDate(bucket.start, DateStyle::monthDay, zone, locale),
                                    formatDate(bucket.lastDay, DateStyle::monthDayYear, zone, locale));
}

QList<int> dateLabelIndices(int buckets, std::int64_t daysPerBucket)
{
    QList<int> out;
    if (buckets < 1)
        return out;
    const int m = (buckets == 7 && daysPerBucket == 1) ? 7 : 5;
    for (int j = 0; j < m; ++j) {
        // Integer division spreads the labels and includes both ends: 30 buckets give 0, 7, 14, 21
        // and 29. With few buckets indices repeat, as 0, 0, 1, 1, 2 for three, hence the test
        // before appending.
        const int index = (j * (buckets - 1)) / (m - 1);
        if (!out.contains(index))
            out.append(index);
    }
    return out;
}

QString footerRides(std::int64_t count)
{
    return count == 1 ? statstext::oneRideFooter : statstext::ridesFooter.arg(count);
}

QString trendAccessibleName(TrainingMetric metric) { return rawValue(metric) + statstext::trendSuffix; }

QString axisLabel(double value, double top, const QLocale &locale)
{
    // The digits depend on the top of the axis and not on the value, so the labels of one axis are
    // rounded alike.
    const int digits = top < 0.1 ? 3 : top < 1 ? 2 : top < 10 ? 1 : 0;
    const double scale = std::pow(10.0, digits);
    const double rounded = std::round(value * scale) / scale;
    QString text = locale.toString(rounded, 'f', digits);
    if (digits > 0) {
        // Up to `digits` places: drop trailing zeros and a bare decimal point.
        const QString point = locale.decimalPoint();
        const qsizetype at = text.lastIndexOf(point);
        if (at >= 0) {
            qsizetype end = text.size();
            // Compares with the locale's own zero, which need not be the ASCII one, and stops at
            // the decimal point so that zeros of the whole part survive. 0.50 becomes 0.5 and 0.00
            // becomes 0.
            while (end > at + point.size() && text[end - 1] == locale.zeroDigit()[0])
                --end;
            if (end == at + point.size())
                end = at;
            text.truncate(end);
        }
    }
    return text;
}

TrendGeometry trendGeometry(const RiderStats &stats, TrainingMetric metric, double w, double h, double labelWidth,
                            int selected, const QTimeZone &zone, const QLocale &locale)
{
    TrendGeometry g;
    const int n = int(stats.buckets.size());
    QList<double> values;
    values.reserve(n);
    for (const RiderStats::Bucket &b : stats.buckets) {
        const double v = chartValue(metric, b.totals);
        // One infinite or NaN total would spoil the scale for the whole chart, so it counts as 0.
        values.append(std::isfinite(v) ? v : 0.0);
    }
    // The small floor keeps the divisions by top defined when the values are all 0.
    g.top = 0.01;
    for (double v : values)
        g.top = std::max(g.top, v);
    // Leaves 23 under the plot for the date labels and 12 above it. A height of 200 gives a
    // baseline of 177, a plot height of 165 and dates centred at 192.
    g.baseline = h - 23;
    g.plotHeight = std::max(g.baseline - 12, 1.0);
    g.plotWidth = std::max(w - labelWidth, 1.0);
    g.slot = n > 0 ? g.plotWidth / n : g.plotWidth;
    // A slot of 40 gives a bar of 28.8; a slot of 50 would give 36 and is capped at 32.
    g.barWidth = std::min(0.72 * g.slot, 32.0);

    // Four levels at 0, a third, two thirds and the top: an axis up to 9 is labelled 0, 3, 6 and
    // 9. y grows downwards, so higher levels subtract more.
    for (int k = 0; k < 4; ++k)
        g.levels.append({g.baseline - g.plotHeight * k / 3.0, axisLabel(g.top * k / 3.0, g.top, locale)});

    for (int i = 0; i < n; ++i) {
        TrendBar bar;
        bar.x = labelWidth + g.slot * (i + 0.5);
        bar.width = g.barWidth;
        // A value above 0 gets a height of at least 2, so a tiny amount still differs from none.
        bar.height = values[i] > 0 ? std::max(g.plotHeight * values[i] / g.top, 2.0) : 0.0;
        bar.radius = std::min(0.25 * g.barWidth, 4.0);
        bar.selected = i == selected;
        g.bars.append(bar);
    }
    // The range test is needed because selectedBucket returns 0 even without buckets.
    if (selected >= 0 && selected < n && !(values[selected] > 0)) {
        g.selectedDot = true;
        g.dotX = g.bars[selected].x;
    }

    const bool weekByDay = n == 7 && stats.daysPerBucket == 1;
    for (int index : dateLabelIndices(n, stats.daysPerBucket)) {
        const RiderStats::Bucket &b = stats.buckets[index];
        const DateStyle style = weekByDay ? DateStyle::weekday
                                : stats.daysPerBucket < 91 ? DateStyle::monthDay
                                                           : DateStyle::monthYear;
        // The centre stays at least 24 from the right edge so that the last label has room. The
        // text names the last day of the bucket, not its first.
        g.dates.append({index, std::min(g.bars[index].x, w - 24), g.baseline + 15, formatDate(b.lastDay, style, zone, locale)});
    }
    return g;
}

} // namespace pm::screens
