#include "sound/CoachSpeech.h"

#include "sound/QtSpeechEngine.h"

namespace pm::sound {

CoachSpeech::CoachSpeech(MakeEngine makeEngine, QObject *parent)
    : QObject(parent), m_makeEngine(makeEngine ? std::move(makeEngine) : MakeEngine([] {
          return std::unique_ptr<SpeechEngine>(new QtSpeechEngine());
      }))
{
}

CoachSpeech::~CoachSpeech() = default;

SpeechEngine &CoachSpeech::engine()
{
    if (!m_engine) {
        m_engine = m_makeEngine();
        connect(m_engine.get(), &SpeechEngine::stateChanged, this, &CoachSpeech::engineState);
    }
    return *m_engine;
}

void CoachSpeech::speak(const SpeechUtterance &utterance, std::function<void()> finished)
{
    auto line = std::make_unique<Line>();
    line->token = m_nextToken++;
    line->finished = std::move(finished);
    m_line = std::move(line);
    engine().say(utterance);
}

void CoachSpeech::stop()
{
    if (!m_line)
        return;
    m_line.reset();
    engine().stopNow();
}

void CoachSpeech::engineState(SpeechEngine::State state)
{
    Line *line = m_line.get();
    if (!line || line->done)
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
    const quint64 token = line->token;
    QPointer<CoachSpeech> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, token] {
            // Not after a stop or a newer line.
            if (!self || !self->m_line || self->m_line->token != token)
                return;
            if (self->m_line->finished)
                self->m_line->finished();
        },
        Qt::QueuedConnection);
}

} // namespace pm::sound
