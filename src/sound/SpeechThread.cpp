#include "sound/SpeechThread.h"

namespace pm::sound {

// Lives on the speech thread and owns the engine there; reports go back to the owner's thread.
class SpeechThread::Worker final : public QObject
{
public:
    Worker(SpeechThread *owner, MakeEngine makeEngine) : m_owner(owner), m_makeEngine(std::move(makeEngine)) {}

    void prepare()
    {
        if (!m_voices)
            listVoices();
    }

    void listVoices()
    {
        m_voices = engine().voices();
        report([voices = *m_voices](SpeechThread &owner) {
            owner.m_voices = voices;
            emit owner.voicesListed();
        });
    }

    void say(quint64 line, const Compose &compose)
    {
        prepare();
        m_line = line;
        if (const std::optional<SpeechUtterance> utterance = compose(*m_voices))
            engine().say(*utterance);
        else
            reportState(SpeechEngine::State::error);
    }

    void stopNow()
    {
        if (m_engine)
            m_engine->stopNow();
    }

private:
    SpeechEngine &engine()
    {
        if (!m_engine) {
            m_engine = m_makeEngine();
            // An engine may report from a thread of its own: the report is taken here first, so
            // that it carries the line this thread asked for last.
            connect(m_engine.get(), &SpeechEngine::stateChanged, this, &Worker::reportState);
        }
        return *m_engine;
    }

    void reportState(SpeechEngine::State state)
    {
        report([line = m_line, state](SpeechThread &owner) { emit owner.lineState(line, state); });
    }

    template <typename F>
    void report(F &&deliver)
    {
        SpeechThread *owner = m_owner;
        QMetaObject::invokeMethod(owner, [owner, deliver = std::forward<F>(deliver)] { deliver(*owner); },
                                  Qt::QueuedConnection);
    }

    SpeechThread *m_owner;
    MakeEngine m_makeEngine;
    std::unique_ptr<SpeechEngine> m_engine;
    std::optional<QList<SpeechVoice>> m_voices;
    quint64 m_line = 0;
};

SpeechThread::SpeechThread(MakeEngine makeEngine, QObject *parent) : QObject(parent)
{
    m_thread.setObjectName(QStringLiteral("pedalmoor.speech"));
    m_worker = new Worker(this, std::move(makeEngine));
    m_worker->moveToThread(&m_thread);
    // The engine is destroyed on the thread that made it.
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
}

SpeechThread::~SpeechThread()
{
    m_closing = true;
    if (!m_thread.isRunning()) {
        delete m_worker; // never started: nothing was made
        return;
    }
    m_thread.quit();
    m_thread.wait();
}

template <typename F>
void SpeechThread::post(F &&call)
{
    if (!m_thread.isRunning())
        m_thread.start();
    QMetaObject::invokeMethod(
        m_worker,
        [worker = m_worker, closing = &m_closing, call = std::forward<F>(call)] {
            if (!*closing)
                call(*worker);
        },
        Qt::QueuedConnection);
}

void SpeechThread::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    post([](Worker &w) { w.prepare(); });
}

void SpeechThread::listVoices()
{
    post([](Worker &w) { w.listVoices(); });
}

void SpeechThread::say(quint64 line, Compose compose)
{
    post([line, compose = std::move(compose)](Worker &w) { w.say(line, compose); });
}

void SpeechThread::stopNow()
{
    post([](Worker &w) { w.stopNow(); });
}

} // namespace pm::sound
