#pragma once

// The coach's voice for the application's benchmarks: a speech engine that is heard nowhere but
// does an engine's work where the application's does it, on the coach's speech thread. Each line
// is synthesised into a buffer of samples as long as the line would be heard (22 050 Hz, about
// 14 characters a second); the engine then reports speaking for that long and ready after it, so
// the coach's lines end by themselves as spoken ones do. It offers one American English voice.
// Unlike the platform engines it needs no speech server on the machine.
#include "sound/SpeechEngine.h"

#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace pm::bench {

class BenchSpeechEngine final : public pm::sound::SpeechEngine
{
public:
    static constexpr double sampleRate = 22050;
    static constexpr double charactersPerSecond = 14;

    explicit BenchSpeechEngine(std::atomic<int> &lines) : m_lines(lines)
    {
        m_line.setSingleShot(true);
        connect(&m_line, &QTimer::timeout, this, [this] { emit stateChanged(State::ready); });
    }

    QList<pm::sound::SpeechVoice> voices() override
    {
        return {{QStringLiteral("bench/en-US/Bench"), QStringLiteral("Bench"), QStringLiteral("en-US")}};
    }

    void say(const pm::sound::SpeechUtterance &utterance) override
    {
        m_line.stop();
        const double seconds = std::max(0.5, double(utterance.text.size()) / charactersPerSecond);
        // A voice's waveform: a vowel-like tone whose pitch follows the characters.
        std::vector<float> samples(std::size_t(seconds * sampleRate));
        double phase = 0;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const qsizetype at = qsizetype(double(i) / sampleRate * charactersPerSecond);
            const double pitch = 110 + (utterance.text.at(std::min(at, utterance.text.size() - 1)).unicode() % 32) * 4;
            phase += 2 * std::numbers::pi * pitch / sampleRate;
            samples[i] = utterance.volume * float(0.6 * std::sin(phase) + 0.3 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase));
        }
        m_level = samples.empty() ? 0 : samples[samples.size() / 2];
        ++m_lines;
        emit stateChanged(State::speaking);
        m_line.start(int(seconds * 1000));
    }

    void stopNow() override
    {
        if (!m_line.isActive())
            return;
        m_line.stop();
        emit stateChanged(State::ready);
    }

private:
    std::atomic<int> &m_lines;
    QTimer m_line;
    volatile float m_level = 0; // keeps the synthesis from being optimised away
};

// Makes the engines on the speech thread; `lines` counts the lines synthesised.
struct BenchSpeech
{
    std::atomic<int> lines{0};

    std::function<std::unique_ptr<pm::sound::SpeechEngine>()> factory()
    {
        return [this]() -> std::unique_ptr<pm::sound::SpeechEngine> { return std::make_unique<BenchSpeechEngine>(lines); };
    }
};

} // namespace pm::bench
