#pragma once

#include "ride/Workout.h"
#include "screens/IntervalSet.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QPainter;

namespace pm::screens {

class Builder;

// Where the power editor draws its bars and FTP line on a w × h rectangle.
struct PowerEditorLayout
{
    struct Bar
    {
        QRectF rect;
        std::int64_t watts = 0; // 0 for an invalid interval
        int zone = 0;
        bool selected = false;
        bool labelled = false;
    };
    double plotWidth = 0;  // W
    double plotHeight = 0; // H
    double baseline = 0;
    double ceiling = 0;
    double ftpY = 0;
    bool showZero = false;
    QList<Bar> bars;
};

// The bar's watts: the target with no bias for a valid interval, else 0.
std::int64_t editorWatts(const Interval &interval, std::int64_t ftp);
// The chart's top: ⌈max(ftp, highest target) × 1.25 / 25⌉ × 25, at most 850.
double editorCeiling(const QList<Interval> &blocks, std::int64_t ftp);
PowerEditorLayout layoutPowerEditor(const QList<Interval> &blocks, std::int64_t ftp, const IntervalSet &selection,
                                    double ceiling, double width, double height);
// The 0-based position of the bar under a press at x, chosen from x alone; none in the margins,
// at the plot's right end or on an empty plot.
std::optional<int> editorBarAt(const QList<Interval> &blocks, double x, double width, double height);
void paintPowerEditor(QPainter &painter, const PowerEditorLayout &layout, double width, double height);

// The builder's bar chart: one bar per interval of the builder's draft. A press selects the bar
// under it, and dragging up or down sets that interval's target live.
class PowerEditor : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::screens::Builder *builder READ builder WRITE setBuilder NOTIFY builderChanged)
    Q_PROPERTY(bool dragging READ dragging NOTIFY draggingChanged)
    Q_PROPERTY(double ceiling READ ceiling NOTIFY draggingChanged)

public:
    // The drag in progress: the dragged interval and the chart's top when it began.
    struct Edit
    {
        Interval original;
        double ceiling = 0;
    };

    explicit PowerEditor(QQuickItem *parent = nullptr);

    Builder *builder() const { return m_builder; }
    void setBuilder(Builder *builder);
    bool dragging() const { return m_edit.has_value(); }
    // The ceiling of the current drawing (frozen while dragging).
    double ceiling() const;

    void paint(QPainter *painter) override;

signals:
    void builderChanged();
    void draggingChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    void dragChanged(QPointF position);
    void endDrag();

    QPointer<Builder> m_builder;
    QMetaObject::Connection m_connection;
    std::optional<Edit> m_edit;
    QPointF m_start;
    bool m_pressed = false;
};

} // namespace pm::screens
