#pragma once

#include "app/WindowSystemFence.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <map>

class QLocalServer;
class QLocalSocket;

namespace pm::app {

// The windowed application runs once per library, as one library must have one writer. The first
// start holds a lock on a file inside the library folder itself, so every path to that folder
// (a symlink, another runtime folder, another session of the same user) meets the same lock; the
// kernel drops it when the process ends in any way (a crash, kill -9). The holder listens on a
// local socket in a private folder of its runtime directory and writes that socket's path into
// the lock file; a later start reads it there and hands its command line over. The holder listens
// on a thread of its own and says at once that it has the line, so a window that is busy (a
// loaded machine, a software renderer) is not taken for a stopped one, which answers nothing. It
// takes the line, and the later start ends, only once the main thread has handled everything that
// came before it and is not quitting: a quit request that came first (a close, a key, a signal)
// is never outrun by a start that is then left without a window. Once the holder begins to quit
// it takes no more command lines, closes those it has not taken and says so in the lock file: a
// later start then waits for the lock and runs the app itself.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        first,       // this process runs the app and listens for later starts
        handedOver,  // another process runs the app and has taken the command line
        noAnswer,    // another process holds the library but has not taken the command line
        notEnded,    // another process holds the library and is quitting, but has not ended
        unreachable, // this process holds the library, but a later start may not reach it
        unguarded,   // the library folder holds no lock: this process must not write the library
        noFolder,    // the library folder can't be made: this process can't write the library
    };

    // `library` is the folder the run reads and writes; `runtime` is where the private socket
    // folder is made.
    explicit SingleInstance(QString library = defaultLibrary(), QString runtime = defaultRuntime(),
                            QObject *parent = nullptr);
    ~SingleInstance() override;

    // The library folder the app opens.
    static QString defaultLibrary();
    // $XDG_RUNTIME_DIR, or a per-user folder of the temporary folder without one.
    static QString defaultRuntime();
    // The name of the lock file inside the library folder.
    static QString lockFileName();

    // Takes the lock, or hands `arguments` to the process that holds it. A later start reports
    // the start-up milestones (StartupTrace.h) "handover-received" when the holder has its line,
    // "holder-quitting" when it finds the holder quitting and waits for its end, and
    // "answer-wait-over" when either wait has outlasted the time a hand-over may take.
    Role claim(const QStringList &arguments);
    // What failed when the claim ended unreachable, unguarded or noFolder, as one clause naming
    // the file or folder ("…/.pedalmoor.lock can’t be written: No space left on device").
    const QString &failure() const { return m_failure; }

    // Safe in a signal handler: the process has been asked to quit and will (SIGTERM, SIGINT),
    // though its main thread may not have begun to: from here on no later start is taken.
    static void quitRequested() noexcept;

    // The app has begun to quit: later starts are no longer taken (the process would end without
    // acting on them), those whose line is not taken yet are closed unanswered, and all of them
    // wait until this process has ended and then run the app. Reports the start-up milestone
    // "handovers-closed" (StartupTrace.h). Main thread; once is enough.
    void stopListening();

    // What a later start's line waits on before the main thread takes it.
    WindowSystemFence &fence() { return m_fence; }

signals:
    // A later start's command line (without the program), on the first process's main thread,
    // as it is taken.
    void started(const QStringList &arguments);

private:
    bool listen();
    bool quitting() const;
    // Writes the lock file's quitting line, once, from either thread.
    void markQuitting();
    // On the main thread: takes the line of connection `id` once the window system has settled,
    // unless the app is quitting by then.
    void consider(std::uint64_t id, const QStringList &arguments);
    // Sends connection `id` its answer (taken, or closed unanswered) on the listening thread.
    void answer(std::uint64_t id, bool taken);
    // On the listening thread.
    void accept(QLocalServer *server);
    void serve(QLocalSocket *socket);

    QString m_library;
    QString m_runtime;
    QString m_failure;
    int m_lock = -1; // the lock file's descriptor, held until the process ends
    QThread m_thread;
    QObject *m_port = nullptr;       // lives on m_thread; owns the server and its connections
    QLocalServer *m_server = nullptr; // m_port's
    // Command lines are no longer taken: read on both threads.
    std::atomic<bool> m_quitting = false;
    std::atomic<bool> m_marked = false; // the lock file says the holder is quitting
    bool m_stopped = false;             // the main thread's: stopListening ran
    // Before the main thread takes a later start's line, whatever the window system delivered
    // before it (a close request, a key that quits) has been handled.
    WindowSystemFence m_fence;
    // m_thread's: the connections whose line the main thread is considering, by their number.
    std::map<std::uint64_t, QLocalSocket *> m_considered;
    std::uint64_t m_lastConnection = 0;
    QString m_ownFolder;             // a socket folder made for this process alone, removed at the end
};

} // namespace pm::app
