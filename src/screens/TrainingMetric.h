#pragma once

#include "library/RiderStats.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace pm::screens {

// The five training figures of the statistics page, in order. The raw value is also the label.
enum class TrainingMetric { distance, time, climb, power, work };

QList<TrainingMetric> allTrainingMetrics();
QString rawValue(TrainingMetric metric); // "Distance", "Ride time", "Climbing", "Avg power", "Work"
// Exactly one of the five raw values, else absent.
std::optional<TrainingMetric> trainingMetricFromRaw(QStringView text);
QString symbol(TrainingMetric metric);
QString unit(TrainingMetric metric); // "km", "min", "m", "W", "kJ"

// The bar value of a set of totals: km, minutes, metres, the time-weighted mean watts (0 under
// one second of riding) or kJ.
double chartValue(TrainingMetric metric, const RiderStats::Totals &totals);
// The figure as the page writes it in `locale`: "12.3 km", "0.46 km", "1:02:03", "350 m",
// "215 W" ("—" without ride time), "1,234 kJ".
QString valueText(TrainingMetric metric, const RiderStats::Totals &totals, const QLocale &locale = QLocale::system());

} // namespace pm::screens
