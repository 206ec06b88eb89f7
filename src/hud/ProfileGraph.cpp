#include "hud/ProfileGraph.h"

#include "hud/CardRules.h"
#include "hud/HudModel.h"
#include "ride/RideWorld.h"
#include "ui/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm::hud {

QPointF ProfileGraph::point(const RideWorld &world, double f, double w, double h)
{
    const double L = world.lapLength();
    const double e = world.elevation(f * L);
    const double lo = world.minimumElevation();
    const double hi = world.maximumElevation();
    return QPointF(7 + w * f, (h - 4) - (h - 8) * (e - lo) / std::max(hi - lo, 1.0));
}

void ProfileGraph::render(QPainter &painter, double W, double H, const RideWorld &world, bool marker,
                          double distance)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = W - 14;
    QPainterPath line;
    line.moveTo(point(world, 0, w, H));
    for (int i = 1; i <= 160; ++i)
        line.lineTo(point(world, i / 160.0, w, H));
    QPainterPath area = line;
    area.lineTo(w + 7, H);
    area.lineTo(7, H);
    area.closeSubpath();
    area.setFillRule(Qt::WindingFill);

    const QColor c = profileColor(world);
    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, ui::Palette::tint(c, 0.60));
    fill.setColorAt(1, ui::Palette::tint(c, 0.02));
    painter.fillPath(area, fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(c, 2));
    painter.drawPath(line);

    if (!marker)
        return;
    const double L = world.lapLength();
    if (!world.isRoute() && L > 0) {
        const double x0 = 7 + w * 250 / L;
        const double x1 = 7 + w * 450 / L;
        painter.fillRect(QRectF(x0, 0, std::max(x1 - x0, 2.0), H), QColor::fromRgbF(0, 1, 0, 0.45));
    }
    const QPointF P = point(world, profileFraction(world, distance), w, H);
    painter.fillRect(QRectF(P.x() - 1, P.y(), 2, H - P.y()), QColor::fromRgbF(1, 1, 1, 0.6));
    painter.setBrush(ui::Palette::accent());
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(P, 5, 5);
}

ProfileGraph::ProfileGraph(QQuickItem *parent) : HudCanvas(parent) {}

void ProfileGraph::setMarker(bool marker)
{
    if (m_marker == marker)
        return;
    m_marker = marker;
    emit markerChanged();
    update();
}

void ProfileGraph::paint(QPainter *painter)
{
    if (!source())
        return;
    const Ride &ride = source()->ride();
    render(*painter, width(), height(), ride.world, m_marker, profilePosition(ride));
}

} // namespace pm::hud
