#pragma once

#include "geometry/LandscapeRandom.h"
#include "ride/TrafficPass.h"

#include <optional>

namespace pm {

// The traffic state of one ride: schedules passing cars, ages the current pass, counts honks
// and accepts reports. A value, copied with the ride and never stored.
struct TrafficFlow
{
    LandscapeRandom random;
    // Seconds of riding left until the next pass; absent until one has been scheduled.
    std::optional<double> next;
    // Passes started in this ride; the id of the most recent pass.
    int serial = 0;
    std::optional<TrafficPass> pass;
    int reports = 0;
    int honks = 0;

    // A new flow whose random source starts at 117 + r x 0x9E3779B97F4A7C15 (mod 2^64).
    static TrafficFlow seeded(std::uint64_t r);

    // One physics sub-step of dt seconds. demo: the ride's input is the demo; moving: speed
    // above 0.5 m/s and power above 0 W.
    void advance(bool demo, bool moving, double dt);
    // Guards against swapped arguments (dt first): it would convert silently.
    void advance(double, bool, bool) = delete;
    // The rider's report against the pass with this id; true when accepted.
    bool report(int passId);
    // Traffic switched off: no due time, no pass; the counters and the random source stay.
    void switchOff()
    {
        next.reset();
        pass.reset();
    }

    friend bool operator==(const TrafficFlow &, const TrafficFlow &) = default;
};

} // namespace pm
