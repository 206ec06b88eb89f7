#pragma once

#include "desktop/DesktopRules.h"
#include "hud/HudCanvas.h"
#include "hud/HudModel.h"

#include <QtQml/qqmlregistration.h>

class QPainter;

namespace pm::desktop {

// The floating HUD's traces: for each chosen metric a row with its average and a line of the
// last three minutes, with a shared time axis. Redrawn from the source's ride on every change.
class DesktopTraces : public pm::hud::HudCanvas
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool power READ power WRITE setPower NOTIFY flagsChanged)
    Q_PROPERTY(bool heart READ heart WRITE setHeart NOTIFY flagsChanged)
    Q_PROPERTY(bool cadence READ cadence WRITE setCadence NOTIFY flagsChanged)

public:
    explicit DesktopTraces(QQuickItem *parent = nullptr);

    // The rows shown, always in the order power, heart rate, cadence.
    static QList<TraceMetric> rows(bool power, bool heart, bool cadence);
    static void render(QPainter &painter, double width, double height, const Ride &ride,
                       const QList<TraceMetric> &rows);
    // Where a plotted point lands in its row rectangle.
    static QPointF place(const TracePlot &plot, const TracePlot::Point &p, const QRectF &r);

    bool power() const { return m_power; }
    bool heart() const { return m_heart; }
    bool cadence() const { return m_cadence; }
    void setPower(bool on);
    void setHeart(bool on);
    void setCadence(bool on);
    void paint(QPainter *painter) override;

signals:
    void flagsChanged();

private:
    bool m_power = true;
    bool m_heart = false;
    bool m_cadence = false;
};

} // namespace pm::desktop
