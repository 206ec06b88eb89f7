#pragma once

#include "sound/BikeSoundFrame.h"
#include "sound/DrivetrainSound.h"
#include "sound/FreehubSound.h"
#include "sound/RoadSound.h"

#include <array>
#include <cstdint>
#include <utility>

namespace pm::sound {

// The mixer: owns the three voices, smooths every input, applies the voice levels, ducks under
// speech, applies the master level and a soft limiter. Render thread only; 48 000 samples/s.
struct BikeSound
{
    static constexpr double sampleRate = 48000;
    // The soft limiter keeps every sample below 1/√1.2 in magnitude.
    static constexpr double limiterPeak = 0.9128709291752769;

    RoadSound road = RoadSound::make(sampleRate);
    FreehubSound hub = FreehubSound::make(sampleRate);
    DrivetrainSound chain;
    std::uint32_t shiftID = 0;
    double speed = 0, air = 0, rpm = 0, load = 0, brake = 0, wet = 0, rps = 0;
    double level = 0;
    double duck = 1;
    std::array<float, 4> gains{};   // hub, drivetrain, tyres, wind
    float windMemory = 0;
    BikeSoundFrame frame;
    std::array<float, 4> target{};
    double master = 0;

    // Takes the latest frame (at most once per render callback).
    void update(const BikeSoundFrame &f);
    // One stereo sample (left, right).
    std::pair<float, float> next();
};

} // namespace pm::sound
