#pragma once

#include "ride/RoadSurface.h"
#include "sound/BikeMix.h"
#include "sound/HubVoice.h"

#include <cstdint>
#include <type_traits>

namespace pm::sound {

// The synthesiser's inputs for one ride tick, copied whole from the main thread to the render
// thread (so it holds no text and no containers).
struct BikeSoundFrame
{
    double speed = 0;        // road speed, m/s, never negative
    double airSpeed = 0;     // air past the rider, m/s
    double tread = 0;        // tread pattern 0 (slick) … 1 (knobby)
    double wet = 0;          // road wetness 0 … 1
    double rpm = 0;          // crank cadence 0 … 300
    double load = 0;         // pedal torque relative to 45 N·m, at most 1
    double brake = 0;        // braking 0 … 1
    double teeth = 50;       // chainring teeth
    RoadSurface surface = RoadSurface::paved;
    HubVoice hub = HubVoice::stock;
    double freewheelRPS = 0; // hub shell against the freewheeling freehub body, turns/s
    bool solo = false;       // the freehub voice alone (hub audition)
    bool speaking = false;   // speech is being spoken: duck
    BikeMix mix;
    std::uint32_t shiftID = 0; // gear change counter
    bool harder = false;       // the latest gear change went to a harder gear

    friend bool operator==(const BikeSoundFrame &, const BikeSoundFrame &) = default;
};

static_assert(std::is_trivially_copyable_v<BikeSoundFrame>);

} // namespace pm::sound
