/*
 * Builds a quarter-second two-note horn by formula and wraps it as a WAV file in memory. wavData()
 * takes its data from samples(), which calls synthesise() for each index. Both results are
 * function-local statics, so each is built on its first call and then shared by reference.
 */
#include "scene/TrafficHorn.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

namespace {

constexpr double pi = std::numbers::pi;

// One horn tone of base frequency f at time tau (s): 18 Hz low at first, settling within about
// 30 ms and then sinking 20 Hz per second; 14 ms half-cosine attack; a few harmonics.
double tone(double f, double tau)
{
    if (tau <= 0)
        return 0;
    // The pitch is this phase's slope over 2 pi, f - 18 * exp(-100 * tau) - 20 * tau, so the 411
    // Hz tone starts at 393 Hz.
    const double phase = 2 * pi * (f * tau - 0.18 * (1 - std::exp(-100 * tau)) - 10 * tau * tau);
    const double attack = 0.5 - 0.5 * std::cos(pi * std::min(tau / 0.014, 1.0));
    return attack * (std::sin(phase) + 0.58 * std::sin(2 * phase + 0.15) + 0.3 * std::sin(3 * phase + 0.25) +
                     0.14 * std::sin(5 * phase));
}

void putU32(QByteArray &b, std::uint32_t v)
{
    char bytes[4];
    qToLittleEndian(v, bytes);
    b.append(bytes, 4);
}

void putU16(QByteArray &b, std::uint16_t v)
{
    char bytes[2];
    qToLittleEndian(v, bytes);
    b.append(bytes, 2);
}

} // namespace

std::int16_t TrafficHorn::synthesise(int i)
{
    const double t = double(i) / sampleRate;
    // Half-cosine fade over the last 0.1 s. It reaches 0 at sample 5999, so the sound ends without
    // a click.
    const double rel = 0.5 - 0.5 * std::cos(pi * std::min((5999.0 / 24000.0 - t) / 0.1, 1.0));
    const double v = tone(411, t) + 0.82 * tone(516, t - 0.006);
    const double sample = std::round(rel * 0.059 * v * 32767);
    return static_cast<std::int16_t>(std::clamp(sample, -32768.0, 32767.0));
}

const std::vector<std::int16_t> &TrafficHorn::samples()
{
    static const std::vector<std::int16_t> made = [] {
        std::vector<std::int16_t> s(sampleCount);
        for (int i = 0; i < sampleCount; ++i)
            s[std::size_t(i)] = synthesise(i);
        return s;
    }();
    return made;
}

const QByteArray &TrafficHorn::wavData()
{
    static const QByteArray made = [] {
        const auto &s = samples();
        const std::uint32_t dataSize = std::uint32_t(s.size() * 2);
        QByteArray b;
        b.reserve(wavSize);
        b.append("RIFF", 4);
        // Counts the bytes after this field: 36 of header and 12,000 of samples make 12,036, which
        // is wavSize less 8.
        putU32(b, 36 + dataSize);
        b.append("WAVEfmt ", 8);
        putU32(b, 16);
        putU16(b, 1);
        putU16(b, 1);
        putU32(b, sampleRate);
        putU32(b, sampleRate * 2);
        putU16(b, 2);
        putU16(b, 16);
        b.append("data", 4);
        putU32(b, dataSize);
        for (std::int16_t v : s)
            putU16(b, std::uint16_t(v));
        return b;
    }();
    return made;
}

} // namespace pm
