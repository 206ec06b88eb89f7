#pragma once

#include <QByteArray>

#include <cstdint>
#include <vector>

namespace pm {

// The passing car's double-tone horn, synthesised once per process: 6,000 signed 16-bit
// samples at 24 kHz (0.25 s), and the same samples as a complete mono PCM WAV file of
// 12,044 bytes. Playing it is the audio layer's job; this type only makes the sound.
class TrafficHorn
{
public:
    static constexpr int sampleRate = 24000;
    static constexpr int sampleCount = 6000;
    static constexpr int wavSize = 12044;

    // The samples, built on first use (thread-safe) and never changed.
    static const std::vector<std::int16_t> &samples();
    // The WAV bytes of those samples, built on first use and never changed.
    static const QByteArray &wavData();

    // Sample i (0 <= i < 6000) of the horn, computed afresh.
    static std::int16_t synthesise(int i);
};

} // namespace pm
