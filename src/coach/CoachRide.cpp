/*
 * Copies a live ride into a CoachRideState, passing its numbers through clampToInt where an int is
 * wanted, keeping missing readings missing and working out the grade at the rider's position on
 * the course.
 */
#include "coach/CoachRide.h"

#include "coach/CoachMath.h"
#include "ride/Ride.h"

#include <cmath>

namespace pm::coach {

namespace {

// A missing reading stays missing instead of becoming 0, which would look like a real measurement.
std::optional<int> narrowed(const std::optional<std::int64_t> &value)
{
    if (!value)
        return std::nullopt;
    return clampToInt(*value);
}

} // namespace

CoachRideState coachRideState(const pm::Ride &ride)
{
    CoachRideState state;
    state.input = pm::rawValue(ride.source);
    state.mode = pm::rawValue(ride.mode);
    state.elapsed = ride.elapsed;
    state.ftp = clampToInt(ride.rider.ftp);
    state.watts = clampToInt(ride.watts);
    state.rpm = narrowed(ride.rpm);
    state.heart = narrowed(ride.heart);
    state.gear = clampToInt(ride.gear);
    state.blocks.reserve(ride.blocks.size());
    for (const pm::Interval &block : ride.blocks)
        state.blocks.append({clampToInt(block.seconds), clampToInt(block.percent), block.absolute});
    state.index = clampToInt(ride.index);
    state.blockElapsed = ride.blockElapsed;
    state.bias = clampToInt(ride.bias);
    // Only a route passes its lap length; for other worlds the position is worked out without one.
    const double position = coachCoursePosition(ride.routeOffset, ride.distance,
                                                ride.world.isRoute() ? std::optional<double>(ride.world.lapLength())
                                                                     : std::nullopt);
    const double grade = ride.world.grade(position).grade;
    // A NaN or infinite grade becomes 0, so the snapshot holds a finite number here.
    state.grade = std::isfinite(grade) ? grade : 0;
    state.points.reserve(ride.points.size());
    for (const pm::RidePoint &point : ride.points)
        state.points.append({clampToInt(point.watts), narrowed(point.cadence), narrowed(point.heart)});
    return state;
}

} // namespace pm::coach
