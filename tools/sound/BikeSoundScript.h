#pragma once

#include "sound/BikeSound.h"

#include <functional>
#include <vector>

// Scripted rides for the bike-sound synthesis: a list of timed steps that set the frame, rendered
// the way the output does it (one frame taken per callback of a fixed size).
namespace pm::sound::script {

// One step: from `at` seconds on, the frame is `frame` (shiftID counts the shifts so far).
struct Step
{
    double at = 0;
    BikeSoundFrame frame;
};

using Script = std::vector<Step>;

// Interleaved stereo samples at 48 000 Hz.
struct Render
{
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
};

// Samples per render callback (10 ms).
inline constexpr int callbackFrames = 480;

// Renders `seconds` of a script through a fresh mixer. `eachCallback`, when given, sees the mixer
// after every callback.
Render render(const Script &script, double seconds,
              const std::function<void(const BikeSound &)> &eachCallback = {});

// The frame in force at time t.
BikeSoundFrame frameAt(const Script &script, double t);

// One minute of riding: standstill, pedalling away with two shifts, a coast on the freehub,
// braking, a wet hardpack stretch with the coach speaking, and a stop. Hub voice as given.
Script ridingMinute(HubVoice hub = HubVoice::stock);

// Writes 16-bit stereo PCM WAV; false when the file cannot be written.
bool writeWav(const char *path, const Render &render);

} // namespace pm::sound::script
