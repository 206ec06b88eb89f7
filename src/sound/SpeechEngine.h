#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace pm::sound {

// One installed voice. There is no platform identifier, so the id is composed as
// "<engine>/<language tag>/<name>", e.g. "speechd/en-US/Alan".
struct SpeechVoice
{
    QString id;
    QString name;
    QString language; // "en-US": the locale name with '_' turned into '-'
    friend bool operator==(const SpeechVoice &, const SpeechVoice &) = default;
};

// One line to speak: the text as it is said, the voice, the volume 0 … 1 and the rate
// (0 = the engine's default rate).
struct SpeechUtterance
{
    QString text;
    SpeechVoice voice;
    float volume = 1;
    double rate = 0;
};

// The project's speech interface: the installed voices of the engines it ships, speaking one
// line, and stopping at once. The engine reports its state; it has no per-line callbacks.
class SpeechEngine : public QObject
{
    Q_OBJECT

public:
    enum class State { ready, speaking, paused, error };
    Q_ENUM(State)

    using QObject::QObject;
    ~SpeechEngine() override = default;

    // The voices offered at all, in the engines' order.
    virtual QList<SpeechVoice> voices() = 0;
    // Sets voice, volume and rate, then speaks the text as plain text.
    virtual void say(const SpeechUtterance &utterance) = 0;
    // Stops at once (not at the end of a word).
    virtual void stopNow() = 0;

signals:
    void stateChanged(pm::sound::SpeechEngine::State state);
};

} // namespace pm::sound
