#pragma once

#include "sound/SpeechThread.h"

#include <functional>
#include <memory>
#include <optional>

namespace pm::sound {

// The coach's speech output: one engine, on a thread of its own, speaking one line at a time.
// The engine only reports its state, so each line gets a token: a line that the engine finishes or
// cancels by itself posts `finished` to the main thread exactly once; a line ended by `stop` or
// replaced by the next `speak` never does. No call waits for the engine.
class CoachSpeech : public QObject
{
    Q_OBJECT

public:
    using MakeEngine = SpeechThread::MakeEngine;
    using Compose = SpeechThread::Compose;

    // Without a factory the Qt engine (QTextToSpeech) is used. It is made on first use, on the
    // speech thread.
    explicit CoachSpeech(MakeEngine makeEngine = {}, QObject *parent = nullptr);
    ~CoachSpeech() override;

    // Makes the engine and lists its voices ahead of the first line.
    void prepare() { m_thread.prepare(); }
    // The voices as last listed; none before the first list arrived.
    const std::optional<QList<SpeechVoice>> &voices() const { return m_thread.voices(); }
    // Lists the voices again; `voicesListed` follows.
    void listVoices() { m_thread.listVoices(); }

    // Speaks one line; `finished` runs on the main thread when the engine ends it by itself.
    // Does not stop a line still being spoken (the coach stops first).
    void speak(const SpeechUtterance &utterance, std::function<void()> finished);
    // The same with the utterance made on the speech thread from the voices as last listed there,
    // for a line asked for before any list arrived here. A line that cannot be made ends at once.
    void speak(Compose compose, std::function<void()> finished);
    // Ends the current line at once, without a callback; with no line, the engine is untouched.
    void stop();
    // A line is being tracked (spoken, or finished by itself and not yet replaced).
    bool hasLine() const { return m_line != nullptr; }

signals:
    void voicesListed();

private:
    struct Line
    {
        quint64 token = 0;
        std::function<void()> finished;
        bool wasSpeaking = false;
        bool done = false;
    };
    void lineState(quint64 token, SpeechEngine::State state);

    SpeechThread m_thread;
    std::unique_ptr<Line> m_line;
    quint64 m_nextToken = 1;
};

} // namespace pm::sound
