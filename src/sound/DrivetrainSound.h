#pragma once

#include "sound/SoundNoise.h"

#include <cmath>
#include <cstdint>

namespace pm::sound {

// The chain and the brakes: a click for every chain link that meets the chainring, pulsed by
// the pedal stroke and louder under load; a friction rasp; the two-stage clack of a gear change;
// and the hiss of braking, through four fixed resonant modes. Tuned for 48 000 samples/s.
struct DrivetrainSound
{
    // A damped rotation that rings at its frequency and decays with its time constant.
    struct Mode
    {
        double c = 0, s = 0;
        double x = 0, y = 0;

        double step(double v)
        {
            const double u = x + v;
            x = c * u - s * y;
            y = s * u + c * y;
            return y;
        }
        // Flushes a mode that has rung out to exact zero.
        void settle()
        {
            if (x != 0 && std::abs(x) + std::abs(y) < 1e-14)
                x = y = 0;
        }
    };

    // Samples from a shift until the chain lands.
    static constexpr int harderLanding = 2208; // 46 ms
    static constexpr int easierLanding = 3792; // 79 ms

    Mode frame{0.9974084844563689, 0.03735774765561625};   // 286 Hz, 11 ms
    Mode cage{0.9773449484460729, 0.1784948815194075};     // 1380 Hz, 3.2 ms
    Mode roller{0.8639835080229398, 0.47350725166822366};  // 3830 Hz, 1.4 ms
    Mode disc{0.9340779301051807, 0.3252803504485817};     // 2560 Hz, 1.9 ms
    double crank = 0;
    double link = 0;
    double nextLink = 1;
    bool alternate = false;
    double slap = 0;
    double rasp = 0;
    double friction = 0;
    double low = 0;
    int shifting = 0;
    bool harder = false;
    Lcg32 noise{272047413u};

    // A gear change has begun.
    void shift(bool toHarder);
    // One sample for the crank cadence (rpm), chainring teeth, load 0 … 1 and brake 0 … 1.
    float next(double rpm, double teeth, double load, double brake);
};

} // namespace pm::sound
