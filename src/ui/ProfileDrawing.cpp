/*
 * Paints back to front: filled area, outline, segment band, then marker, so that the dot stays on
 * top. The painter's hint, pen and brush are left changed for the caller.
 */
#include "ui/ProfileDrawing.h"

#include "ui/Palette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm::ui {

void drawProfile(QPainter &painter, double W, double H, const QList<double> &levels, const QColor &c,
                 const std::optional<std::pair<double, double>> &segment,
                 const std::optional<std::pair<double, double>> &marker)
{
    if (levels.size() < 2)
        return;
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Leaves 7 units at each side, so the marker's dot fits at both ends: a width of 114 spans x 7
    // to 107.
    const double w = W - 14;
    // The canvas point of the course at fraction f and height level.
    const auto point = [&](double f, double level) { return QPointF(7 + w * f, (H - 4) - (H - 8) * level); };
    // A double, so that i / steps keeps its fraction: with five levels, the second lies at 0.25.
    const double steps = double(levels.size() - 1);
    QPainterPath line;
    line.moveTo(point(0, levels.first()));
    for (qsizetype i = 1; i < levels.size(); ++i)
        line.lineTo(point(i / steps, levels[i]));
    // Only the copy is closed along the bottom; the outline stays open and is stroked without
    // those edges.
    QPainterPath area = line;
    area.lineTo(w + 7, H);
    area.lineTo(7, H);
    area.closeSubpath();
    area.setFillRule(Qt::WindingFill);

    QLinearGradient fill(0, 0, 0, H);
    fill.setColorAt(0, Palette::tint(c, 0.60));
    fill.setColorAt(1, Palette::tint(c, 0.02));
    painter.fillPath(area, fill);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(c, 2));
    painter.drawPath(line);

    if (segment) {
        const double x0 = 7 + w * segment->first;
        const double x1 = 7 + w * segment->second;
        // Keeps a very short segment visible, at least 2 units wide.
        painter.fillRect(QRectF(x0, 0, std::max(x1 - x0, 2.0), H), QColor::fromRgbF(0, 1, 0, 0.45));
    }
    if (!marker)
        return;
    const QPointF P = point(marker->first, marker->second);
    painter.fillRect(QRectF(P.x() - 1, P.y(), 2, H - P.y()), QColor::fromRgbF(1, 1, 1, 0.6));
    painter.setBrush(Palette::accent());
    painter.setPen(QPen(Qt::white, 2));
    painter.drawEllipse(P, 5, 5);
}

} // namespace pm::ui
