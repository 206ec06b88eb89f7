#pragma once

#include "library/RiderStats.h"
#include "screens/TrainingMetric.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace pm::screens {

// The rules of the statistics page's trend card: its title, the comparison with the span before,
// the empty state, the selected bucket, the pointer's bucket and the bar geometry.

// "Distance by day · km", "Climbing by 7-day period · m".
QString trendTitle(TrainingMetric metric, std::int64_t daysPerBucket);

struct TrendComparison {
    QString text;    // "+12% vs prior 7d"
    bool up = false; // mint above 0, muted otherwise
    QString tooltip; // "Previous 7 days · 41.7 km"
};
// Only for the week and month periods, with counted rides now and a positive previous value.
std::optional<TrendComparison> trendComparison(const RiderStats &stats, TrainingMetric metric,
                                               RiderStats::Period period, const QLocale &locale = QLocale::system());

struct TrendEmptyState {
    QString title, line;
};
// Shown while no ride counts in the span.
std::optional<TrendEmptyState> trendEmptyState(const RiderStats &stats);

// The hovered bucket when there is one, else the last bucket with rides (0 without), never past
// the last bucket.
int selectedBucket(const RiderStats &stats, std::optional<int> hovered);
// The bucket under the pointer at x in a chart `width` wide with `labelWidth` for the value axis.
int hoverIndex(double x, double width, double labelWidth, int buckets);

// "Mon, Jan 5" for a one-day bucket, else "Jan 5 – Jan 11, 2026".
QString bucketLabel(const RiderStats::Bucket &bucket, const QTimeZone &zone, const QLocale &locale = QLocale::system());
// The bucket indices that carry a date label: all seven days of a week by day, else five spread
// evenly (each index once).
QList<int> dateLabelIndices(int buckets, std::int64_t daysPerBucket);
// "·  1 ride", "·  3 rides".
QString footerRides(std::int64_t count);
// "Distance trend".
QString trendAccessibleName(TrainingMetric metric);

struct TrendLevel {
    double y = 0;
    QString label;
};
struct TrendBar {
    double x = 0; // centre
    double width = 0, height = 0, radius = 0;
    bool selected = false;
};
struct TrendDateLabel {
    int index = 0;
    double x = 0, y = 0; // centre
    QString text;
};
struct TrendGeometry {
    double top = 0.01, baseline = 0, plotHeight = 1, plotWidth = 1, slot = 0, barWidth = 0;
    QList<TrendLevel> levels; // bottom to top
    QList<TrendBar> bars;     // a zero bar has height 0
    bool selectedDot = false; // the selected bucket is 0: a dot at its foot
    double dotX = 0;
    QList<TrendDateLabel> dates;
};
TrendGeometry trendGeometry(const RiderStats &stats, TrainingMetric metric, double width, double height,
                            double labelWidth, int selected, const QTimeZone &zone,
                            const QLocale &locale = QLocale::system());
// The value axis text of `value` on an axis up to `top`: up to 3, 2, 1 or 0 fraction digits for
// a top below 0.1, 1, 10 or more.
QString axisLabel(double value, double top, const QLocale &locale = QLocale::system());

} // namespace pm::screens
