#pragma once

#include "sound/SpeechEngine.h"

#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pm::sound {

// A speech engine on a thread of its own. Making the engine, listing its voices, speaking and
// stopping can each wait for seconds (speech-dispatcher is started by its first client and probes
// its output modules, again after it left on its idle time-out), so none of it runs on the
// caller's thread: every call is queued to the speech thread, in order, and returns at once. The
// voices and each line's state come back as signals on the caller's thread.
class SpeechThread : public QObject
{
    Q_OBJECT

public:
    using MakeEngine = std::function<std::unique_ptr<SpeechEngine>()>;
    // Makes a line's utterance from the voices as the speech thread last listed them; none when
    // nothing can be said.
    using Compose = std::function<std::optional<SpeechUtterance>(const QList<SpeechVoice> &)>;

    // The engine is made on the speech thread by `makeEngine`, on the first call that needs it.
    explicit SpeechThread(MakeEngine makeEngine, QObject *parent = nullptr);
    // Drops the calls still queued and waits for the one running. The thread starts with the
    // first call.
    ~SpeechThread() override;

    // Makes the engine and lists its voices, ahead of the first line.
    void prepare();
    // Lists the voices again; `voicesListed` follows.
    void listVoices();
    // Speaks one line, tagged `line` in its state reports; the voices are listed first when they
    // never were. A line that cannot be composed reports an error.
    void say(quint64 line, Compose compose);
    // Stops the line being spoken at once.
    void stopNow();

    // The voices as last listed; none before the first list arrived.
    const std::optional<QList<SpeechVoice>> &voices() const { return m_voices; }

signals:
    void voicesListed();
    // A state report of the engine, tagged with the line it was last asked to speak (0: none yet).
    void lineState(quint64 line, pm::sound::SpeechEngine::State state);

private:
    class Worker;
    template <typename F>
    void post(F &&call);

    QThread m_thread;
    Worker *m_worker = nullptr;
    std::atomic<bool> m_closing{false};
    std::optional<QList<SpeechVoice>> m_voices;
    bool m_prepared = false;
};

} // namespace pm::sound
