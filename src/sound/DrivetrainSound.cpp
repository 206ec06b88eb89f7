/*
 * Synthesises chain and brake noise one sample at a time. shift only loads a countdown and two
 * impulses; next consumes them while it advances the crank and link phases, then feeds clicks,
 * slap and scrape through the resonant modes. All state lives in the struct, so calls must come in
 * sample order.
 */
#include "sound/DrivetrainSound.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm::sound {

void DrivetrainSound::shift(bool toHarder)
{
    harder = toHarder;
    shifting = toHarder ? harderLanding : easierLanding;
    slap += 0.14;
    rasp += 0.057;
}

float DrivetrainSound::next(double rpm, double teeth, double load, double brake)
{
    // 1–4. Crank, pedal pulse and drive.
    const double step = rpm / 2880000.0;
    crank += step;
    if (crank >= 1)
        crank -= 1;
    const double accent = crank < 0.5 ? 0.04 : -0.04;
    // Two pulses per crank turn, the first half slightly stronger: 1.27 at a quarter turn, 1.19 at
    // three quarters.
    const double p = 1 - 0.23 * std::cos(4 * std::numbers::pi * crank) + accent;
    const double d = (0.46 + 0.64 * load) * std::min(rpm / 32, 1.0) * p;

    // 5. Friction noise and its band.
    const double n = noise.next();
    friction += 0.46 * (n - friction);
    low += 0.072 * (friction - low);
    const double band = friction - low;

    // 6. Link click.
    double t = 0;
    // Counts links passed: 90 rpm on 50 teeth adds 0.0015625 per sample, a click about every 640
    // samples.
    link += step * teeth;
    if (link >= nextLink) {
        link -= nextLink;
        nextLink = 1 + 0.032 * noise.next();
        t = d * (alternate ? 0.066 : 0.083) * (1 + 0.26 * n);
        alternate = !alternate;
        rasp += 0.39 * t;
    }

    // 7. The chain lands on its new cog.
    if (shifting > 0 && --shifting == 0) {
        // Runs once per countdown; another shift before it ends restarts the count, so the earlier
        // change never lands.
        slap += (0.82 + 0.4 * load) * (harder ? 0.36 : 0.25);
        rasp += harder ? 0.12 : 0.145;
    }

    // 8. Slap for one sample; the rasp decays.
    const double sigma = slap;
    slap = 0;
    const double rho = rasp;
    const double scrape = (0.023 * d + rho) * band;
    rasp = rho < flushBelow ? 0 : 0.9988 * rho;

    // 9–10. Modes and the result.
    const double yFrame = frame.step(n * 0.001 * d + 0.16 * t + 0.64 * sigma);
    const double yCage = cage.step(0.57 * t + 0.5 * sigma + 0.12 * scrape);
    const double yRoller = roller.step(t + 0.52 * sigma + 0.23 * scrape);
    const double yDisc = disc.step(0.013 * brake * band);
    frame.settle();
    cage.settle();
    roller.settle();
    disc.settle();
    return float(yFrame + yCage + yRoller + scrape + yDisc + brake * (0.075 * low + 0.031 * band));
}

} // namespace pm::sound
