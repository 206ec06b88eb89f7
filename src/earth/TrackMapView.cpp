/*
 * Draws the route map in two stages. `frame()` samples the track into points in metres and settles
 * centre and scale; `render()` then turns metres into canvas points through `Frame::place` and
 * paints from the background up to the north mark. `paint()` only passes the item's fields to the
 * static `render()`, so the drawing itself needs no item. The setters store their value and emit
 * `changed`.
 */
#include "earth/TrackMapView.h"
#include "earth/MapLabel.h"

#include "reallife/RealTrack.h"
#include "reallife/TrackMap.h"
#include "ui/Palette.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace pm::earth {

namespace {
// The system's purple, for the other riders' markers.
const QColor otherRiderPurple = QColor::fromRgb(191, 90, 242);
} // namespace

TrackMapView::TrackMapView(QQuickItem *parent) : RouteCanvas(parent) {}

int TrackMapView::segments(double span)
{
    // One segment per 4 m: 1700 m gives 425, 10 m is raised to 8, and 7200 m or more stays at
    // 1800. The negated comparison also catches NaN, and the cap is applied before the conversion,
    // so the `int` can't overflow.
    const double n = std::floor(span * 0.25);
    if (!(n > 8))
        return 8;
    return int(std::min(n, 1800.0));
}

QVariant TrackMapView::streets() const { return QVariant::fromValue(m_streets); }

void TrackMapView::setStreets(const QVariant &streets)
{
    // A variant of another type yields a null pointer, which `paint()` treats as no streets.
    m_streets = streets.value<std::shared_ptr<const MapStreets>>();
    emit changed();
}

void TrackMapView::setOthers(const QVariant &others)
{
    m_others = others.value<QList<RealLocation>>();
    emit changed();
}

TrackMapView::Frame TrackMapView::frame(double W, double H, const RealTrack &track, double distance, bool overview)
{
    Frame f;
    f.width = W;
    f.height = H;
    const double length = track.length();
    const RealTrack::RoadFrame rider = track.roadFrame(static_cast<float>(distance));
    // North is minus z, so the position is negated. The direction keeps its z because `heading` is
    // (east, south), matching a canvas whose y grows downwards.
    f.rider = {rider.position.x, -rider.position.z};
    f.heading = {rider.direction.x, rider.direction.z};
    // The nearby view samples 850 m to each side of the rider, cut off at the route's ends.
    const double lo = overview ? 0 : std::max(distance - 850, 0.0);
    const double hi = overview ? length : std::min(distance + 850, length);
    // The exact comparison works because `hi` is assigned `length` itself whenever the range
    // reaches the end.
    f.finish = hi == length;
    const int n = segments(hi - lo);
    f.route.reserve(std::size_t(n) + 1);
    // Both ends are included, giving n + 1 points. As n is at least 8, `route` is never empty and
    // `render()` may call `back()`.
    for (int i = 0; i <= n; ++i) {
        const RealTrack::RoadFrame r = track.roadFrame(static_cast<float>(lo + (hi - lo) * i / n));
        f.route.emplace_back(r.position.x, -r.position.z);
    }
    f.centreEast = f.rider.x();
    f.centreNorth = f.rider.y();
    // The smaller ratio keeps the full 460 m × 255 m visible: a 920 × 255 canvas gets min(2, 1) =
    // 1 point per metre and shows more to the sides.
    f.scale = std::min(W / 460, H / 255);
    if (overview) {
        // The bounds start at the rider, so the marker fits even if it lies between two samples.
        double minE = f.rider.x(), maxE = minE, minN = f.rider.y(), maxN = minN;
        for (const QPointF &p : f.route) {
            minE = std::min(minE, p.x());
            maxE = std::max(maxE, p.x());
            minN = std::min(minN, p.y());
            maxN = std::max(maxN, p.y());
        }
        f.centreEast = (minE + maxE) / 2;
        f.centreNorth = (minN + maxN) / 2;
        // 35 and 29 points are kept free in total across width and height. The 10 m floor avoids
        // dividing by zero on a route without extent in one direction. On a 335 × 229 canvas, a
        // 1000 m × 400 m route gets min(0.3, 0.5) = 0.3.
        f.scale = std::min((W - 35) / std::max(maxE - minE, 10.0), (H - 29) / std::max(maxN - minN, 10.0));
    }
    return f;
}

QPainterPath TrackMapView::streetPath(const MapStreets &streets, const Frame &frame)
{
    QPainterPath path;
    for (const std::vector<Double2> &line : streets) {
        // `front()` needs at least one point.
        if (line.empty())
            continue;
        // Each street starts with its own move, so it isn't joined to the previous one.
        path.moveTo(frame.place(line.front().x, line.front().y));
        for (std::size_t i = 1; i < line.size(); ++i)
            path.lineTo(frame.place(line[i].x, line[i].y));
    }
    return path;
}

std::vector<TrackMapView::RiderMark> TrackMapView::riderMarks(const QList<RealLocation> &others, const TrackMap &map,
                                                              const Frame &frame)
{
    std::vector<RiderMark> marks;
    marks.reserve(std::size_t(others.size()));
    const bool named = frame.width > 330;
    for (const RealLocation &other : others) {
        // The route's own projection gives the same local east and north metres that `place`
        // expects.
        const Double2 p = map.point(other.latitude, other.longitude);
        marks.push_back({frame.place(p.x, p.y), named ? mapLabel(other.name, 15) : QString()});
    }
    return marks;
}

void TrackMapView::render(QPainter &painter, double W, double H, const RealTrack &track, double distance, bool overview,
                          const MapStreets &streets, const QList<RealLocation> &others)
{
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, W, H), 10, 10);
    // Set before any drawing, so that everything, the grid included, stays inside the rounded
    // corners.
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, W, H), QColor::fromRgbF(0.035f, 0.094f, 0.16f));

    const Frame f = frame(W, H, track, distance, overview);
    const double s = f.scale;

    // Grid.
    const double g = std::pow(10.0, std::ceil(std::log10(26 / std::max(s, 0.001))));
    // `g` is the first power of ten in metres that covers at least 26 points, and lines stand half
    // of it apart. At scale 1, `g` is 100 and the spacing 50 points; at 0.3 the 15 points are
    // raised to 25. This minimum also keeps the loops below advancing.
    const double p = std::max(s * g / 2, 25.0);
    QPainterPath grid;
    // The start is the canvas x of east 0, reduced to within one spacing of the left edge. The
    // grid is thus tied to the ground and slides past as the rider moves. `fmod` keeps the sign,
    // so the first line may lie outside the canvas, but the next one closes the gap.
    for (double x = std::fmod(W / 2 - s * f.centreEast, p); x <= W; x += p) {
        grid.moveTo(x, 0);
        grid.lineTo(x, H);
    }
    // The sign is opposite to that for x because north points up while y grows downwards.
    for (double y = std::fmod(H / 2 + s * f.centreNorth, p); y <= H; y += p) {
        grid.moveTo(0, y);
        grid.lineTo(W, y);
    }
    painter.setPen(QPen(QColor::fromRgbF(1, 1, 1, 0.06f), 1));
    painter.drawPath(grid);

    // Streets.
    if (!streets.empty()) {
        painter.setPen(QPen(QColor::fromRgbF(0.26f, 0.38f, 0.47f), 1.75));
        painter.drawPath(streetPath(streets, f));
    }

    // Route: a mint line with a dark casing.
    QPainterPath line;
    for (std::size_t i = 0; i < f.route.size(); ++i) {
        const QPointF q = f.place(f.route[i].x(), f.route[i].y());
        i == 0 ? line.moveTo(q) : line.lineTo(q);
    }
    // The 6 point casing goes first, so the 3 point line on top leaves 1.5 points of it on either
    // side.
    painter.setPen(QPen(pm::ui::Palette::background(), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);
    painter.setPen(QPen(pm::ui::Palette::mint(), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(line);

    // Fills a circle, then outlines it in white. It leaves a white pen and no brush behind, so
    // callers set their own pen before drawing anything else.
    const auto disc = [&](QPointF at, double r, const QColor &colour) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(at, r, r);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(QPen(Qt::white, 1.5));
        painter.drawEllipse(at, r, r);
    };
    // The last sample is the finish only when the drawn range reaches the route's end.
    if (f.finish)
        disc(f.place(f.route.back().x(), f.route.back().y()), 4.5, Qt::black);

    // Other riders, named on wide maps.
    QFont font = painter.font();
    font.setPixelSize(12);
    font.setBold(true);
    painter.setFont(font);
    for (const RiderMark &mark : riderMarks(others, track.map(), f)) {
        disc(mark.at, 5, otherRiderPurple);
        if (!mark.label.isEmpty()) {
            painter.setPen(Qt::white);
            // The box centres the name 14 points above the middle of the mark.
            painter.drawText(QRectF(mark.at.x() - 100, mark.at.y() - 24, 200, 20), Qt::AlignCenter, mark.label);
        }
    }

    // Drawn after the other riders, so the own marker stays on top where they overlap.
    const QPointF at = f.place(f.rider.x(), f.rider.y());
    disc(at, 6, pm::ui::Palette::accent());
    painter.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
    // `heading` already has y downwards and is added without a flip. At unit length the line ends
    // 12 points from the centre, 6 beyond the disc's radius.
    painter.drawLine(at, at + 12 * f.heading);

    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(pm::ui::Palette::muted());
    painter.drawText(QRectF(W - 22, 2, 20, 20), Qt::AlignCenter, QStringLiteral("N"));
}

void TrackMapView::paint(QPainter *painter)
{
    // A lasting empty list lets both branches below be const lvalues, so choosing between them
    // doesn't copy the streets.
    static const MapStreets none;
    if (m_track)
        render(*painter, width(), height(), *m_track, m_distance, m_overview, m_streets ? *m_streets : none, m_others);
}

} // namespace pm::earth
