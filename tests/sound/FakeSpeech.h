#pragma once

#include "sound/SpeechEngine.h"

#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

namespace pm::sound::test {

// A speech engine with scripted voices that records what it is asked; tests drive its state.
// It lives on the speech thread and is read from the test's: every record is locked. With a delay,
// making it, listing its voices and each line take that long, as a speech server that is still
// starting does.
class FakeSpeechEngine final : public SpeechEngine
{
public:
    explicit FakeSpeechEngine(QList<SpeechVoice> voices = {}, std::chrono::milliseconds delay = {})
        : m_scripted(std::move(voices)), m_delay(delay)
    {
        QThread::msleep(ulong(m_delay.count()));
    }

    QList<SpeechVoice> voices() override
    {
        QThread::msleep(ulong(m_delay.count()));
        const QMutexLocker lock(&m_mutex);
        return m_scripted;
    }
    void say(const SpeechUtterance &u) override
    {
        QThread::msleep(ulong(m_delay.count()));
        const QMutexLocker lock(&m_mutex);
        m_said.append(u);
    }
    void stopNow() override
    {
        const QMutexLocker lock(&m_mutex);
        ++m_stops;
    }
    void report(State s) { emit stateChanged(s); }

    void setScripted(QList<SpeechVoice> voices)
    {
        const QMutexLocker lock(&m_mutex);
        m_scripted = std::move(voices);
    }
    QList<SpeechUtterance> said() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_said;
    }
    int stops() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_stops;
    }

private:
    mutable QMutex m_mutex;
    QList<SpeechVoice> m_scripted;
    QList<SpeechUtterance> m_said;
    int m_stops = 0;
    std::chrono::milliseconds m_delay;
};

// A factory for a speech output that makes fake engines on the speech thread; `engine` is the
// last one made, `made` counts them and `madeOn` is the thread that made the last.
struct FakeSpeechEngines
{
    QList<SpeechVoice> voices;
    std::chrono::milliseconds delay{0};
    std::atomic<FakeSpeechEngine *> engine{nullptr};
    std::atomic<int> made{0};

    std::atomic<QThread *> madeOn{nullptr};

    std::function<std::unique_ptr<SpeechEngine>()> factory()
    {
        return [this]() -> std::unique_ptr<SpeechEngine> {
            auto e = std::make_unique<FakeSpeechEngine>(voices, delay);
            engine = e.get();
            madeOn = QThread::currentThread();
            ++made;
            return e;
        };
    }
};

} // namespace pm::sound::test
