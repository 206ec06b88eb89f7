#include "coach/SoundCoachSpeech.h"

#include "coach/Trainer.h"
#include "sound/CoachVoice.h"
#include "sound/SpokenText.h"

namespace pm::coach {

SoundCoachSpeech::SoundCoachSpeech(pm::sound::CoachSpeech::MakeEngine makeEngine, QObject *parent)
    : CoachSpeechOutput(parent), m_speech(std::move(makeEngine))
{
}

bool SoundCoachSpeech::speak(const QString &text, const QString &voiceID, double volume)
{
    const auto utterance = pm::sound::coachUtterance(text, voiceID, volume, engineVoices());
    if (!utterance)
        return false;
    m_speech.stop();
    m_speaking = true;
    m_speech.speak(*utterance, [this] {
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

const QList<pm::sound::SpeechVoice> &SoundCoachSpeech::engineVoices()
{
    if (!m_voices)
        m_voices = m_speech.engine().voices();
    return *m_voices;
}

QList<CoachVoiceChoice> SoundCoachSpeech::voices()
{
    m_voices.reset();
    QList<CoachVoiceChoice> out;
    for (const pm::sound::CoachVoice &v : pm::sound::CoachVoice::installed(engineVoices()))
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
