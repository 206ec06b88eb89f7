#include "sound/CoachSpeech.h"

#include "sound/QtSpeechEngine.h"

namespace pm::sound {

CoachSpeech::CoachSpeech(MakeEngine makeEngine, QObject *parent)
    : QObject(parent), m_thread(makeEngine ? std::move(makeEngine) : MakeEngine([] {
          return std::unique_ptr<SpeechEngine>(new QtSpeechEngine());
      }))
{
    connect(&m_thread, &SpeechThread::voicesListed, this, &CoachSpeech::voicesListed);
    connect(&m_thread, &SpeechThread::lineState, this, &CoachSpeech::lineState);
}

CoachSpeech::~CoachSpeech() = default;

void CoachSpeech::speak(const SpeechUtterance &utterance, std::function<void()> finished)
{
    speak([utterance](const QList<SpeechVoice> &) { return std::optional(utterance); }, std::move(finished));
}

void CoachSpeech::speak(Compose compose, std::function<void()> finished)
{
    auto line = std::make_unique<Line>();
    line->token = m_nextToken++;
    line->finished = std::move(finished);
    m_thread.say(line->token, std::move(compose));
    m_line = std::move(line);
}

void CoachSpeech::stop()
{
    if (!m_line)
        return;
    m_line.reset();
    m_thread.stopNow();
}

void CoachSpeech::lineState(quint64 token, SpeechEngine::State state)
{
    // Reports of a stopped or replaced line, however late they come, are not this line's.
    Line *line = m_line.get();
    if (!line || line->token != token || line->done)
        return;
    if (state == SpeechEngine::State::speaking) {
        line->wasSpeaking = true;
        return;
    }
    // Ready after speaking: the line ended by itself. An error ends it too (the engine
    // cancelled it, or could not speak it at all).
    const bool ended = (state == SpeechEngine::State::ready && line->wasSpeaking) || state == SpeechEngine::State::error;
    if (!ended)
        return;
    line->done = true;
    // The callback may start the next line, which replaces this one: it runs from a copy.
    if (const std::function<void()> finished = line->finished)
        finished();
}

} // namespace pm::sound
