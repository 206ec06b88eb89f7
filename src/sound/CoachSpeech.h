#pragma once

#include "sound/SpeechEngine.h"

#include <QPointer>

#include <functional>
#include <memory>

namespace pm::sound {

// The coach's speech output: one engine, made on first use, speaking one line at a time. The
// engine only reports its state, so each line gets a token: a line that the engine finishes or
// cancels by itself posts `finished` to the main thread exactly once; a line ended by `stop` or
// replaced by the next `speak` never does.
class CoachSpeech : public QObject
{
    Q_OBJECT

public:
    using MakeEngine = std::function<std::unique_ptr<SpeechEngine>()>;

    // Without a factory the Qt engine (QTextToSpeech) is used.
    explicit CoachSpeech(MakeEngine makeEngine = {}, QObject *parent = nullptr);
    ~CoachSpeech() override;

    // The engine, made on the first call.
    SpeechEngine &engine();
    bool hasEngine() const { return m_engine != nullptr; }

    // Speaks one line; `finished` runs on the main thread when the engine ends it by itself.
    // Does not stop a line still being spoken (the coach stops first).
    void speak(const SpeechUtterance &utterance, std::function<void()> finished);
    // Ends the current line at once, without a callback; with no line, the engine is untouched.
    void stop();
    // A line is being tracked (spoken, or finished by itself and not yet replaced).
    bool hasLine() const { return m_line != nullptr; }

private:
    struct Line
    {
        quint64 token = 0;
        std::function<void()> finished;
        bool wasSpeaking = false;
        bool done = false;
    };
    void engineState(SpeechEngine::State state);

    MakeEngine m_makeEngine;
    std::unique_ptr<SpeechEngine> m_engine;
    std::unique_ptr<Line> m_line;
    quint64 m_nextToken = 1;
};

} // namespace pm::sound
