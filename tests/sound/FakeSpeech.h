#pragma once

#include "sound/SpeechEngine.h"

#include "support/Waits.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

namespace pm::sound::test {

// Holds the engine's slow calls, as a speech server that is still starting holds them: making
// the engine, listing its voices and saying a line each wait here until the test lets that call
// through, so a test can look at everything else while one is held. A call held longer than a
// test waits for anything goes on by itself and is counted as expired: a caller that waits for
// the engine then fails its checks instead of hanging.
class SpeechGate
{
public:
    enum class Call { none, make, voices, say };

    // On the speech thread: waits for the test's `open`, or passes at once after `openForGood`.
    void pass(Call call)
    {
        QMutexLocker lock(&m_mutex);
        if (m_forGood)
            return;
        m_held = call;
        const QDeadlineTimer limit(pm::test::waitLimitMs);
        while (m_permits == 0 && !m_forGood) {
            if (!m_opened.wait(&m_mutex, limit)) {
                ++m_expired;
                break;
            }
        }
        if (m_permits > 0)
            --m_permits;
        m_held = Call::none;
    }

    // The call waiting now.
    Call held() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_held;
    }
    // Lets the call waiting now through.
    void open()
    {
        const QMutexLocker lock(&m_mutex);
        if (m_held != Call::none)
            ++m_permits;
        m_opened.wakeAll();
    }
    // Lets every call through from now on.
    void openForGood()
    {
        const QMutexLocker lock(&m_mutex);
        m_forGood = true;
        m_opened.wakeAll();
    }
    // Calls that went on by themselves.
    int expired() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_expired;
    }

private:
    mutable QMutex m_mutex;
    QWaitCondition m_opened;
    Call m_held = Call::none;
    int m_permits = 0;
    int m_expired = 0;
    bool m_forGood = false;
};

// A speech engine with scripted voices that records what it is asked; tests drive its state.
// It lives on the speech thread and is read from the test's: every record is locked. With a gate,
// making it, listing its voices and each line wait there for the test.
class FakeSpeechEngine final : public SpeechEngine
{
public:
    explicit FakeSpeechEngine(QList<SpeechVoice> voices = {}, SpeechGate *gate = nullptr)
        : m_scripted(std::move(voices)), m_gate(gate)
    {
        pass(SpeechGate::Call::make);
    }

    QList<SpeechVoice> voices() override
    {
        pass(SpeechGate::Call::voices);
        const QMutexLocker lock(&m_mutex);
        return m_scripted;
    }
    void say(const SpeechUtterance &u) override
    {
        pass(SpeechGate::Call::say);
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
    void pass(SpeechGate::Call call)
    {
        if (m_gate)
            m_gate->pass(call);
    }

    mutable QMutex m_mutex;
    QList<SpeechVoice> m_scripted;
    QList<SpeechUtterance> m_said;
    int m_stops = 0;
    SpeechGate *m_gate;
};

// A factory for a speech output that makes fake engines on the speech thread; `engine` is the
// last one made, `made` counts them and `madeOn` is the thread that made the last. The engines
// wait at `gate` when one is given.
struct FakeSpeechEngines
{
    QList<SpeechVoice> voices;
    SpeechGate *gate = nullptr;
    std::atomic<FakeSpeechEngine *> engine{nullptr};
    std::atomic<int> made{0};

    std::atomic<QThread *> madeOn{nullptr};

    std::function<std::unique_ptr<SpeechEngine>()> factory()
    {
        return [this]() -> std::unique_ptr<SpeechEngine> {
            auto e = std::make_unique<FakeSpeechEngine>(voices, gate);
            engine = e.get();
            madeOn = QThread::currentThread();
            ++made;
            return e;
        };
    }
};

} // namespace pm::sound::test
