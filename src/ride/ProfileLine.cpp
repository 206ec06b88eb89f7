/*
 * Samples a world's elevation at even steps into heights scaled from 0 to 1, and optionally marks
 * a position on that line. The curve and the marker share level(), so the marker lies on the same
 * height scale.
 */
#include "ride/ProfileLine.h"

#include "ride/RideWorld.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

// The height of the course at fraction f: 0 at its lowest point, 1 at its highest.
double level(const RideWorld &world, double f)
{
    const double e = world.elevation(f * world.lapLength());
    const double lo = world.minimumElevation();
    const double hi = world.maximumElevation();
    // A range under 1 m is divided by 1, so a flat course does not divide by zero and a rise of
    // 0.3 m reaches only 0.3.
    return (e - lo) / std::max(hi - lo, 1.0);
}

} // namespace

ProfileLine ProfileLine::of(const RideWorld &world, bool marked, double distance)
{
    ProfileLine line;
    line.rgb = profileColor(world);
    line.levels.reserve(steps + 1);
    // Both ends are included, which gives steps + 1 points.
    for (int i = 0; i <= steps; ++i)
        line.levels.append(level(world, i / double(steps)));
    if (!marked)
        return line;
    const double L = world.lapLength();
    // On a 2000 m lap the segment runs from 0.125 to 0.225.
    if (!world.isRoute() && L > 0)
        line.segment = std::pair(250 / L, 450 / L);
    const double f = profileFraction(world, distance);
    line.marker = std::pair(f, level(world, f));
    return line;
}

double profileFraction(const RideWorld &world, double distance)
{
    const double L = world.lapLength();
    // Written as a negation so that a NaN length is caught too.
    if (!(L > 0) || !std::isfinite(distance))
        return 0;
    if (world.isRoute())
        return std::clamp(distance, 0.0, L) / L;
    // Lap worlds wrap: on a 2000 m lap, -500 m becomes 1500 m, or 0.75. Routes clamp to their ends
    // instead.
    double a = std::fmod(distance, L);
    if (a < 0)
        a += L;
    return a / L;
}

std::uint32_t profileColor(const RideWorld &world)
{
    switch (world.kind()) {
    case RideWorld::Kind::vuraz: return 0x4BD4FF;
    case RideWorld::Kind::dunes: return 0xFFC257;
    case RideWorld::Kind::fjord: return 0x73F2E7;
    case RideWorld::Kind::alpine: return 0xB9CCFF;
    case RideWorld::Kind::blossom: return 0xFF92BD;
    case RideWorld::Kind::canyon: return 0xFF8754;
    case RideWorld::Kind::ember: return 0xFF5441;
    case RideWorld::Kind::midnight: return 0xB88BFF;
    case RideWorld::Kind::real: break;
    }
    return 0x41E6BC;
}

} // namespace pm
