/*
 * Turns a rider's training statistics into values and row lists that QML can bind to. The shared
 * base class holds the source, period and metric, and calls the subclass's derive() when an input
 * or the source changes, but holds back while QML is still setting properties. Each derive() takes
 * one statistics result, fills its row models, stores its value object and emits changed() last,
 * so listeners find lists and values that belong together. The page keeps its last content when
 * the source is missing, while the chart clears itself.
 */
#include "screens/StatsModels.h"

#include "base/RowListModel.h"
#include "ride/HistoryCalendar.h"
#include "screens/PersonalBests.h"
#include "screens/StatsTexts.h"
#include "screens/TrainingStats.h"
#include "screens/TrainingTrend.h"

namespace pm::screens {

namespace {
// A number that is no known period falls back to month, so a wrong value from QML still gives a
// page.
RiderStats::Period periodOf(int raw)
{
    return RiderStats::periodFromRaw(raw).value_or(RiderStats::Period::month);
}
TrainingMetric metricOf(const QString &raw)
{
    return trainingMetricFromRaw(raw).value_or(TrainingMetric::distance);
}
} // namespace

void StatsViewModel::setStats(TrainingStats *stats)
{
    if (m_stats == stats)
        return;
    // The old source must be cut off first, or its changes would go on triggering refresh() here.
    // A source already destroyed reads as null and has no connections left.
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    m_stats = stats;
    if (stats)
        connect(stats, &TrainingStats::changed, this, &StatsViewModel::refresh);
    // The new source is stored before this signal, so listeners that read stats() get the new one.
    // Setting null also reaches refresh().
    emit inputsChanged();
    refresh();
}

void StatsViewModel::componentComplete()
{
    // The flag goes up before deriving, so the properties set during QML creation lead to one
    // derivation here instead of one each.
    m_complete = true;
    derive();
}

void StatsViewModel::refresh()
{
    // The flag starts true and only classBegin() lowers it, so an object created directly in C++
    // derives on each change without componentComplete().
    if (m_complete)
        derive();
}

StatsPageModel::StatsPageModel(QObject *parent)
    : StatsViewModel(parent),
      m_periods(std::make_unique<RowListModel>(QList<QByteArray>{"raw", "label", "selected"}, "raw")),
      m_cards(std::make_unique<RowListModel>(
          QList<QByteArray>{"metric", "heading", "symbol", "value", "tooltip", "selected"}, "metric")),
      m_bests(std::make_unique<RowListModel>(
          QList<QByteArray>{"title", "date", "value", "hasRecord", "tooltip", "dividerBefore"}))
{
}

// Defined here because the header only forward-declares RowListModel, and unique_ptr needs the
// full type to delete it.
StatsPageModel::~StatsPageModel() = default;

void StatsPageModel::derive()
{
    if (!stats())
        return;
    // The local variable hides the getter of the same name even in its own initialiser, so this->
    // is required. The same holds for metric below.
    const RiderStats::Period period = periodOf(this->period());
    const TrainingMetric metric = metricOf(this->metric());
    const QLocale locale = QLocale::system();
    // Cards, trend and bests all read this one result, so they cannot disagree within a
    // derivation.
    const RiderStats s = stats()->stats(period);

    QList<QVariantMap> periods;
    for (RiderStats::Period p : allPeriods())
        periods.append(QVariantMap{{"raw", int(p)}, {"label", periodLabel(p)}, {"selected", p == period}});
    m_periods->setRows(periods);
    QList<QVariantMap> cards;
    for (TrainingMetric m : allTrainingMetrics())
        cards.append(QVariantMap{{"metric", rawValue(m)}, {"heading", metricHeading(m)}, {"symbol", symbol(m)},
                                 {"value", valueText(m, s.totals, locale)}, {"tooltip", metricTooltip(m)},
                                 {"selected", m == metric}});
    m_cards->setRows(cards);

    TrendCardValue trend;
    trend.title = trendTitle(metric, s.daysPerBucket);
    trend.accessibleName = trendAccessibleName(metric);
    trend.buckets = int(s.buckets.size());
    // Without a comparison, hasComparison stays false and the texts stay empty, as the default
    // value has them.
    if (const auto comparison = trendComparison(s, metric, period, locale)) {
        trend.hasComparison = true;
        trend.comparisonText = comparison->text;
        trend.comparisonUp = comparison->up;
        trend.comparisonTooltip = comparison->tooltip;
    }
    if (const auto empty = trendEmptyState(s)) {
        trend.empty = true;
        trend.emptyTitle = empty->title;
        trend.emptyLine = empty->line;
    }

    QList<QVariantMap> bests;
    const QList<BestRow> rows = personalBests(s.rides, stats()->world(), historycalendar::systemZone(), locale);
    // The divider goes above the one row whose index equals lapRow.
    for (qsizetype i = 0; i < rows.size(); ++i)
        bests.append(QVariantMap{{"title", rows[i].title}, {"date", rows[i].dateText}, {"value", rows[i].valueText},
                                 {"hasRecord", rows[i].ride.has_value()}, {"tooltip", rows[i].tooltip},
                                 {"dividerBefore", i == lapRow}});
    m_bests->setRows(bests);

    // Filled by position, so the order must follow the members of StatsPageValue. Swapping two
    // neighbouring strings would still compile.
    m_page = StatsPageValue{ridesText(s.totals.count), activeDaysText(s.activeDays), s.totals.laps >= 1,
                            lapsText(s.totals.laps), statstext::lapsTooltip, trend, statstext::bestsHeading,
                            statstext::allTimeCaption};
    emit changed();
}

TrendChartModel::TrendChartModel(QObject *parent)
    : StatsViewModel(parent), m_levels(std::make_unique<RowListModel>(QList<QByteArray>{"y", "label"})),
      m_bars(std::make_unique<RowListModel>(QList<QByteArray>{"x", "width", "height", "radius", "selected"})),
      m_dates(std::make_unique<RowListModel>(QList<QByteArray>{"index", "x", "y", "text"}, "index"))
{
}

TrendChartModel::~TrendChartModel() = default;

void TrendChartModel::derive()
{
    // A width of zero or less leaves no room to lay out bars. Rows and chart value are cleared
    // together, and changed() is still emitted so that bindings drop the old footer.
    if (!stats() || !m_shown || m_width <= 0) {
        m_levels->setRows({});
        m_bars->setRows({});
        m_dates->setRows({});
        m_chart = {};
        emit changed();
        return;
    }
    const TrainingMetric metric = metricOf(this->metric());
    const QLocale locale = QLocale::system();
    const QTimeZone zone = historycalendar::systemZone();
    const RiderStats s = stats()->stats(periodOf(period()));
    // A negative hover index means no bucket is hovered: -1 is passed as nullopt and leaves the
    // choice to selectedBucket(), while 3 is passed as 3.
    const int selected = selectedBucket(s, m_hovered >= 0 ? std::optional<int>(m_hovered) : std::nullopt);
    const TrendGeometry g = trendGeometry(s, metric, m_width, m_height, m_labelWidth, selected, zone, locale);

    QList<QVariantMap> levels, bars, dates;
    for (const TrendLevel &l : g.levels)
        levels.append(QVariantMap{{"y", l.y}, {"label", l.label}});
    for (const TrendBar &b : g.bars)
        bars.append(QVariantMap{{"x", b.x}, {"width", b.width}, {"height", b.height}, {"radius", b.radius},
                                {"selected", b.selected}});
    for (const TrendDateLabel &d : g.dates)
        dates.append(QVariantMap{{"index", d.index}, {"x", d.x}, {"y", d.y}, {"text", d.text}});
    m_levels->setRows(levels);
    m_bars->setRows(bars);
    m_dates->setRows(dates);

    TrendChartValue chart;
    chart.top = g.top;
    chart.baseline = g.baseline;
    chart.plotWidth = g.plotWidth;
    chart.dot = g.selectedDot;
    chart.dotX = g.dotX;
    chart.selected = selected;
    // With no buckets the index has nothing to point at, so the footer texts stay empty.
    if (selected < s.buckets.size()) {
        const RiderStats::Bucket &b = s.buckets[selected];
        chart.bucketLabel = bucketLabel(b, zone, locale);
        chart.ridesText = footerRides(b.totals.count);
        chart.valueText = valueText(metric, b.totals, locale);
        chart.accessibleValue = chart.bucketLabel + statstext::valueSeparator + chart.valueText;
    }
    m_chart = chart;
    emit changed();
}

} // namespace pm::screens
