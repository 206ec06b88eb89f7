/*
 * Advances the crank angle from one scene frame to the next, using the old and new cadence for the
 * parts of the frame in which each applied.
 */
#include "ride/PedalClock.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

double PedalClock::advance(std::optional<double> cadence, bool active, double now, double sampleTime)
{
    if (!active || !std::isfinite(now) || !std::isfinite(sampleTime) || sampleTime > now || !cadence
        || std::isnan(*cadence) || *cadence < 0 || *cadence > 300) {
        lastFrame.reset();
        rpm = 0;
        return 0;
    }
    const double value = *cadence;
    const double expiry = sampleTime + readingLife;
    // After a gap longer than frameGap the angle stays put, but the reading is still taken up
    // below.
    if (lastFrame && now > *lastFrame && now - *lastFrame <= frameGap) {
        const double start = std::max(sampleTime, *lastFrame);
        // With frames at 10.0 and 10.2 and a reading from 10.1, the old rpm covers the first 0.1 s
        // and the new one the second.
        const double carried = std::max(0.0, std::min(expiresAt, start) - *lastFrame);
        const double fresh = std::max(0.0, std::min(expiry, now) - start);
        const double turn = (fresh * value + carried * rpm) * std::numbers::pi / 30;
        const double twoPi = 2 * std::numbers::pi;
        double next = std::fmod(phase + turn, twoPi);
        if (next < 0)
            next += twoPi;
        if (next >= twoPi)
            next = 0;
        phase = next;
    }
    // An expired reading still turned the crank up to its expiry above; only then is it dropped.
    if (now > expiry) {
        lastFrame.reset();
        rpm = 0;
    } else {
        lastFrame = now;
        rpm = value;
    }
    expiresAt = expiry;
    return rpm;
}

} // namespace pm
