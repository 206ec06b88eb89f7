#pragma once

#include "ride/SprintClock.h"
#include "ride/RideWeather.h"
#include "ride/Mode.h"
#include "ride/RidePoint.h"
#include "ride/RideSummary.h"
#include "ride/RideWorld.h"
#include "ride/Rider.h"
#include "ride/RoadBends.h"
#include "ride/SpeedModel.h"
#include "ride/Workout.h"
#include "ride/TrafficFlow.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm {

// The latest readings of the devices; a demo step passes all three absent.
struct RideReading
{
    std::optional<std::int64_t> watts;
    std::optional<std::int64_t> cadence;
    std::optional<std::int64_t> heart;
};

// The live state of one ride in progress and its per-tick step.
struct Ride
{
    // The help given in the latest physics sub-step.
    enum class Assistance { none, draft, band };

    // Constants of the step.
    static constexpr double maxStepWorld = 0.1;       // s
    static constexpr double maxStepRoute = 1.0 / 30;  // s
    static constexpr double sprintStart = 250;        // m after the lap line
    static constexpr double sprintFinish = 450;       // m after the lap line
    static constexpr double sprintZoneStart = 200;    // m, no help from here …
    static constexpr double sprintZoneEnd = 450;      // … to here
    static constexpr double bandPaceCap = 30;         // m/s
    static constexpr double bandGain = 1.6;           // 1/s
    static constexpr double bandAccelerationLimit = 4; // m/s²
    static constexpr double brakingDistanceFactor = 1.1;
    static constexpr double brakingLimit = 0.85;
    static constexpr int routeEndRounds = 28;
    static constexpr double snowWetness = 0.003;
    static constexpr double rainWetness = 0.0007;
    static constexpr std::int64_t bluetoothPowerLimit = 4000; // W
    static constexpr std::int64_t demoPowerLimit = 1200;      // W
    static constexpr double demoHeartStart = 108;

    Rider rider;
    RideWorld world;
    double routeOffset = 0;
    SprintClock sprint;
    TrafficFlow traffic;
    std::optional<RideWeather> weather;
    bool assisted = false;
    SpeedModel physics;
    Assistance assistance = Assistance::none;
    RoadBends bends;
    double brakeWatts = 0;
    std::optional<double> soloSpeed;
    RideInput source = RideInput::demo;
    Mode mode = Mode::free;
    QString title;
    QList<Interval> blocks;
    double elapsed = 0;
    double distance = 0;
    double ascent = 0;
    double lapStart = 0;
    std::optional<double> previousLap;
    double speed = 0;
    std::int64_t gear = 12;
    std::int64_t effort = 0;
    std::int64_t bias = 0;
    std::int64_t watts = 0;
    std::optional<std::int64_t> rpm;
    std::optional<std::int64_t> heart;
    double joules = 0;
    std::int64_t peak = 0;
    std::int64_t index = 0;
    double blockElapsed = 0;
    QList<RidePoint> points;
    QList<std::int64_t> window;
    std::int64_t windowSum = 0;
    std::int64_t bestMinute = 0;
    std::int64_t twentyTotal = 0;
    std::int64_t twentySamples = 0;
    bool customWorkout = false;
    bool skipped = false;
    bool invalidTest = false;
    double simulatedHeart = demoHeartStart;

    // A fresh ride. The offset is the requested start position. The traffic is seeded from a
    // random r in 0 … 2^63 − 1 (TrafficFlow::seeded), or from the given r.
    static Ride make(const Rider &rider, const RideWorld &world, double offset, RideInput source, Mode mode,
                     const Workout &workout, std::optional<std::uint64_t> trafficRandom = std::nullopt);

    // Moves the ride on by dt seconds.
    void advance(const RideReading &reading, bool drafting, bool traffic, double dt, double bandPace);
    // Appends the sample of a whole second (called by advance only).
    void recordSecond();

    std::optional<std::int64_t> currentTargetWatts() const;
    double coursePosition() const;
    std::int64_t lapCount() const;
    bool isComplete() const;
    std::int64_t averageWatts() const;
    void shift(std::int64_t steps);
    void skipBlock();

    bool inTestEffort() const;
    std::optional<std::int64_t> testFTP() const;

    // The summary of the finished ride, dated now (or at the given time, seconds since 2001).
    RideSummary summary(std::optional<double> date = std::nullopt) const;

    // One physics sub-step; h may come back shorter at a route end. Returns the distance.
    double integrate(double &h, bool drafting, double bandPace);
    SpeedModel::Forces forces(double position, bool drafting) const;

    // The position the step works on: unwrapped on a built-in world, capped on a route.
    double stepPosition() const;
    // The ride's longest sub-step: 0.1 s on a built-in world, 1/30 s on a route.
    double maxStep() const;

private:
    double demoInput(double h);
};

} // namespace pm
