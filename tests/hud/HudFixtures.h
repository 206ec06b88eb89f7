#pragma once

#include "ride/Ride.h"
#include "ride/Workout.h"

#include <QList>

// Rides set up by hand for the card tests.
namespace hudfixture {

using namespace pm;

inline Ride freeRide(RideWorld world = RideWorld(RideWorld::Kind::vuraz))
{
    Ride ride;
    ride.world = world;
    ride.rider.ftp = 200;
    ride.rider.weight = 75;
    ride.mode = Mode::free;
    return ride;
}

// An ERG workout of the given blocks (seconds, percent), at block `index`.
inline Ride workoutRide(const QList<std::pair<int, int>> &plan, std::int64_t index = 0, Mode mode = Mode::workout)
{
    Ride ride = freeRide();
    ride.mode = mode;
    int n = 0;
    for (const auto &[seconds, percent] : plan)
        ride.blocks.append(Interval::make(QStringLiteral("Block %1").arg(++n), seconds, percent));
    ride.index = index;
    return ride;
}

// `count` alternating work and rest blocks.
inline QList<std::pair<int, int>> intervals(int count, int seconds = 120)
{
    QList<std::pair<int, int>> plan;
    for (int i = 0; i < count; ++i)
        plan.append({seconds, i % 2 ? 60 : 105});
    return plan;
}

// Appends `seconds` recorded seconds of the given power and ERG target.
inline void record(Ride &ride, int seconds, std::int64_t watts, std::optional<std::int64_t> erg)
{
    for (int i = 0; i < seconds; ++i) {
        RidePoint p;
        p.second = ride.points.size() + 1;
        p.watts = watts;
        p.erg = erg;
        ride.points.append(p);
    }
}

} // namespace hudfixture
