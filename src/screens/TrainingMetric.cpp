/*
 * Gives each training figure its label, symbol, unit, chart number and written text. The label
 * doubles as the key: trainingMetricFromRaw walks allTrainingMetrics and compares with rawValue,
 * so a new metric must enter that list as well as the switches. chartValue gives the bare number
 * for the bars and valueText the text for reading; only power goes through chartValue there, the
 * rest format the totals directly.
 */
#include "screens/TrainingMetric.h"

#include "library/LibraryTexts.h"
#include "ride/RideSummary.h"
#include "screens/BuilderTexts.h"
#include "screens/StatsTexts.h"

#include <cmath>

namespace pm::screens {

QList<TrainingMetric> allTrainingMetrics()
{
    return {TrainingMetric::distance, TrainingMetric::time, TrainingMetric::climb, TrainingMetric::power,
            TrainingMetric::work};
}

QString rawValue(TrainingMetric metric)
{
    switch (metric) {
    case TrainingMetric::distance: return QStringLiteral("Distance");
    case TrainingMetric::time: return QStringLiteral("Ride time");
    case TrainingMetric::climb: return QStringLiteral("Climbing");
    case TrainingMetric::power: return QStringLiteral("Avg power");
    case TrainingMetric::work: return QStringLiteral("Work");
    }
    return {};
}

std::optional<TrainingMetric> trainingMetricFromRaw(QStringView text)
{
    // The comparison is exact and case sensitive: "Ride time" gives time, "ride time" gives
    // nothing.
    for (TrainingMetric m : allTrainingMetrics())
        if (rawValue(m) == text)
            return m;
    return std::nullopt;
}

QString symbol(TrainingMetric metric)
{
    switch (metric) {
    case TrainingMetric::distance: return QStringLiteral("road.lanes");
    case TrainingMetric::time: return QStringLiteral("stopwatch");
    case TrainingMetric::climb: return QStringLiteral("mountain.2.fill");
    case TrainingMetric::power: return QStringLiteral("bolt.fill");
    case TrainingMetric::work: return QStringLiteral("flame.fill");
    }
    return {};
}

QString unit(TrainingMetric metric)
{
    switch (metric) {
    case TrainingMetric::distance: return library::texts::kilometresUnit;
    case TrainingMetric::time: return library::texts::minutesUnit;
    case TrainingMetric::climb: return library::texts::metresUnit;
    case TrainingMetric::power: return buildertext::watts;
    case TrainingMetric::work: return library::texts::kilojoulesUnit;
    }
    return {};
}

double chartValue(TrainingMetric metric, const RiderStats::Totals &totals)
{
    switch (metric) {
    case TrainingMetric::distance: return totals.meters / 1000.0;
    case TrainingMetric::time: return double(totals.seconds) / 60.0;
    case TrainingMetric::climb: return totals.climb;
    // The guard keeps a zero ride time out of the division. 36,000 watt-seconds over 180 s give
    // 200 W.
    case TrainingMetric::power: return totals.seconds < 1 ? 0.0 : totals.wattSeconds / double(totals.seconds);
    case TrainingMetric::work: return double(totals.work);
    }
    return 0;
}

QString valueText(TrainingMetric metric, const RiderStats::Totals &totals, const QLocale &locale)
{
    switch (metric) {
    case TrainingMetric::distance: {
        const double km = totals.meters / 1000.0;
        // The digits are chosen before rounding, so 0.456 km is written with 0.46 and 0.999 km
        // with 1.00, while 12.34 km gets 12.3.
        return locale.toString(km, 'f', km < 1 ? 2 : 1) + library::texts::kilometresSuffix;
    }
    case TrainingMetric::time: return formatClock(totals.seconds);
    // Climbing counts whole metres climbed, cut as everywhere else (the overview's week, the ride).
    case TrainingMetric::climb:
        // Formatting with no decimals would round, so the value is cut first: 350.9 m stays 350. A
        // total that is not finite is written as 0.
        return locale.toString(std::isfinite(totals.climb) ? std::trunc(totals.climb) : 0.0, 'f', 0) + library::texts::metresSuffix;
    case TrainingMetric::power:
        // chartValue returns 0 for no ride time, which would read like a measured 0 W, so this
        // case is caught before the call.
        if (totals.seconds == 0)
            return statstext::noValue;
        return locale.toString(chartValue(metric, totals), 'f', 0) + library::texts::wattsSuffix;
    case TrainingMetric::work: return locale.toString(qlonglong(totals.work)) + library::texts::kilojoulesSuffix;
    }
    return {};
}

} // namespace pm::screens
