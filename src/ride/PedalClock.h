#pragma once

#include <limits>
#include <optional>

namespace pm {

// Turns the latest cadence reading into a continuous crank angle for the scene.
struct PedalClock
{
    double phase = 0; // radians, in [0, 2π)
    double rpm = 0;   // the cadence now in effect; 0 when none
    std::optional<double> lastFrame; // time of the last advance while a reading was in effect
    double expiresAt = -std::numeric_limits<double>::infinity(); // reading arrival + 2.2 s

    static constexpr double readingLife = 2.2; // s
    static constexpr double frameGap = 0.25;   // s

    // One scene update: the cadence (none when absent), whether the ride is live, the uptime now
    // and the arrival time of the reading. Returns the effective rpm.
    double advance(std::optional<double> cadence, bool active, double now, double sampleTime);

    bool operator==(const PedalClock &) const = default;
};

} // namespace pm
