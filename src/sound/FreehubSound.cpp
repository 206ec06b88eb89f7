/*
 * Synthesises a freehub's ticking sample by sample. make derives the constants that depend on the
 * sample rate, select the resonator coefficients of one hub, and next advances the wheel phase,
 * fires a click at each engagement boundary and rings the resonators with it. Clicks reach beyond
 * their own sample through a carried part, a delayed echo and the grit level, so one instance must
 * see its samples in order.
 */
#include "sound/FreehubSound.h"

#include "ride/Numeric.h"

#include <algorithm>
#include <cmath>

namespace pm::sound {

const FreehubSound::Voice &FreehubSound::Voice::of(HubVoice v)
{
    static const Voice stock{{1060, 2470, 4610, 7830}, {2.6, 1.7, 0.9, 0.38}, {0.54, 0.68, 0.52, 0.37}, 0.26, 0.44, 0.36, 0.36};
    static const Voice chrisKing{{1320, 3160, 5340, 8710}, {1.8, 1.45, 1.02, 0.63}, {0.54, 0.65, 0.63, 0.42}, 0.24, 0.38, 0.12, 0.14};
    static const Voice dtSwiss{{920, 2030, 4060, 7390}, {1.85, 1.52, 1.05, 0.46}, {0.66, 0.63, 0.54, 0.42}, 0.29, 0.37, 0.21, 0.22};
    static const Voice hope{{1560, 3540, 6120, 9360}, {1.7, 1.4, 0.84, 0.44}, {0.42, 0.63, 0.67, 0.49}, 0.23, 0.38, 0.17, 0.31};
    static const Voice philWood{{710, 1710, 3390, 5720}, {2.3, 1.4, 0.78, 0.45}, {0.72, 0.63, 0.41, 0.22}, 0.2, 0.42, 0.49, 0.43};
    switch (v) {
    case HubVoice::chrisKing: return chrisKing;
    case HubVoice::dtSwiss: return dtSwiss;
    case HubVoice::hope: return hope;
    case HubVoice::philWood: return philWood;
    case HubVoice::stock:
    case HubVoice::onyx: break;
    }
    return stock;
}

FreehubSound FreehubSound::make(double sampleRate)
{
    FreehubSound s;
    s.rate = (std::isfinite(sampleRate) && sampleRate >= 8000 && sampleRate <= 384000) ? sampleRate : 48000;
    s.gritDecay = std::exp(-1 / (s.rate * 0.00032));
    // Scales the noise with the rate so that its strength per unit of time holds: at 96000 the
    // factor is 0.71.
    s.gritScale = std::sqrt(48000 / s.rate);
    s.highPass = 1 - std::exp(-twoPi * 180 / s.rate);
    // selected stays empty, so the first call of next runs select, which fills the resonator
    // coefficients that are still zero here.
    s.voice = Voice::of(HubVoice::stock);
    s.tailLength = int(numeric::floored(s.rate * 0.06, 0, 0, 1 << 30));
    return s;
}

void FreehubSound::select(HubVoice v)
{
    selected = v;
    if (v == HubVoice::onyx)
        return;
    voice = Voice::of(v);
    for (int i = 0; i < 4; ++i) {
        const double k = std::exp(-1000 / (voice.decayMS[i] * rate));
        // The cap keeps a resonator below half the sample rate: at 8000 samples/s a 9360 Hz mode
        // is placed at 3440 Hz.
        const double w = twoPi * std::min(voice.hz[i] / rate, 0.43);
        cosine[i] = k * std::cos(w);
        sine[i] = k * std::sin(w);
    }
}

float FreehubSound::next(HubVoice v, double rps)
{
    // 1–3. Voice, rate and phase.
    if (!selected || *selected != v)
        select(v);
    const double speed = (std::isfinite(rps) && rps >= 0) ? std::min(rps, 40.0) : 0.0;
    const double e = double(engagements(v));
    const double old = turns;
    const double u = old + speed / rate;
    turns = u >= 1 ? u - 1 : u;

    // 4–5. The carried part of the last click and the echo click.
    double c = carry;
    carry = 0;
    if (secondIn > 0 && --secondIn == 0)
        c += second;

    // 6. At most one engagement per sample.
    const double l = std::floor(e * u);
    if (std::floor(e * old) < l) {
        const bool odd = numeric::truncated(l) % 2 != 0;
        const double accent = (v == HubVoice::hope && odd) ? 0.78 : 1.0;
        const double n1 = noise.next();
        // Full strength up to 4.2 turns/s, then falling with the square root of speed: half at
        // 16.8.
        const double a = std::sqrt(4.2 / std::max(speed, 4.2)) * (1 + 0.09 * std::cos(twoPi * turns)) * accent
            * voice.gain * (1 + 0.14 * n1);
        // The share of this step that lies after the boundary. If e * u goes from 4.9 to 5.3, f is
        // 0.3 / 0.4 = 0.75: three quarters of the click sound now and a quarter in the next
        // sample.
        const double f = std::min((e * u - l) * rate / (speed * e), 1.0);
        carry = (1 - f) * a;
        const double n2 = noise.next();
        second = voice.secondGain * a * (1 + 0.35 * n2);
        const double n3 = noise.next();
        // At least 1, since 0 means no echo is pending. A new click overwrites an echo still
        // waiting.
        secondIn = int(std::max<std::int64_t>(1, numeric::floored(rate * voice.secondMS * 0.001 * (1 + 0.23 * n3), 1, 1, 1 << 30)));
        tail = tailLength;
        c += f * a;
    }

    // 7. Silent and frozen once the tail has run out.
    if (tail == 0)
        return 0;
    // The phase above keeps moving during silence, so the next click comes at its proper angle and
    // refills the tail.
    --tail;

    // 8–10. Grit, resonators and the DC-removing high-pass.
    grit = grit * gritDecay + c * voice.grit * gritScale;
    const double x = c + grit * noise.next();
    double s = 0;
    for (int i = 0; i < 4; ++i) {
        const double p = real[i] + voice.mix[i] * x;
        real[i] = cosine[i] * p - sine[i] * imaginary[i];
        imaginary[i] = sine[i] * p + cosine[i] * imaginary[i];
        s += imaginary[i];
    }
    dc += highPass * (s - dc);
    const double y = s - dc;

    // 11. Soft clip.
    return float(y / std::sqrt(1 + 1.3 * y * y));
}

} // namespace pm::sound
