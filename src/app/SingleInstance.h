#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QThread>

class QLocalServer;
class QLocalSocket;

namespace pm::app {

// The windowed application runs once per library, as one library must have one writer. The first
// start holds a lock on a file inside the library folder itself, so every path to that folder
// (a symlink, another runtime folder, another session of the same user) meets the same lock; the
// kernel drops it when the process ends in any way (a crash, kill -9). The holder listens on a
// local socket in a private folder of its runtime directory and writes that socket's path into
// the lock file; a later start reads it there, hands its command line over and ends once the
// holder has answered that it has the line. The holder listens and answers on a thread of its
// own, so a window that is busy (a loaded machine, a software renderer) answers at once; a
// stopped process answers nothing. Once the holder begins to quit it takes no more command lines
// and says so in the lock file: a later start then waits for the lock and runs the app itself.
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

    // Takes the lock, or hands `arguments` to the process that holds it.
    Role claim(const QStringList &arguments);
    // What failed when the claim ended unreachable or unguarded, as one clause naming the file or
    // folder ("…/.pedalmoor.lock can’t be written: No space left on device").
    const QString &failure() const { return m_failure; }

    // The app has begun to quit: later starts are no longer taken (the process would end without
    // acting on them) but wait until this process has ended and then run the app. Reports the
    // start-up milestone "handovers-closed" (StartupTrace.h). Main thread; once is enough.
    void stopListening();

signals:
    // A later start's command line (without the program), on the first process's main thread.
    void started(const QStringList &arguments);

private:
    bool listen();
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
    bool m_quitting = false;         // m_thread's: command lines are no longer taken
    bool m_stopped = false;          // the main thread's: stopListening ran
    QString m_ownFolder;             // a socket folder made for this process alone, removed at the end
};

} // namespace pm::app
