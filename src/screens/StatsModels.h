#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlparserstatus.h>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QAbstractItemModel;

namespace pm {
class RowListModel;
}

namespace pm::screens {

class TrainingStats;

// The trend card's title, comparison and empty state, as the statistics page shows them.
struct TrendCardValue {
    Q_GADGET
    QML_VALUE_TYPE(trendCard)
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QString accessibleName MEMBER accessibleName)
    Q_PROPERTY(int buckets MEMBER buckets)
    Q_PROPERTY(bool hasComparison MEMBER hasComparison)
    Q_PROPERTY(QString comparisonText MEMBER comparisonText)
    Q_PROPERTY(bool comparisonUp MEMBER comparisonUp)
    Q_PROPERTY(QString comparisonTooltip MEMBER comparisonTooltip)
    Q_PROPERTY(bool empty MEMBER empty)
    Q_PROPERTY(QString emptyTitle MEMBER emptyTitle)
    Q_PROPERTY(QString emptyLine MEMBER emptyLine)

public:
    QString title, accessibleName;
    int buckets = 0;
    bool hasComparison = false;
    QString comparisonText;
    bool comparisonUp = false;
    QString comparisonTooltip;
    bool empty = false;
    QString emptyTitle, emptyLine;
    friend bool operator==(const TrendCardValue &, const TrendCardValue &) = default;
};

// The statistics page's header and headings, with its trend card.
struct StatsPageValue {
    Q_GADGET
    QML_VALUE_TYPE(statsPage)
    Q_PROPERTY(QString ridesText MEMBER ridesText)
    Q_PROPERTY(QString activeDaysText MEMBER activeDaysText)
    Q_PROPERTY(bool hasLaps MEMBER hasLaps)
    Q_PROPERTY(QString lapsText MEMBER lapsText)
    Q_PROPERTY(QString lapsTooltip MEMBER lapsTooltip)
    Q_PROPERTY(pm::screens::TrendCardValue trend MEMBER trend)
    Q_PROPERTY(QString bestsHeading MEMBER bestsHeading)
    Q_PROPERTY(QString allTime MEMBER allTime)

public:
    QString ridesText, activeDaysText;
    bool hasLaps = false;
    QString lapsText, lapsTooltip;
    TrendCardValue trend;
    QString bestsHeading, allTime;
    friend bool operator==(const StatsPageValue &, const StatsPageValue &) = default;
};

// The trend chart's scale and the selected bucket's footer; empty while the chart is hidden.
struct TrendChartValue {
    Q_GADGET
    QML_VALUE_TYPE(trendChart)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double baseline MEMBER baseline)
    Q_PROPERTY(double plotWidth MEMBER plotWidth)
    Q_PROPERTY(bool dot MEMBER dot)
    Q_PROPERTY(double dotX MEMBER dotX)
    Q_PROPERTY(int selected MEMBER selected)
    Q_PROPERTY(QString bucketLabel MEMBER bucketLabel)
    Q_PROPERTY(QString ridesText MEMBER ridesText)
    Q_PROPERTY(QString valueText MEMBER valueText)
    Q_PROPERTY(QString accessibleValue MEMBER accessibleValue)

public:
    double top = 0, baseline = 0, plotWidth = 0;
    bool dot = false;
    double dotX = 0;
    int selected = 0;
    QString bucketLabel, ridesText, valueText, accessibleValue;
    friend bool operator==(const TrendChartValue &, const TrendChartValue &) = default;
};

// What the statistics page and its trend chart share: one period (7, 30 or 0) and one metric (a
// raw value) over `stats`, derived again whenever one of them changes, once the component is
// complete.
class StatsViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_MOC_INCLUDE("screens/TrainingStats.h")
    Q_PROPERTY(pm::screens::TrainingStats *stats READ stats WRITE setStats NOTIFY inputsChanged)
    Q_PROPERTY(int period READ period WRITE setPeriod NOTIFY inputsChanged)
    Q_PROPERTY(QString metric READ metric WRITE setMetric NOTIFY inputsChanged)

public:
    TrainingStats *stats() const { return m_stats; }
    void setStats(TrainingStats *stats);
    int period() const { return m_period; }
    void setPeriod(int period) { set(m_period, period); }
    QString metric() const { return m_metric; }
    void setMetric(const QString &metric) { set(m_metric, metric); }

    void classBegin() override { m_complete = false; }
    void componentComplete() override;

signals:
    void inputsChanged();
    void changed();

protected:
    explicit StatsViewModel(QObject *parent) : QObject(parent) {}

    template<class T>
    void set(T &member, const T &value)
    {
        if (member == value)
            return;
        member = value;
        emit inputsChanged();
        refresh();
    }
    // Called only once the component is complete.
    virtual void derive() = 0;

private:
    void refresh();

    QPointer<TrainingStats> m_stats;
    int m_period = 30;
    QString m_metric = QStringLiteral("Distance");
    bool m_complete = true;
};

// The statistics page of one period and one metric over `stats`. Made by the page, which keeps
// the period and metric.
class StatsPageModel : public pm::screens::StatsViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("base/RowListModel.h")
    Q_PROPERTY(pm::screens::StatsPageValue page READ page NOTIFY changed)
    // The period picker, by raw: raw, label, selected.
    Q_PROPERTY(QAbstractItemModel *periods READ periods CONSTANT)
    // The metric cards, by metric: metric, heading, symbol, value, tooltip, selected.
    Q_PROPERTY(QAbstractItemModel *cards READ cards CONSTANT)
    // The personal bests in order: title, date, value, hasRecord, tooltip, dividerBefore.
    Q_PROPERTY(QAbstractItemModel *bests READ bests CONSTANT)

public:
    explicit StatsPageModel(QObject *parent = nullptr);
    ~StatsPageModel() override;

    const StatsPageValue &page() const { return m_page; }
    RowListModel *periods() const { return m_periods.get(); }
    RowListModel *cards() const { return m_cards.get(); }
    RowListModel *bests() const { return m_bests.get(); }

private:
    void derive() override;

    StatsPageValue m_page;
    std::unique_ptr<RowListModel> m_periods, m_cards, m_bests;
};

// The trend canvas of `width` × `height` with `labelWidth` for the value axis, for one period and
// metric over `stats`, with the hovered bucket (-1: none). Derived again whenever one of them
// changes; empty while not `shown`. Levels, bars and date labels change row by row, so moving the
// pointer only changes the bars it selects.
class TrendChartModel : public pm::screens::StatsViewModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("base/RowListModel.h")
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY inputsChanged)
    Q_PROPERTY(double height READ height WRITE setHeight NOTIFY inputsChanged)
    Q_PROPERTY(double labelWidth READ labelWidth WRITE setLabelWidth NOTIFY inputsChanged)
    Q_PROPERTY(int hovered READ hovered WRITE setHovered NOTIFY inputsChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY inputsChanged)
    Q_PROPERTY(pm::screens::TrendChartValue chart READ chart NOTIFY changed)
    // The value axis, bottom to top: y, label.
    Q_PROPERTY(QAbstractItemModel *levels READ levels CONSTANT)
    // One bar per bucket: x (centre), width, height, radius, selected.
    Q_PROPERTY(QAbstractItemModel *bars READ bars CONSTANT)
    // The date labels: index, x, y (centre), text.
    Q_PROPERTY(QAbstractItemModel *dates READ dates CONSTANT)

public:
    explicit TrendChartModel(QObject *parent = nullptr);
    ~TrendChartModel() override;

    double width() const { return m_width; }
    double height() const { return m_height; }
    double labelWidth() const { return m_labelWidth; }
    int hovered() const { return m_hovered; }
    bool shown() const { return m_shown; }
    void setWidth(double width) { set(m_width, width); }
    void setHeight(double height) { set(m_height, height); }
    void setLabelWidth(double labelWidth) { set(m_labelWidth, labelWidth); }
    void setHovered(int hovered) { set(m_hovered, hovered); }
    void setShown(bool shown) { set(m_shown, shown); }

    const TrendChartValue &chart() const { return m_chart; }
    RowListModel *levels() const { return m_levels.get(); }
    RowListModel *bars() const { return m_bars.get(); }
    RowListModel *dates() const { return m_dates.get(); }

private:
    void derive() override;

    double m_width = 0, m_height = 0, m_labelWidth = 56;
    int m_hovered = -1;
    bool m_shown = true;
    TrendChartValue m_chart;
    std::unique_ptr<RowListModel> m_levels, m_bars, m_dates;
};

} // namespace pm::screens
