#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace pm::app {

// The windowed application runs once per library, as one library must have one writer: the first
// start holds a lock in a private folder of the runtime directory and listens on a local socket
// beside it; a later start hands its command line over that socket and ends. A lock left by a
// process that is gone (a crash, kill -9) is taken over.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        first,     // this process runs the app and listens for later starts
        handedOver, // another process runs the app and has the command line
        noAnswer,  // another process holds the lock but takes no command line
        unguarded, // no private folder for the lock: this process runs the app alone
    };

    // `folder` holds the lock and the socket; it is made private (0700) when missing.
    explicit SingleInstance(QString folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    // "pedalmoor/<key of the library folder>" in $XDG_RUNTIME_DIR, or in a per-user folder of the
    // temporary folder without one.
    static QString defaultFolder();

    // Takes the lock, or hands `arguments` to the process that holds it.
    Role claim(const QStringList &arguments);

signals:
    // A later start's command line (without the program), on the first process's main thread.
    void started(const QStringList &arguments);

private:
    bool listen();
    void accept();
    void serve(QLocalSocket *socket);
    bool handOver(const QStringList &arguments) const;

    QString m_folder;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer *m_server = nullptr;
};

} // namespace pm::app
