/*
 * Reduces a ride to a Timeline in seconds and watts, then maps that to pixels and paints it.
 * paint() fills m_timeline through timeline() and hands it to chart(), which gets its block
 * rectangles from bars(). Both take their coordinates from Plot, so blocks, grid and trace line
 * up. In the Timeline, ridden blocks come first and planned ones follow, meeting at the present
 * moment.
 */
#include "hud/WorkoutGraph.h"

#include "hud/HudModel.h"
#include "ride/Numeric.h"
#include "ride/Ride.h"
#include "ui/Palette.h"
#include "ui/PowerZone.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace pm::hud {

QString WorkoutGraph::rawValue(Scale scale)
{
    switch (scale) {
    case Scale::minute: return QStringLiteral("1m");
    case Scale::five: return QStringLiteral("5m");
    case Scale::all: break;
    }
    return QStringLiteral("All");
}

std::optional<WorkoutGraph::Scale> WorkoutGraph::scaleFromRawValue(const QString &text)
{
    // The inverse of rawValue(), found by search, so a new scale has to be in allScales() as well.
    // The text must match exactly, case included.
    for (Scale s : allScales()) {
        if (rawValue(s) == text)
            return s;
    }
    return std::nullopt;
}

WorkoutGraph::Timeline WorkoutGraph::timeline(const Ride &ride, Scale scale, int columns)
{
    Timeline out;
    timeline(ride, scale, columns, out);
    return out;
}

void WorkoutGraph::timeline(const Ride &ride, Scale scale, int columns, Timeline &out)
{
    // clear() keeps the vectors' capacity, so a reused Timeline seldom allocates. The remaining
    // fields are all assigned below, so nothing from the last call survives.
    out.blocks.clear();
    out.trace.clear();
    const qsizetype count = ride.blocks.size();
    // A negative index is read as the first block, so the whole plan still lies ahead.
    const qsizetype from = std::max<qsizetype>(ride.index, 0);
    const double elapsed = ride.elapsed;

    // Planned end.
    std::int64_t remaining = 0;
    for (qsizetype i = from; i < count; ++i)
        remaining += ride.blocks[i].seconds;
    // The sum counts the current block in full, so its ridden part is taken out again. Blocks of
    // 300 and 600 s with 100 s ridden give 900 + 100 - 100 = 900.
    const double total = static_cast<double>(remaining) + elapsed - ride.blockElapsed;

    // Window.
    const double limit = scale == Scale::minute ? 60 : 300;
    double length = 0;
    // A fixed window applies only to a ride longer than it. With 60 s, an elapsed time of 20 shows
    // 0 to 60 and one of 100 shows 40 to 100, so from 60 s on the present sits at the right edge.
    if (scale != Scale::all && total > limit) {
        out.start = std::max(elapsed - limit, 0.0);
        length = limit;
    } else {
        // Time ridden beyond the total slides the window: a total of 900 at 930 s shows 30 to 930.
        // The minimum length of 1 keeps Plot::x() from dividing by zero.
        out.start = std::max(elapsed - total, 0.0);
        length = std::max(total, 1.0);
    }
    out.end = out.start + length;
    out.now = elapsed;
    out.ftp = ride.rider.ftp;
    // Starting at 50 or more keeps the ceiling above zero, which Plot::y() divides by.
    std::int64_t peak = std::max<std::int64_t>(ride.rider.ftp, 50);

    // History: recorded targets and the measured power, thinned per column.
    const qsizetype n = ride.points.size();
    // The window's start in seconds serves as a point index, which relies on one recorded point
    // per second.
    const qsizetype first = std::min<qsizetype>(n, numeric::floored(out.start, 0, 0, n));
    if (first < n) {
        // Rounds down, so there can be more buckets than columns: 1000 points over 400 columns
        // give 500 buckets of 2.
        const qsizetype bucket = std::max<qsizetype>((n - first) / std::max(columns, 1), 1);
        const RidePoint *points = ride.points.constData();
        for (qsizetype b = first; b < n; b += bucket) {
            const qsizetype stop = std::min(n, b + bucket);
            qsizetype lo = b, hi = b;
            for (qsizetype i = b; i < stop; ++i) {
                const RidePoint &pt = points[i];
                // Each point is compared with its predecessor, not just the ones kept for the
                // trace, so a target change inside a bucket still starts a block at its own
                // second.
                if (i == first || pt.erg != points[i - 1].erg) {
                    const double segmentFrom = std::max(out.start, static_cast<double>(pt.second) - 1);
                    if (!out.blocks.empty())
                        out.blocks.back().to = segmentFrom;
                    // The segment runs to the present for now. The next change of target cuts it
                    // short, and the last segment keeps this end.
                    out.blocks.push_back(Target{segmentFrom, elapsed, pt.erg});
                    peak = std::max(peak, pt.erg.value_or(0));
                }
                if (pt.watts < points[lo].watts)
                    lo = i;
                if (pt.watts > points[hi].watts)
                    hi = i;
            }
            // Keeping both extremes preserves short spikes despite the thinning. They go in by
            // index, so the line never runs backwards, and a bucket of equal readings adds a
            // single point.
            const qsizetype a = std::min(lo, hi), z = std::max(lo, hi);
            out.trace.push_back({static_cast<double>(points[a].second), points[a].watts});
            if (z != a)
                out.trace.push_back({static_cast<double>(points[z].second), points[z].watts});
            peak = std::max(peak, points[hi].watts);
        }
    }

    // Present.
    out.trace.push_back({elapsed, ride.watts});
    peak = std::max(peak, ride.watts);

    // Plan. An overrunning current block ends now, never before.
    double cursor = elapsed;
    for (qsizetype i = from; i < count && cursor < out.end; ++i) {
        const Interval &block = ride.blocks[i];
        std::optional<std::int64_t> target;
        // A block below 1 percent stays without a target, which bars() shows as open.
        if (block.percent >= 1)
            target = block.targetWatts(ride.rider.ftp, ride.bias);
        // Only the current block has ridden time to subtract: 300 s with 100 ridden, at 100 s
        // elapsed, ends at 300. The cursor moves on by this full end, while the drawn block is cut
        // at the window's edge.
        double blockEnd = cursor + static_cast<double>(block.seconds) - (i == ride.index ? ride.blockElapsed : 0);
        blockEnd = std::max(blockEnd, cursor);
        out.blocks.push_back(Target{cursor, std::min(blockEnd, out.end), target});
        peak = std::max(peak, target.value_or(0));
        cursor = blockEnd;
    }

    out.completion = total < 1 ? std::min(elapsed, 1.0) : std::min(elapsed / total, 1.0);
    // Rounds up to a multiple of 50: 251 gives 300, while 250 stays 250.
    out.ceiling = (peak + 49) / 50 * 50;
}

namespace {

// Keeps a reference to the Timeline, which must outlive it.
struct Plot
{
    double width, height, w, b, h;
    const WorkoutGraph::Timeline &t;
    double x(double time) const { return 37 + w * (time - t.start) / (t.end - t.start); }
    double y(double p) const { return b - h * p / static_cast<double>(t.ceiling); }
};

// Leaves 37 px on the left for the watt labels, 5 on the right, and 6 above and below. At 442 by
// 112, x runs from 37 to 437 and y from 106 at 0 W up to 6 at the ceiling.
Plot plotOf(const WorkoutGraph::Timeline &t, double width, double height)
{
    return Plot{width, height, width - 42, height - 6, height - 12, t};
}

} // namespace

std::vector<WorkoutGraph::Bar> WorkoutGraph::bars(const Timeline &t, double width, double height)
{
    const Plot plot = plotOf(t, width, height);
    std::vector<Bar> out;
    out.reserve(t.blocks.size());
    for (const Target &segment : t.blocks) {
        Bar bar;
        bar.open = !segment.watts;
        // An open block has no level of its own, so it is drawn as high as the FTP.
        const std::int64_t level = segment.watts.value_or(t.ftp);
        bar.color = bar.open ? ui::Palette::muted()
                             : ui::Palette::zoneColor(static_cast<double>(*segment.watts) / static_cast<double>(t.ftp));
        const double x0 = plot.x(segment.from);
        double bw = plot.x(segment.to) - x0;
        // Takes a gap out of wider blocks only and keeps very short ones visible: 10 px becomes
        // 8.5, 3 stays 3, and 0.2 becomes 0.7.
        if (bw > 4)
            bw -= 1.5;
        bw = std::max(bw, 0.7);
        const double top = plot.y(static_cast<double>(level));
        bar.rect = QRectF(x0, top, bw, plot.b - top);
        // timeline() splits the running block at the present, so its ridden part is dimmed and the
        // rest stays bright.
        bar.opacity = bar.open ? 0.14 : (segment.to <= t.now ? 0.36 : 0.75);
        bar.openLabel = bar.open && bw > 45;
        out.push_back(bar);
    }
    return out;
}

void WorkoutGraph::chart(QPainter &painter, double width, double height, const Timeline &t)
{
    const Plot plot = plotOf(t, width, height);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);

    // Scale and grid.
    QFont scaleFont = painter.font();
    scaleFont.setPixelSize(10);
    scaleFont.setWeight(QFont::DemiBold);
    const std::int64_t levels[3] = {0, t.ceiling / 2, t.ceiling};
    for (int i = 0; i < 3; ++i) {
        const double y = plot.y(static_cast<double>(levels[i]));
        const QString label = QString::number(levels[i]) + (i == 2 ? QStringLiteral("W") : QString());
        painter.setFont(scaleFont);
        painter.setPen(ui::Palette::muted());
        painter.drawText(QRectF(0, y - 8, 31, 16), Qt::AlignRight | Qt::AlignVCenter, label);
        painter.setPen(QPen(ui::Palette::line(), 0.75));
        painter.drawLine(QPointF(37, y), QPointF(width - 5, y));
    }

    // Blocks.
    QFont openFont = painter.font();
    openFont.setPixelSize(10);
    openFont.setBold(true);
    const std::vector<Bar> list = bars(t, width, height);
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Bar &bar = list[i];
        QLinearGradient fill(bar.rect.topLeft(), QPointF(bar.rect.left(), plot.b));
        fill.setColorAt(0, ui::Palette::tint(bar.color, bar.opacity));
        fill.setColorAt(1, ui::Palette::tint(bar.color, bar.opacity * 0.4));
        const double r = std::min(bar.rect.width() / 2, 2.0);
        QPainterPath path;
        path.addRoundedRect(bar.rect, r, r);
        painter.fillPath(path, fill);
        if (!bar.open) {
            painter.setPen(QPen(bar.color, 1.6));
            painter.drawLine(bar.rect.topLeft(), bar.rect.topRight());
        }
        if (bar.openLabel) {
            painter.setFont(openFont);
            painter.setPen(ui::Palette::muted());
            painter.drawText(bar.rect, Qt::AlignCenter, QStringLiteral("OPEN"));
        }
    }

    // FTP line.
    if (t.ftp < t.ceiling - 15) {
        QPen dash(QColor::fromRgbF(1, 1, 1, 0.32), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        dash.setDashPattern({4, 4});
        painter.setPen(dash);
        const double y = plot.y(static_cast<double>(t.ftp));
        painter.drawLine(QPointF(37, y), QPointF(width - 5, y));
    }

    // Present marker.
    const double nowX = plot.x(t.now);
    painter.fillRect(QRectF(nowX - 0.8, 1, 1.6, plot.b), QColor::fromRgbF(1, 1, 1, 0.78));

    // Measured power.
    if (!t.trace.empty()) {
        QPainterPath line;
        line.moveTo(plot.x(t.trace.front().second), plot.y(static_cast<double>(t.trace.front().watts)));
        for (std::size_t i = 1; i < t.trace.size(); ++i)
            line.lineTo(plot.x(t.trace[i].second), plot.y(static_cast<double>(t.trace[i].watts)));
        painter.setBrush(Qt::NoBrush);
        // The same path is drawn twice, first wider in the background colour, so the white line
        // stands out against the blocks.
        painter.setPen(QPen(ui::Palette::tint(ui::Palette::background(), 0.83), 3.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);
        painter.setPen(QPen(Qt::white, 1.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(line);
    }

    // Current point.
    const double lastWatts = t.trace.empty() ? 0 : static_cast<double>(t.trace.back().watts);
    painter.setPen(QPen(ui::Palette::background(), 1.5));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(nowX, plot.y(lastWatts)), 3.8, 3.8);

    // Progress.
    painter.fillRect(QRectF(37, plot.b + 3, plot.w, 2), ui::Palette::line());
    painter.fillRect(QRectF(37, plot.b + 3, plot.w * t.completion, 2), ui::Palette::accent());
}

WorkoutGraph::WorkoutGraph(QQuickItem *parent) : HudCanvas(parent) {}

void WorkoutGraph::setScaleRaw(const QString &raw)
{
    const auto s = scaleFromRawValue(raw);
    // An unknown label is ignored, and setting the current one emits nothing, so a binding that
    // writes the value back ends here.
    if (!s || *s == m_scale)
        return;
    m_scale = *s;
    emit scaleChanged();
    update();
}

void WorkoutGraph::paint(QPainter *painter)
{
    if (!source())
        return;
    const int columns = static_cast<int>(numeric::truncated(width() - 40, 0, 0, 100000));
    timeline(source()->ride(), m_scale, columns, m_timeline);
    chart(*painter, width(), height(), m_timeline);
}

} // namespace pm::hud
