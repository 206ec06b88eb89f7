#include "app/SingleInstance.h"

#include "coach/CoachFiles.h"
#include "coach/DesignerBridge.h"
#include "library/LibraryFiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace pm::app {

namespace {

namespace wire = pm::coach::designerWire;

// How long a later start keeps trying to reach the first (which may still be starting up), and
// how long the first waits for a connection's command line.
constexpr int handOverMs = 5000;
constexpr int connectionMs = 5000;

QString socketName(const QString &folder) { return QDir(folder).filePath(QStringLiteral("instance")); }

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent) : QObject(parent), m_folder(std::move(folder)) {}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

QString SingleInstance::defaultFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        runtime = QDir::temp().filePath(QStringLiteral("pedalmoor-%1").arg(::getuid()));
    // One instance per library: riders with libraries of their own (another XDG_DATA_HOME) may run
    // side by side.
    const QByteArray library = QFile::encodeName(QDir::cleanPath(libraryfiles::dataFolder()));
    const QString key = QString::fromLatin1(QCryptographicHash::hash(library, QCryptographicHash::Sha256).toHex().left(16));
    return QDir(QDir::cleanPath(runtime)).filePath(QStringLiteral("pedalmoor/") + key);
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    // The folder is this user's alone, so nobody else can hold the lock or stand in for the socket.
    if (!pm::coach::makePrivatePath(m_folder) || !pm::coach::isPrivateDirectory(m_folder)
        || QFile::encodeName(socketName(m_folder)).size() > wire::maxSocketPathBytes)
        return Role::unguarded;
    m_lock = std::make_unique<QLockFile>(QDir(m_folder).filePath(QStringLiteral("instance.lock")));
    // Never stale by age: only when the process that took it is gone.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0))
        return listen() ? Role::first : Role::unguarded;
    if (m_lock->error() != QLockFile::LockFailedError)
        return Role::unguarded;
    return handOver(arguments) ? Role::handedOver : Role::noAnswer;
}

bool SingleInstance::listen()
{
    // A socket left by a process that is gone would refuse the name.
    QLocalServer::removeServer(socketName(m_folder));
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketName(m_folder))) {
        delete server;
        return false;
    }
    m_server = server;
    connect(server, &QLocalServer::newConnection, this, &SingleInstance::accept);
    return true;
}

void SingleInstance::accept()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        if (!wire::peerIsThisUser(*socket)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        serve(socket);
    }
}

void SingleInstance::serve(QLocalSocket *socket)
{
    // One frame: the later start's arguments as a JSON array of strings.
    auto *buffer = new QByteArray;
    connect(socket, &QObject::destroyed, socket, [buffer] { delete buffer; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(connectionMs, socket, [socket] { socket->abort(); });
    auto read = [this, socket, buffer] {
        *buffer += socket->readAll();
        if (buffer->size() < wire::requestHeaderBytes)
            return;
        const quint32 length = wire::readUInt32(buffer->constData() + 4);
        if (wire::readUInt32(buffer->constData()) != wire::messageID || length == 0
            || qsizetype(length) > wire::maxRequestBytes) {
            socket->abort();
            return;
        }
        if (buffer->size() < wire::requestHeaderBytes + qsizetype(length))
            return;
        const QJsonDocument document = QJsonDocument::fromJson(buffer->mid(wire::requestHeaderBytes, length));
        disconnect(socket, &QLocalSocket::readyRead, nullptr, nullptr);
        socket->disconnectFromServer();
        if (!document.isArray())
            return;
        QStringList arguments;
        for (const QJsonValue &v : document.array())
            arguments << v.toString();
        emit started(arguments);
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    if (socket->bytesAvailable() > 0)
        read();
}

bool SingleInstance::handOver(const QStringList &arguments) const
{
    const QByteArray payload = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    const QDeadlineTimer deadline(handOverMs);
    while (!deadline.hasExpired()) {
        QLocalSocket socket;
        socket.connectToServer(socketName(m_folder));
        if (socket.waitForConnected(int(std::max<qint64>(1, deadline.remainingTime())))) {
            if (!wire::peerIsThisUser(socket))
                return false;
            socket.write(wire::requestFrame(payload));
            while (socket.bytesToWrite() > 0)
                if (deadline.hasExpired() || !socket.waitForBytesWritten(int(std::max<qint64>(1, deadline.remainingTime()))))
                    return false;
            // The first process closes once it has the line; one still starting up reads it
            // from the socket when its event loop runs.
            socket.waitForDisconnected(int(std::max<qint64>(1, deadline.remainingTime())));
            return true;
        }
        // The first process holds the lock but may not listen yet.
        QThread::msleep(100);
    }
    return false;
}

} // namespace pm::app
