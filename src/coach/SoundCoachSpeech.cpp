/*
 * Adapts the speech engine to the coach's output interface. A line is turned into an utterance by
 * a closure that needs the voice list, so it can be composed here at once or later by the engine,
 * and the end of playback comes back as finished().
 */
#include "coach/SoundCoachSpeech.h"

#include "coach/Trainer.h"
#include "sound/CoachVoice.h"
#include "sound/SpokenText.h"

namespace pm::coach {

SoundCoachSpeech::SoundCoachSpeech(pm::sound::CoachSpeech::MakeEngine makeEngine, QObject *parent)
    : CoachSpeechOutput(parent), m_speech(std::move(makeEngine))
{
    connect(&m_speech, &pm::sound::CoachSpeech::voicesListed, this, &CoachSpeechOutput::voicesChanged);
}

bool SoundCoachSpeech::speak(const QString &text, const QString &voiceID, double volume)
{
    const auto compose = [text, voiceID, volume](const QList<pm::sound::SpeechVoice> &voices) {
        return pm::sound::coachUtterance(text, voiceID, volume, voices);
    };
    // With a list at hand, a line that cannot be composed is refused before stop(), so whatever is
    // playing carries on and finished() is not emitted for the refused line.
    if (const auto &voices = m_speech.voices(); voices && !compose(*voices))
        return false;
    m_speech.stop();
    m_speaking = true;
    m_speech.speak(compose, [this] {
        m_speaking = false;
        emit finished();
    });
    return true;
}

void SoundCoachSpeech::stop()
{
    m_speaking = false;
    m_speech.stop();
}

// Before the first list arrives this works from an empty list; voicesListed() tells the two cases
// apart.
QList<CoachVoiceChoice> SoundCoachSpeech::voices()
{
    QList<CoachVoiceChoice> out;
    const QList<pm::sound::SpeechVoice> listed = m_speech.voices().value_or(QList<pm::sound::SpeechVoice>());
    for (const pm::sound::CoachVoice &v : pm::sound::CoachVoice::installed(listed))
        out.append({v.id, v.label});
    return out;
}

QString SoundCoachSpeech::speakable(const QString &text) const
{
    return pm::sound::spoken::speakableText(text);
}

void useSoundSpeech(TrainerSetup &setup)
{
    setup.makeSpeaker = [] { return std::make_unique<SoundCoachSpeech>(); };
    setup.workoutCues = std::make_unique<SoundWorkoutCues>();
}

} // namespace pm::coach
