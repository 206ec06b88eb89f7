/*
 * Paints the HUD's trace graph: a label column with icon, average and unit per metric on the left,
 * and a three-minute line per metric on the right over a common time grid. paint takes the ride
 * from the canvas's source, rows turns the three flags into an ordered list, and render draws from
 * its arguments alone, using place to map samples to pixels. Changing a flag emits one shared
 * signal and asks for a repaint.
 */
#include "desktop/DesktopTraces.h"

#include "hud/HudModel.h"
#include "ui/Fonts.h"
#include "ui/Icons.h"
#include "ui/Palette.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace pm::desktop {

DesktopTraces::DesktopTraces(QQuickItem *parent) : HudCanvas(parent) {}

QList<TraceMetric> DesktopTraces::rows(bool power, bool heart, bool cadence)
{
    QList<TraceMetric> out;
    if (power)
        out << TraceMetric::power;
    if (heart)
        out << TraceMetric::heart;
    if (cadence)
        out << TraceMetric::cadence;
    return out;
}

QPointF DesktopTraces::place(const TracePlot &plot, const TracePlot::Point &p, const QRectF &r)
{
    // The width stands for 180 seconds and y grows downwards, hence the subtraction from the
    // bottom. In a row 360 pixels wide, a point 45 s after plot.start lands 90 pixels from the
    // left; a value equal to plot.base sits on the bottom edge. plot.range must not be zero.
    return {r.left() + (p.t - plot.start) * r.width() / 180, r.bottom() - (p.v - plot.base) * r.height() / plot.range};
}

namespace {

QFont font(const QString &family, double size, int weight)
{
    QFont f(family);
    f.setPixelSize(std::max(1, int(size + 0.5)));
    f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace

void DesktopTraces::render(QPainter &painter, double W0, double H, const Ride &ride, const QList<TraceMetric> &rows)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    const int n = int(rows.size());
    // The bottom 15 pixels hold the caption and the time labels. For H = 105 and three rows, r is
    // 30, s is 21.9 and the column is 98 wide; one row gives r = 90, s capped at 25 and a column
    // of 110.
    const double r = (H - 15) / std::max(n, 1);
    const double s = std::min(0.73 * r, 25.0);
    const double column = s > 22 ? 110 : 98;

    // Label column.
    for (int j = 0; j < n; ++j) {
        const TraceStyle &style = traceStyle(rows[j]);
        const QColor color = pm::ui::Palette::colour(style.tone);
        const double cy = j * r + r / 2;
        double x = 0;
        painter.setPen(color);
        painter.setFont(font(pm::ui::Fonts::icons(), 14, 700));
        painter.drawText(QRectF(x, cy - 10, 17, 20), Qt::AlignCenter, pm::ui::Icons::glyph(style.icon));
        x += 21;
        const QString avg = traceAverage(ride, rows[j]);
        QFont valueFont = font(pm::ui::Fonts::rounded(), s, 700);
        // Space left for the number after the icon, a 4-pixel gap and the unit. A wider number
        // shrinks in proportion, down to 70 %: at s = 20, 80 pixels of text in 60 of room gives
        // size 15.
        const double room = column - x - 4 - QFontMetricsF(font(pm::ui::Fonts::rounded(), 12, 700)).horizontalAdvance(style.unit);
        const double natural = QFontMetricsF(valueFont).horizontalAdvance(avg);
        if (natural > room)
            valueFont = font(pm::ui::Fonts::rounded(), std::max(s * 0.7, s * room / natural), 700);
        painter.setFont(valueFont);
        painter.setPen(Qt::white);
        const QFontMetricsF vm(valueFont);
        const double baseline = cy + (vm.ascent() - vm.descent()) / 2;
        painter.drawText(QPointF(x, baseline), avg);
        x += vm.horizontalAdvance(avg) + 4;
        painter.setFont(font(pm::ui::Fonts::rounded(), 12, 700));
        painter.setPen(color);
        painter.drawText(QPointF(x, baseline), style.unit);
    }
    painter.setFont(font(pm::ui::Fonts::system(), 10, 900));
    painter.setPen(pm::ui::Palette::muted());
    painter.drawText(QRectF(0, H - 15, column, 15), Qt::AlignCenter, traceCaption(ride));

    // Canvas.
    if (n == 0)
        return;
    painter.translate(column + 8, 0);
    const double W = W0 - column - 8;
    QPen grid(pm::ui::Palette::line(), 0.8, Qt::DashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dashes in pen widths, so dividing by the width gives 2 pixels on and 3 off.
    grid.setDashPattern({2 / 0.8, 3 / 0.8});
    painter.setFont(font(pm::ui::Fonts::system(), 10, 600));
    for (int i = 0; i <= 3; ++i) {
        const double x = 2 + (W - 6) * i / 3;
        painter.setPen(grid);
        painter.drawLine(QPointF(x, 1), QPointF(x, H - 17));
        const QString label = i == 3 ? QStringLiteral("Now") : QStringLiteral("\u2212%1m").arg(3 - i);
        const double w = QFontMetricsF(painter.font()).horizontalAdvance(label);
        const double lx = i == 0 ? x : i == 3 ? x - w : x - w / 2;
        painter.setPen(pm::ui::Palette::muted());
        painter.drawText(QRectF(lx, H - 14, w + 1, 14), Qt::AlignVCenter | Qt::AlignLeft, label);
    }
    for (int j = 0; j < n; ++j) {
        if (j > 0)
            painter.fillRect(QRectF(2, j * r, W - 6, 0.6), pm::ui::Palette::line());
        const TracePlot plot = tracePlot(ride, rows[j]);
        if (plot.points.empty())
            continue;
        const QColor color = pm::ui::Palette::colour(traceStyle(rows[j]).tone);
        const QRectF R(2, j * r + 5, W - 6, r - 10);
        QPainterPath path;
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        for (const TracePlot::Point &p : plot.points) {
            const QPointF at = place(plot, p, R);
            // An unjoined point starts a new stretch and gets a dot, so a lone sample still shows.
            // The first point must be unjoined, as lineTo on an empty path starts from 0, 0.
            if (p.joined) {
                path.lineTo(at);
            } else {
                path.moveTo(at);
                painter.drawEllipse(QRectF(at.x() - 1, at.y() - 1, 2, 2));
            }
        }
        // Without clearing the brush, drawPath would also fill the shape enclosed by the line.
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(path);
        if (plot.live) {
            const QPointF at = place(plot, plot.points.back(), R);
            painter.setBrush(color);
            painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.8), 1));
            painter.drawEllipse(QRectF(at.x() - 3, at.y() - 3, 6, 6));
        }
    }
}

void DesktopTraces::setPower(bool on)
{
    if (on != m_power) {
        m_power = on;
        emit flagsChanged();
        update();
    }
}

void DesktopTraces::setHeart(bool on)
{
    if (on != m_heart) {
        m_heart = on;
        emit flagsChanged();
        update();
    }
}

void DesktopTraces::setCadence(bool on)
{
    if (on != m_cadence) {
        m_cadence = on;
        emit flagsChanged();
        update();
    }
}

void DesktopTraces::paint(QPainter *painter)
{
    if (!source())
        return;
    render(*painter, width(), height(), source()->ride(), rows(m_power, m_heart, m_cadence));
}

} // namespace pm::desktop
