/*
 * Synthesises the road and wind sound one sample at a time. make() turns the sample rate into
 * per-sample coefficients; next() then moves the ride forward by speed times dt, triggers seams,
 * tread lugs and stones by distance, filters noise through the bands and limits the two sums.
 * Filters, smoothers, counters and generators carry over from sample to sample, so one instance
 * serves one continuous stream, and the order of the random draws is part of the result.
 */
#include "sound/RoadSound.h"

#include <algorithm>
#include <cmath>

namespace pm::sound {

namespace {

// 0 for a negative, infinite or non-numeric input, m for a finite input above m.
double clampInput(double x, double m)
{
    // A NaN let through would stay in the filter and smoother states for all later samples.
    if (!std::isfinite(x) || x < 0)
        return 0;
    return std::min(x, m);
}

} // namespace

RoadSound::Band RoadSound::Band::make(double centre, double k, double rate)
{
    // The cap keeps the centre below half the sample rate: at 8000 Hz the 5500 Hz band moves to
    // 0.42 * 8000 = 3360 Hz.
    const double w = twoPi * std::min(centre / rate, 0.42);
    const double alpha = std::sin(w) / k;
    const double a0 = 1 + alpha;
    Band b;
    // Uniform noise in −1 … 1 has a variance of 1/3, and this gain brings the output to a variance
    // of 1 for any centre, k or rate. The mix weights in next() therefore act as plain levels.
    b.input = std::sqrt(3 * alpha / a0);
    b.a1 = 2 * std::cos(w) / a0;
    b.a2 = (alpha - 1) / a0;
    return b;
}

RoadSound RoadSound::make(double sampleRate)
{
    const double R = (std::isfinite(sampleRate) && sampleRate >= 8000 && sampleRate <= 384000) ? sampleRate : 48000;
    RoadSound s;
    s.dt = 1 / R;
    // The seam resonator turns at 86 Hz and fades to 1/e in 17 ms.
    const double ring = std::exp(-s.dt / 0.017);
    s.seamCos = ring * std::cos(twoPi * 86 * s.dt);
    s.seamSin = ring * std::sin(twoPi * 86 * s.dt);
    s.grainDecay = std::exp(-s.dt / 0.005);
    s.change = 1 - std::exp(-s.dt / 0.028);
    s.gustRate = 1 - std::exp(-s.dt / 0.15);
    // Smoothing with rate g shrinks the noise variance to g / (3 * (2 - g)). This factor undoes
    // that, so gusts have a standard deviation of 0.09 at any sample rate.
    s.gustDepth = 0.09 * std::sqrt(3 * (2 - s.gustRate) / s.gustRate);
    s.slowCut = 1 - std::exp(-s.dt * twoPi * 1600);
    s.fastCut = 1 - std::exp(-s.dt * twoPi * 11000);
    s.airCut = 1 - std::exp(-s.dt * twoPi * 6200);
    s.dcRate = 1 - std::exp(-s.dt * twoPi * 18);
    s.casing = Band::make(144, 2.1, R);
    s.roll = Band::make(610, 1.64, R);
    s.grit = Band::make(1850, 1.9, R);
    s.spray = Band::make(5500, 1.72, R);
    s.buffeting = Band::make(115, 1.5, R);
    s.rush = Band::make(435, 1.36, R);
    s.eddies = Band::make(1940, 1.38, R);
    return s;
}

double RoadSound::roughnessOf(RoadSurface surface)
{
    switch (surface) {
    case RoadSurface::paved: return 0;
    case RoadSurface::hardpack: return 0.45;
    case RoadSurface::loose: return 1;
    }
    return 0;
}

std::pair<float, float> RoadSound::next(RoadSurface surface, double speed, double airSpeed, double tread, double wet)
{
    // 1–3. Speed, roughness and the distance of this sample.
    const double v = clampInput(speed, 65);
    // Glides to the new surface with a 28 ms time constant, so a change of surface makes no click.
    roughness += change * (roughnessOf(surface) - roughness);
    const double m = v * dt;

    // 4. Seams: the front wheel hits a new seam, the rear wheel hits it one wheelbase later.
    seamAhead -= m;
    double e = compression;
    if (seamAhead <= 0) {
        // The rear wheel repeats the stored front impact at 82 %, then sets the next seam 10 to 24
        // m ahead. Adding to seamAhead, not assigning, keeps the overshoot, so the spacing does
        // not drift with speed.
        if (rear) {
            e = compression + 0.82 * impact;
            const double n = events.next();
            seamAhead += 17 + 7 * n;
        } else {
            const double n = events.next();
            // Between 0.138 and 0.222 on paved ground and a fifth of that on loose ground, where
            // seams hardly show.
            impact = (1 - 0.8 * roughness) * (0.18 + 0.042 * n);
            e = compression + impact;
            seamAhead += 1.03;
        }
        rear = !rear;
    }

    // 5. Seam resonator.
    const double b = bounce * seamCos + e * seamSin;
    const double c = e * seamCos - bounce * seamSin;
    bounce = b;
    compression = c;
    if (std::abs(bounce) + std::abs(compression) < 1e-14)
        bounce = compression = 0;
    const double u = bounce;

    // 6. Tread lugs.
    phase += m * pitch;
    if (phase >= 1) {
        // One subtraction is enough: at 65 m/s, 8000 Hz and 44 lugs per metre the phase grows by
        // about 0.36 per sample.
        phase -= 1;
        pitch = 38 + 6 * events.next();
    }

    // 7–8. Stones.
    stoneAhead -= m;
    if (stoneAhead <= 0) {
        const double n1 = events.next();
        // Squaring a draw from 0 … 1 makes small stones common and big ones rare.
        grain += (0.5 + 0.5 * n1) * (0.5 + 0.5 * n1);
        const double n2 = events.next();
        stoneAhead += 0.106 + 0.083 * n2;
    }
    const double g = grain < 1e-12 ? 0 : grain * grainDecay;
    grain = g;

    // 9. Inputs.
    wet = clampInput(wet, 1);
    tread = clampInput(tread, 1);
    airSpeed = clampInput(airSpeed, 90);

    // 10–12. Road noise bands, tread tone and the road input.
    const double n1 = rubber.next();
    const double n2 = rubber.next();
    const double yCasing = casing.step(n1);
    const double yRoll = roll.step(n2);
    const double yGrit = grit.step(n1);
    const double ySpray = spray.step(n2);
    // A triangle wave from −1 at phase 0 to 1 at phase 0.5 and back, so it has no jump where the
    // phase wraps.
    const double L = tread * (1 - 4 * std::abs(phase - 0.5));
    // 0 at rest and 0.5 at 9 m/s. It also scales the final road level, so a standing bike makes no
    // road sound.
    const double l = v / (v + 9);
    const double roadIn = u + (0.035 + 0.018 * roughness + 0.009 * tread) * yCasing
        + (0.03 + 0.016 * l + 0.013 * L + 0.18 * std::abs(u)) * yRoll
        + (0.015 + 0.014 * l + (1 - 0.35 * wet) * roughness * (0.015 + 0.118 * g / (1 + 0.56 * g))) * yGrit
        + (0.006 + wet * (0.017 + 0.042 * l)) * ySpray + 0.024 * L;

    // 13–14. Road low-pass that opens with speed and wetness, then the DC tracker.
    const double cut = slowCut + (l + 0.8 * (1 - l) * wet) * (fastCut - slowCut);
    roadTone += cut * (roadIn - roadTone);
    roadDC += dcRate * (roadTone - roadDC);
    const double r = 2.45 * l * (roadTone - roadDC);

    // 15–19. Wind.
    const double n3 = air.next();
    const double n4 = air.next();
    gust += gustRate * (n3 - gust);
    const double d = gustDepth * gust;
    const double G = d >= -0.3 ? 1 + std::min(d, 0.3) : 0.7;
    const double a2 = airSpeed * airSpeed;
    // Grows with the square of the air speed at first, then levels off towards 2.46; half of that
    // is reached near 10 m/s.
    const double A = 2.46 * a2 / (a2 + 101.4);
    const double yBuff = buffeting.step(n3);
    const double yRush = rush.step(n4);
    const double yEddy = eddies.step(n3);
    const double airIn = 0.036 * yBuff + 0.028 * yRush + (0.008 + 0.006 * A) * yEddy;
    airTone += airCut * (airIn - airTone);
    const double w = 1.2 * A * G * airTone;

    // 20. Soft clip.
    return {float(r / std::sqrt(4 * r * r + 1)), float(w / std::sqrt(4 * w * w + 1))};
}

} // namespace pm::sound
