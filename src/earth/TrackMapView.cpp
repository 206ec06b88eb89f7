#include "earth/TrackMapView.h"

#include "reallife/RealTrack.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pm::earth {

TrackMapView::TrackMapView(QQuickItem *parent) : RouteCanvas(parent) {}

int TrackMapView::segments(double span)
{
    const double n = std::floor(span * 0.25);
    if (!(n > 8))
        return 8;
    return int(std::min(n, 1800.0));
}

void TrackMapView::render(QPainter &painter, double W, double H, const RealTrack &track, double distance, bool overview)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, W, H), 10, 10);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, W, H), QColor::fromRgbF(0.035f, 0.094f, 0.16f));

    const double length = track.length();
    const RealTrack::RoadFrame rider = track.roadFrame(static_cast<float>(distance));
    const double re = rider.position.x, rn = -rider.position.z;
    const double lo = overview ? 0 : std::max(distance - 850, 0.0);
    const double hi = overview ? length : std::min(distance + 850, length);
    const int n = segments(hi - lo);
    std::vector<QPointF> points; // (east, north)
    points.reserve(std::size_t(n) + 1);
    for (int i = 0; i <= n; ++i) {
        const RealTrack::RoadFrame f = track.roadFrame(static_cast<float>(lo + (hi - lo) * i / n));
        points.emplace_back(f.position.x, -f.position.z);
    }
    double ce = re, cn = rn, s = std::min(W / 460, H / 255);
    if (overview) {
        double minE = re, maxE = re, minN = rn, maxN = rn;
        for (const QPointF &p : points) {
            minE = std::min(minE, p.x());
            maxE = std::max(maxE, p.x());
            minN = std::min(minN, p.y());
            maxN = std::max(maxN, p.y());
        }
        ce = (minE + maxE) / 2;
        cn = (minN + maxN) / 2;
        s = std::min((W - 35) / std::max(maxE - minE, 10.0), (H - 29) / std::max(maxN - minN, 10.0));
    }
    const auto place = [&](double e, double no) { return QPointF(W / 2 + s * (e - ce), H / 2 - s * (no - cn)); };

    // Grid.
    const double g = std::pow(10.0, std::ceil(std::log10(26 / std::max(s, 0.001))));
    const double p = std::max(s * g / 2, 25.0);
    QPainterPath grid;
    for (double x = std::fmod(W / 2 - s * ce, p); x <= W; x += p) {
        grid.moveTo(x, 0);
        grid.lineTo(x, H);
    }
    for (double y = std::fmod(H / 2 + s * cn, p); y <= H; y += p) {
        grid.moveTo(0, y);
        grid.lineTo(W, y);
    }
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.06f), 1));
    painter.drawPath(grid);

    // Route: a mint line with a dark casing.
    QPainterPath line;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const QPointF q = place(points[i].x(), points[i].y());
        i == 0 ? line.moveTo(q) : line.lineTo(q);
    }
    painter.setPen(QPen(pm::ui::Palette::background(), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
    painter.setPen(QPen(pm::ui::Palette::mint(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);

    const auto disc = [&](QPointF at, double r, const QColor &colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(at, r, r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(at, r, r);
    };
    if (hi == length)
        disc(place(points.back().x(), points.back().y()), 4.5, Qt::black);

    const QPointF at = place(re, rn);
    disc(at, 6, pm::ui::Palette::accent());
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(at, at + QPointF(12 * rider.direction.x, 12 * rider.direction.z));

    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(pm::ui::Palette::muted());
    painter.drawText(QRectF(W - 22, 2, 20, 20), Qt::AlignCenter, QStringLiteral("N"));
}

void TrackMapView::paint(QPainter *painter)
{
    if (m_track)
        render(*painter, width(), height(), *m_track, m_distance, m_overview);
}

} // namespace pm::earth
