#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

namespace pm {
struct Ride;
}

namespace pm::coach {

// A voice the rider may choose for the coach.
struct CoachVoiceChoice
{
    QString id;    // stored as the rider's choice
    QString label; // as the voice picker shows it
    friend bool operator==(const CoachVoiceChoice &, const CoachVoiceChoice &) = default;
};

// What the coach needs of a speech output: one line at a time.
class CoachSpeechOutput : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts speaking one line in the voice `voiceID` (empty: automatic English) at `volume`
    // (0…1). False when no line could be made (no usable voice); then nothing plays.
    virtual bool speak(const QString &text, const QString &voiceID, double volume) = 0;
    // Ends the current line at once; `finished` is never emitted for a stopped line.
    virtual void stop() = 0;
    virtual bool isSpeaking() const = 0;
    // The voices offered in the picker, sorted for display, as last listed.
    virtual QList<CoachVoiceChoice> voices() = 0;
    // Whether `voices` was listed at all (an output that lists its voices in the background has
    // none to offer before the first list arrives).
    virtual bool voicesListed() const { return true; }
    // Asks for the voices to be listed again; `voicesChanged` follows when that happens later.
    virtual void listVoices() {}
    // Gets the engine ready ahead of the first line, without waiting for it.
    virtual void prepare() {}
    // A shown cue as it is read aloud (units after numbers written out).
    virtual QString speakable(const QString &text) const { return text.trimmed(); }

signals:
    // The current line ended by itself (spoken to the end or cancelled by the system), on the
    // main thread.
    void finished();
    // A new list of voices arrived.
    void voicesChanged();
};

// The spoken interval cues of a structured workout, with their per-ride memory.
class CoachWorkoutCues
{
public:
    virtual ~CoachWorkoutCues() = default;
    // The cue to speak at this tick of the ride, if any; updates the memory.
    virtual std::optional<QString> cue(const pm::Ride &ride) = 0;
    // Forgets what was announced: the next call treats the current block as new.
    virtual void reset() = 0;
};

} // namespace pm::coach
