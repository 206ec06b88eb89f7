/*
 * Words the counts and labels of the statistics page and holds the inputs its figures are computed
 * from. The host hands everything over through setData, which announces it with changed; a
 * listener then calls stats for the period it shows.
 */
#include "screens/TrainingStats.h"

#include "library/LibraryTexts.h"
#include "ride/HistoryCalendar.h"
#include "screens/StatsTexts.h"
#include "screens/TrainingTrend.h"

namespace pm::screens {

QString ridesText(std::int64_t count)
{
    // Zero takes the plural form, here and in the two texts below.
    return count == 1 ? pm::library::texts::oneRide : pm::library::texts::rides.arg(count);
}

QString activeDaysText(std::int64_t days)
{
    return days == 1 ? statstext::oneActiveDay : statstext::activeDays.arg(days);
}

QString lapsText(std::int64_t laps)
{
    return laps == 1 ? statstext::oneLap : statstext::laps.arg(laps);
}

QString periodLabel(RiderStats::Period period)
{
    // The enum value is itself the number of days written, so the open-ended period has to be
    // caught first.
    return period == RiderStats::Period::all ? statstext::allTime : statstext::periodDays.arg(int(period));
}

QList<RiderStats::Period> allPeriods()
{
    return {RiderStats::Period::week, RiderStats::Period::month, RiderStats::Period::all};
}

QString metricHeading(TrainingMetric metric) { return rawValue(metric).toUpper(); }

QString metricTooltip(TrainingMetric metric)
{
    return statstext::metricTooltip.arg(rawValue(metric).toLower());
}

TrainingStats::TrainingStats(QObject *parent) : QObject(parent) {}

void TrainingStats::setData(const QList<RideSummary> &history, const QUuid &rider, double now, const RideWorld &world)
{
    // All four inputs are stored before the signal, so a directly connected slot that calls stats
    // sees one matching set.
    m_history = history;
    m_rider = rider;
    m_now = now;
    m_world = world;
    emit changed();
}

QStringList TrainingStats::metrics()
{
    QStringList out;
    for (TrainingMetric m : allTrainingMetrics())
        out << rawValue(m);
    return out;
}

QColor TrainingStats::yellow() { return QColor(255, 214, 10); }

RiderStats TrainingStats::stats(RiderStats::Period period) const
{
    // The period is measured from the time given to the last setData, not from the clock, so it
    // stands still until the host calls again.
    return RiderStats(m_history, m_rider, period, m_now, historycalendar::systemZone());
}

int TrainingStats::hoverIndex(double x, double width, double labelWidth, int buckets) const
{
    // The namespace is needed: a bare hoverIndex would find this method and call itself without
    // end.
    return screens::hoverIndex(x, width, labelWidth, buckets);
}

} // namespace pm::screens
