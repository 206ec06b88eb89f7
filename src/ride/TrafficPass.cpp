/*
 * Computes a passing car's position and heading from its age alone, plus the rider's speed for
 * yaw(), so no motion state accumulates between calls.
 */
#include "ride/TrafficPass.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

constexpr double passLane = 1.79;
constexpr double leadSpeed = 2.7;

// Progress of the lane change, 0 before 2.7 s and 1 from 4.35 s (0 for a non-number age).
double laneProgress(double age)
{
    const double s = (age - 2.7) / 1.65;
    if (!(s > 0))
        return 0;
    return std::min(s, 1.0);
}

} // namespace

double TrafficPass::offset() const
{
    const double a = age - 2.0;
    if (a < 0)
        return a * approach;
    const double late = std::max(a - 3.0, 0.0);
    // Speed continues from approach at a = 0 and decays towards leadSpeed; from age 5 s the
    // quadratic term pulls the car away.
    return leadSpeed * a + (1.0 - std::exp(-a)) * (approach - leadSpeed) + 0.98 * late * late;
}

double TrafficPass::lateral() const
{
    const double s = laneProgress(age);
    return (3.0 - 2.0 * s) * s * s * (returnLane + passLane) - passLane;
}

double TrafficPass::yaw(double riderSpeed) const
{
    const double s0 = (age - 2.7) / 1.65;
    double side = 0;
    // This is the time derivative of the smoothstep in lateral().
    if (s0 >= 0 && s0 < 1)
        side = 6.0 * s0 * (1.0 - s0) * (returnLane + passLane) / 1.65;
    const double a = age - 2.0;
    double forward = riderSpeed + leadSpeed + (approach - leadSpeed) * std::exp(-std::max(a, 0.0));
    if (!(forward >= 8.0))
        forward = 8.0;
    return std::atan2(side, forward);
}

} // namespace pm
