#pragma once

#include "sound/HubVoice.h"
#include "sound/SoundNoise.h"

#include <array>
#include <optional>

namespace pm::sound {

// The freehub's pawls ticking over the ratchet while the wheel overruns the freewheel: each
// engagement makes a click with sub-sample timing, an echo click and a burst of grit, which
// excite four decaying resonators tuned to the hub. One sample per call.
struct FreehubSound
{
    // A hub's tuning.
    struct Voice
    {
        std::array<double, 4> hz{};
        std::array<double, 4> decayMS{};
        std::array<double, 4> mix{};
        double gain = 0;
        double grit = 0;
        double secondMS = 0;
        double secondGain = 0;

        // The tuning of a voice; onyx has none of its own and reads as stock here.
        static const Voice &of(HubVoice voice);
    };

    double rate = 48000;
    double gritDecay = 0;
    double gritScale = 1;
    double highPass = 0;
    std::optional<HubVoice> selected;
    Voice voice;
    std::array<double, 4> real{}, imaginary{};
    std::array<double, 4> cosine{}, sine{};
    double turns = 0;
    double carry = 0;
    double second = 0;
    double grit = 0;
    double dc = 0;
    int secondIn = 0;
    int tail = 0;
    int tailLength = 0; // 60 ms of samples
    XorShift32 noise{0x9E3779B9u};

    // A fresh voice; a rate outside 8000 … 384000 (or not finite) counts as 48000.
    static FreehubSound make(double sampleRate);

    // Loads a voice's tuning; onyx keeps the previous tuning (it never excites anything).
    void select(HubVoice v);
    // One sample for the freewheel rate rps (turns per second), within ±1/√1.3.
    float next(HubVoice v, double rps);
};

} // namespace pm::sound
