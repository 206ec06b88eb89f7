#pragma once

#include "ride/RoadSurface.h"
#include "sound/SoundNoise.h"

#include <utility>

namespace pm::sound {

// The road voice (tyre casing and rolling noise, grit, spray, tread, stones and road seams under
// the front and then the rear wheel) and the wind voice (buffeting, rush, eddies and slow gusts).
// Driven by distance travelled; one sample per call. A plain value owned by the mixer.
struct RoadSound
{
    // A two-pole band-pass with zeros at 0 Hz and at half the sample rate.
    struct Band
    {
        double input = 0, a1 = 0, a2 = 0;
        double s1 = 0, s2 = 0;

        static Band make(double centre, double k, double rate);
        double step(double x)
        {
            const double y = s1 + input * x;
            s1 = s2 + a1 * y;
            s2 = a2 * y - input * x;
            return y;
        }
    };

    double dt = 0;
    double seamCos = 0, seamSin = 0;
    double grainDecay = 0;
    double change = 0;
    double gustRate = 0;
    double gustDepth = 0;
    double slowCut = 0, fastCut = 0, airCut = 0;
    double dcRate = 0;
    Band casing, roll, grit, spray;
    Band buffeting, rush, eddies;
    XorShift64Star rubber{0xA9A7AA6F4DB150D3ULL};
    XorShift64Star air{0x6B51AA37DD19D142ULL};
    XorShift64Star events{0xC178186AF012689BULL};
    double roughness = 0;
    double gust = 0;
    double phase = 0;
    double pitch = 38;
    double seamAhead = 8.1;
    bool rear = false;
    double impact = 0;
    double bounce = 0, compression = 0;
    double stoneAhead = 0.1;
    double grain = 0;
    double roadTone = 0;
    double airTone = 0;
    double roadDC = 0;

    // A fresh voice; a rate outside 8000 … 384000 (or not a number) counts as 48000.
    static RoadSound make(double sampleRate);

    // Roughness of a road surface: paved 0, hardpack 0.45, loose 1.
    static double roughnessOf(RoadSurface surface);

    // One sample: (road, wind), each within −0.5 … 0.5. speed and air in m/s, tread and wet 0 … 1.
    std::pair<float, float> next(RoadSurface surface, double speed, double airSpeed, double tread, double wet);
};

} // namespace pm::sound
