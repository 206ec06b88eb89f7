#include "screens/TrainingStats.h"

#include "ride/HistoryCalendar.h"
#include "screens/PersonalBests.h"
#include "screens/TrainingTrend.h"

#include <QVariantList>

namespace pm::screens {

QString ridesText(std::int64_t count)
{
    return count == 1 ? QStringLiteral("1 ride") : QStringLiteral("%1 rides").arg(count);
}

QString activeDaysText(std::int64_t days)
{
    return days == 1 ? QStringLiteral("1 active day") : QStringLiteral("%1 active days").arg(days);
}

QString lapsText(std::int64_t laps)
{
    return laps == 1 ? QStringLiteral("1 lap") : QStringLiteral("%1 laps").arg(laps);
}

QString periodLabel(RiderStats::Period period)
{
    return period == RiderStats::Period::all ? QStringLiteral("All time")
                                             : QStringLiteral("%1 days").arg(int(period));
}

QList<RiderStats::Period> allPeriods()
{
    return {RiderStats::Period::week, RiderStats::Period::month, RiderStats::Period::all};
}

QString metricHeading(TrainingMetric metric) { return rawValue(metric).toUpper(); }

QString metricTooltip(TrainingMetric metric)
{
    return QStringLiteral("Chart ") + rawValue(metric).toLower() + QStringLiteral(" over time");
}

TrainingStats::TrainingStats(QObject *parent) : QObject(parent) {}

void TrainingStats::setData(const QList<RideSummary> &history, const QUuid &rider, double now, const RideWorld &world)
{
    m_history = history;
    m_rider = rider;
    m_now = now;
    m_world = world;
    ++m_revision;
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
    return RiderStats(m_history, m_rider, period, m_now, historycalendar::systemZone());
}

QVariantMap TrainingStats::page(int periodRaw, const QString &metricRaw) const
{
    const RiderStats::Period period = RiderStats::periodFromRaw(periodRaw).value_or(RiderStats::Period::month);
    const TrainingMetric metric = trainingMetricFromRaw(metricRaw).value_or(TrainingMetric::distance);
    const QLocale locale = QLocale::system();
    const QTimeZone zone = historycalendar::systemZone();
    const RiderStats s = stats(period);

    QVariantList periods;
    for (RiderStats::Period p : allPeriods())
        periods.append(QVariantMap{{"raw", int(p)}, {"label", periodLabel(p)}, {"selected", p == period}});
    QVariantList cards;
    for (TrainingMetric m : allTrainingMetrics())
        cards.append(QVariantMap{{"metric", rawValue(m)}, {"heading", metricHeading(m)}, {"symbol", symbol(m)},
                                 {"value", valueText(m, s.totals, locale)}, {"tooltip", metricTooltip(m)},
                                 {"selected", m == metric}});

    QVariantMap trend{{"title", trendTitle(metric, s.daysPerBucket)}, {"accessibleName", trendAccessibleName(metric)},
                      {"buckets", int(s.buckets.size())}};
    const auto comparison = trendComparison(s, metric, period, locale);
    trend.insert("hasComparison", bool(comparison));
    trend.insert("comparisonText", comparison ? comparison->text : QString());
    trend.insert("comparisonUp", comparison && comparison->up);
    trend.insert("comparisonTooltip", comparison ? comparison->tooltip : QString());
    const auto empty = trendEmptyState(s);
    trend.insert("empty", bool(empty));
    trend.insert("emptyTitle", empty ? empty->title : QString());
    trend.insert("emptyLine", empty ? empty->line : QString());

    QVariantList bests;
    const QList<BestRow> rows = personalBests(s.rides, m_world, zone, locale);
    for (qsizetype i = 0; i < rows.size(); ++i)
        bests.append(QVariantMap{{"title", rows[i].title}, {"date", rows[i].dateText}, {"value", rows[i].valueText},
                                 {"hasRecord", rows[i].ride.has_value()}, {"tooltip", rows[i].tooltip},
                                 {"dividerBefore", i == lapRow}});

    return {{"ridesText", ridesText(s.totals.count)}, {"activeDaysText", activeDaysText(s.activeDays)},
            {"hasLaps", s.totals.laps >= 1}, {"lapsText", lapsText(s.totals.laps)}, {"lapsTooltip", lapsTooltip},
            {"periods", periods}, {"cards", cards}, {"trend", trend}, {"bests", bests},
            {"bestsHeading", bestsHeading}, {"allTime", allTimeLabel}};
}

QVariantMap TrainingStats::chart(int periodRaw, const QString &metricRaw, double width, double height,
                                 double labelWidth, int hovered) const
{
    const RiderStats::Period period = RiderStats::periodFromRaw(periodRaw).value_or(RiderStats::Period::month);
    const TrainingMetric metric = trainingMetricFromRaw(metricRaw).value_or(TrainingMetric::distance);
    const QLocale locale = QLocale::system();
    const QTimeZone zone = historycalendar::systemZone();
    const RiderStats s = stats(period);
    const int selected = selectedBucket(s, hovered >= 0 ? std::optional<int>(hovered) : std::nullopt);
    const TrendGeometry g = trendGeometry(s, metric, width, height, labelWidth, selected, zone, locale);

    QVariantList levels, bars, dates;
    for (const TrendLevel &l : g.levels)
        levels.append(QVariantMap{{"y", l.y}, {"label", l.label}});
    for (const TrendBar &b : g.bars)
        bars.append(QVariantMap{{"x", b.x}, {"width", b.width}, {"height", b.height}, {"radius", b.radius},
                                {"selected", b.selected}});
    for (const TrendDateLabel &d : g.dates)
        dates.append(QVariantMap{{"index", d.index}, {"x", d.x}, {"y", d.y}, {"text", d.text}});

    QVariantMap out{{"top", g.top}, {"baseline", g.baseline}, {"plotWidth", g.plotWidth}, {"levels", levels},
                    {"bars", bars}, {"dates", dates}, {"dot", g.selectedDot}, {"dotX", g.dotX},
                    {"selected", selected}};
    if (selected < s.buckets.size()) {
        const RiderStats::Bucket &b = s.buckets[selected];
        const QString label = bucketLabel(b, zone, locale);
        const QString value = valueText(metric, b.totals, locale);
        out.insert("bucketLabel", label);
        out.insert("ridesText", footerRides(b.totals.count));
        out.insert("valueText", value);
        out.insert("accessibleValue", label + QStringLiteral(", ") + value);
    }
    return out;
}

int TrainingStats::hoverIndex(double x, double width, double labelWidth, int buckets) const
{
    return screens::hoverIndex(x, width, labelWidth, buckets);
}

} // namespace pm::screens
