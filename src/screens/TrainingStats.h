#pragma once

#include "library/RiderStats.h"
#include "ride/RideSummary.h"
#include "ride/RideWorld.h"
#include "screens/TrainingMetric.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// Texts of the statistics page's header, period picker and metric cards.
QString ridesText(std::int64_t count);      // "1 ride", "3 rides"
QString activeDaysText(std::int64_t days);  // "1 active day", "0 active days"
QString lapsText(std::int64_t laps);        // "1 lap", "3 laps"
QString periodLabel(RiderStats::Period period); // "7 days", "30 days", "All time"
QList<RiderStats::Period> allPeriods();          // week, month, all
QString metricHeading(TrainingMetric metric);    // "RIDE TIME"
QString metricTooltip(TrainingMetric metric);    // "Chart ride time over time"

// The statistics page's source: the library history, the rider, the time and the world of the
// lap record the host passes in, announced with changed (StatsPageModel and TrendChartModel derive
// the page from it). Every call recomputes from the whole history, in the system's time zone and
// locale as they are at that moment; it keeps no cache and writes nothing.
class TrainingStats : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Given by the host")
    Q_PROPERTY(QStringList metrics READ metrics CONSTANT)
    Q_PROPERTY(QColor yellow READ yellow CONSTANT)

public:
    explicit TrainingStats(QObject *parent = nullptr);

    // `now` in seconds since 2001; `rider` is the active rider's id.
    void setData(const QList<RideSummary> &history, const QUuid &rider, double now, const RideWorld &world);
    static QStringList metrics();
    static QColor yellow(); // the personal-bests heading

    RiderStats stats(RiderStats::Period period) const;
    const RideWorld &world() const { return m_world; }

    Q_INVOKABLE int hoverIndex(double x, double width, double labelWidth, int buckets) const;

signals:
    void changed();

private:
    QList<RideSummary> m_history;
    QUuid m_rider;
    double m_now = 0;
    RideWorld m_world;
};

} // namespace pm::screens
