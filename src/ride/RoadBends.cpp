/*
 * Turns the curve of a route into limits on speed squared, from sideways grip v² = lateral ·
 * radius. update() samples the road every 8 m, measures the bend in the rider's cell, then looks
 * ahead and adds to each later bend the speed that braking can still take off.
 */
#include "ride/RoadBends.h"

#include "ride/Numeric.h"
#include "ride/RouteAccess.h"

#include <algorithm>
#include <cmath>

namespace pm {

double RoadBends::grip(RoadSurface surface)
{
    // Friction 0.45, 0.33 and 0.23 times 9.80665 m/s².
    switch (surface) {
    case RoadSurface::paved: return 4.4129925;
    case RoadSurface::hardpack: return 3.2361945;
    case RoadSurface::loose: return 2.2555295;
    }
    return 4.4129925;
}

double RoadBends::wetFactor(double wet)
{
    if (wet >= 0.003)
        return 0.4;
    if (wet > 0)
        return 0.7;
    return 1;
}

namespace {

// The speed² limit of the bend around the point t of a road whose horizontal position at a
// distance comes from `at`; +∞ on a straight.
template<typename At>
double bendLimit(At at, double t, double lateral)
{
    const auto a = at(t - 8);
    const auto b = at(t);
    const auto c = at(t + 8);
    const double ux = b.first - a.first, uz = b.second - a.second;
    const double vx = c.first - b.first, vz = c.second - b.second;
    const double cross = ux * vz - uz * vx;
    const double dot = ux * vx + uz * vz;
    // Angle between two chords of about 8 m. Turning 0.4 rad gives a radius of 8 / 0.4 = 20 m, so
    // 4.41 · 20 ≈ 88 m²/s² on dry paved road, or 9.4 m/s.
    const double angle = std::atan2(std::abs(cross), dot);
    if (!(angle > 0.001))
        return RoadBends::infinity;
    const double r = (std::hypot(ux, uz) + std::hypot(vx, vz)) / 2 / angle;
    return lateral * (r < 1 ? 1.0 : r);
}

} // namespace

void RoadBends::update(const RealTrack &route, RoadSurface surface, double position, double wet)
{
    const double c = static_cast<double>(numeric::rounded(position / 8)) * 8;
    const double lat = grip(surface) * wetFactor(wet);
    // The route is not compared, so one object must stay with one route.
    if (c == center && lat == lateral)
        return;
    center = c;
    lateral = lat;
    local = infinity;
    upcoming = infinity;
    const double length = routeaccess::length(route);
    if (c >= length)
        return;
    const auto at = [&route](double d) {
        const Vec3d p = routeaccess::pose(route, d).first;
        return std::pair<double, double>(p.x, p.z);
    };
    local = bendLimit(at, c, lat);
    if (c + 8 >= length)
        return;
    for (int k = 1; k <= 32; ++k) {
        const double t = c + 8.0 * k;
        if (!(t < length))
            break;
        const double limit = bendLimit(at, t, lat);
        // Braking at 0.55 · lat removes 1.1 · lat of v² per metre. The rider may be 4 m past the
        // cell's centre, hence the - 4: a limit of 88 at 40 m ahead allows about 263 now.
        if (std::isfinite(limit))
            upcoming = std::min(upcoming, limit + 1.1 * lat * (t - c - 4));
    }
}

} // namespace pm
