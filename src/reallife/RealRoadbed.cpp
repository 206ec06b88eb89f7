/*
 * Cuts the road around the rider into short straight spans and finds the nearest one to a map
 * point. The constructor files each span under the bins it touches and their neighbours, so a
 * lookup reads a single bin. A point within 64 m of a filed span therefore finds it, while a road
 * farther off may be reported as infinitely far.
 */
#include "reallife/RealRoadbed.h"

#include "reallife/RealTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pm {

namespace {

// Bins far beyond any route (routes stay within 500 km of their origin) are never filled; points
// out there, or not finite, have no bin.
constexpr double binLimit = 1 << 24;

bool roadbedBin(Double2 point, std::int64_t &column, std::int64_t &row)
{
    // floor keeps bins equally wide across zero: x = -10 falls in bin -1, not in bin 0.
    const double c = std::floor(point.x / RealRoadbed::binSize);
    const double r = std::floor(point.y / RealRoadbed::binSize);
    // Written as a negation so that NaN fails too, and done before the casts, which are undefined
    // for values out of range.
    if (!(std::abs(c) < binLimit) || !(std::abs(r) < binLimit))
        return false;
    column = std::int64_t(c);
    row = std::int64_t(r);
    return true;
}

} // namespace

std::uint64_t RealRoadbed::key(std::int64_t column, std::int64_t row)
{
    // Column in the high half, row in the low: (-1, 2) gives 0xFFFFFFFF00000002. The unsigned step
    // keeps the sign of a negative row out of the column's half.
    return (std::uint64_t(std::uint32_t(std::int32_t(column))) << 32) | std::uint32_t(std::int32_t(row));
}

RealRoadbed::RealRoadbed(const RealTrack &track, double distance)
{
    if (!std::isfinite(distance))
        return;
    // Distances beyond the road frame's reach give the same straight continuation; keeping them
    // near the route keeps the step count bounded.
    const double rider = std::clamp(distance, -track.length() - 1000, 2 * track.length() + 1000);
    // Rounded down to a multiple of 6 m so that the sample places stay put as the rider moves: at
    // 1000 m, 680 becomes 678.
    const double a = std::floor((rider - behind) / spanLength) * spanLength;
    const double e = std::trunc(std::min(rider + ahead, track.length() + pastEnd));
    if (a + spanLength > e)
        return;

    const auto mapPoint = [](const Float3 &p) { return Double2{double(p.x), -double(p.z)}; };
    Float3 p = track.roadFrame(float(a)).position;
    for (double d = a + spanLength; d <= e; d += spanLength) {
        const Float3 q = track.roadFrame(float(d)).position;
        Span span;
        span.start = mapPoint(p);
        span.delta = {double(q.x) - double(p.x), double(p.z) - double(q.z)};
        span.y = double(p.y);
        span.rise = double(q.y) - double(p.y);
        // The lower bound avoids a division by zero; a span without length then acts as a point.
        span.scale = 1 / std::max(span.delta.x * span.delta.x + span.delta.y * span.delta.y, 1e-8);
        file(span);
        p = q;
    }
}

void RealRoadbed::file(const Span &span)
{
    const Double2 end{span.start.x + span.delta.x, span.start.y + span.delta.y};
    std::int64_t c0, r0, c1, r1;
    // A span with either corner outside the bin range is dropped whole.
    if (!roadbedBin({std::min(span.start.x, end.x), std::min(span.start.y, end.y)}, c0, r0)
        || !roadbedBin({std::max(span.start.x, end.x), std::max(span.start.y, end.y)}, c1, r1))
        return;
    for (std::int64_t c = c0 - 1; c <= c1 + 1; ++c)
        for (std::int64_t r = r0 - 1; r <= r1 + 1; ++r)
            m_bins[key(c, r)].push_back(span);
}

const std::vector<RealRoadbed::Span> &RealRoadbed::spans(Double2 point) const
{
    static const std::vector<Span> none;
    std::int64_t c, r;
    if (!roadbedBin(point, c, r))
        return none;
    const auto it = m_bins.find(key(c, r));
    return it == m_bins.end() ? none : it->second;
}

RealRoadbed::Nearest RealRoadbed::nearest(Double2 point) const
{
    const std::vector<Span> &candidates = spans(point);
    if (candidates.empty())
        return {std::numeric_limits<double>::infinity(), 0};
    double best = std::numeric_limits<double>::infinity();
    double height = 0;
    for (const Span &s : candidates) {
        const double lx = point.x - s.start.x;
        const double ly = point.y - s.start.y;
        // Place along the span from 0 to 1. For start (0, 0), delta (6, 0) and point (3, 4) it is
        // 18 / 36 = 0.5, which gives distance 4 and half the rise.
        const double t = std::clamp((lx * s.delta.x + ly * s.delta.y) * s.scale, 0.0, 1.0);
        const double dx = lx - s.delta.x * t;
        const double dy = ly - s.delta.y * t;
        const double q = dx * dx + dy * dy;
        // Strictly less, so on a tie the span earlier on the route sets the height.
        if (q < best) {
            best = q;
            height = s.y + s.rise * t;
        }
    }
    return {std::sqrt(best), height};
}

} // namespace pm
