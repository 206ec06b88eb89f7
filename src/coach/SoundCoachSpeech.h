#pragma once

#include "coach/CoachSpeechOutput.h"
#include "sound/CoachSpeech.h"
#include "sound/WorkoutVoice.h"

namespace pm::coach {

struct TrainerSetup;

// The coach's speech output over the project's speech engine: the line in the rider's voice (or
// the automatic English one), the installed voices for the picker, and hints with their unit
// words spelled out. The engine runs on a thread of its own; nothing here waits for it.
class SoundCoachSpeech final : public CoachSpeechOutput
{
    Q_OBJECT

public:
    // Without a factory the Qt engine is used, made on first use.
    explicit SoundCoachSpeech(pm::sound::CoachSpeech::MakeEngine makeEngine = {}, QObject *parent = nullptr);

    // Lines use the voices as last listed (listing asks every engine for every language, too
    // slow for each line); before the first list arrived, the line's voice is chosen on the
    // speech thread once it has listed them.
    bool speak(const QString &text, const QString &voiceID, double volume) override;
    void stop() override;
    bool isSpeaking() const override { return m_speaking; }
    QList<CoachVoiceChoice> voices() override;
    bool voicesListed() const override { return m_speech.voices().has_value(); }
    void listVoices() override { m_speech.listVoices(); }
    void prepare() override { m_speech.prepare(); }
    QString speakable(const QString &text) const override;

private:
    pm::sound::CoachSpeech m_speech;
    bool m_speaking = false;
};

// The spoken interval cues of the ride's workout.
class SoundWorkoutCues final : public CoachWorkoutCues
{
public:
    std::optional<QString> cue(const pm::Ride &ride) override { return m_voice.cue(ride); }
    void reset() override { m_voice = {}; }

private:
    pm::sound::WorkoutVoice m_voice;
};

// The session's platform speech: the speech output factory and the workout cues.
void useSoundSpeech(TrainerSetup &setup);

} // namespace pm::coach
