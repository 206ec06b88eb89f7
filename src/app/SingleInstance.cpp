#include "app/SingleInstance.h"

#include "coach/CoachFiles.h"
#include "coach/DesignerBridge.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace pm::app {

namespace {

namespace wire = pm::coach::designerWire;

// How long a later start waits for the first to take its command line, and how long the first
// waits for a connection's command line.
constexpr int answerMs = 10000;
constexpr int connectionMs = 5000;
// The first's answer once it has taken a command line.
constexpr char taken = 0x06;

int remainingMs(const QDeadlineTimer &deadline) { return int(std::max<qint64>(1, deadline.remainingTime())); }

// The socket path the lock's holder wrote into the lock file: one line, or empty while it has
// written none yet.
QString holderAddress(int lock)
{
    char bytes[wire::maxSocketPathBytes + 2];
    const ssize_t n = ::pread(lock, bytes, sizeof bytes, 0);
    if (n < 2 || bytes[n - 1] != '\n')
        return {};
    const QByteArray line(bytes, n - 1);
    if (line.contains('\n') || !line.startsWith('/'))
        return {};
    return QFile::decodeName(line);
}

enum class Reach {
    absent,  // nobody listens there (yet)
    taken,   // the holder acknowledged the command line
    refused, // connected, but the command line was not acknowledged in time
};

Reach handOver(const QString &address, const QByteArray &frame, const QDeadlineTimer &deadline)
{
    QLocalSocket socket;
    socket.connectToServer(address);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Reach::absent;
    if (!wire::peerIsThisUser(socket))
        return Reach::refused;
    // Once connected the line may have been taken, so it is never sent twice.
    socket.write(frame);
    while (socket.bytesToWrite() > 0)
        if (deadline.hasExpired() || !socket.waitForBytesWritten(remainingMs(deadline)))
            return Reach::refused;
    // A process that is stopped or hung still has the connection queued by the system, but never
    // answers.
    while (socket.bytesAvailable() < 1)
        if (deadline.hasExpired() || !socket.waitForReadyRead(remainingMs(deadline)))
            return Reach::refused;
    char answer = 0;
    return socket.getChar(&answer) && answer == taken ? Reach::taken : Reach::refused;
}

} // namespace

SingleInstance::SingleInstance(QString library, QString runtime, QObject *parent)
    : QObject(parent), m_library(std::move(library)), m_runtime(std::move(runtime))
{
    m_thread.setObjectName(QStringLiteral("pedalmoor.instance"));
}

SingleInstance::~SingleInstance()
{
    // The server and its connections are closed on their own thread as it ends.
    if (m_thread.isRunning()) {
        m_thread.quit();
        m_thread.wait();
    }
    if (m_lock >= 0)
        ::close(m_lock);
}

QString SingleInstance::defaultLibrary() { return libraryfiles::dataFolder(); }

QString SingleInstance::defaultRuntime()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty() || !QDir::isAbsolutePath(runtime))
        return QDir::temp().filePath(QStringLiteral("pedalmoor-%1").arg(::getuid()));
    return QDir::cleanPath(runtime);
}

QString SingleInstance::lockFileName() { return QStringLiteral(".pedalmoor.lock"); }

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    // The lock lives in the library folder, so the folder must exist before the library does.
    try {
        libraryfiles::ensureFolder(m_library);
    } catch (const LibraryError &) {
        return Role::unguarded;
    }
    // flock, not a lock file whose existence or process id is the lock: the kernel releases it
    // with the last descriptor, so a crashed holder never leaves a lock behind that has to be
    // judged stale, and closing another descriptor of the file does not release it.
    m_lock = ::open(QFile::encodeName(QDir(m_library).filePath(lockFileName())).constData(),
                    O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0)
        return Role::unguarded;

    const QByteArray payload = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    const QByteArray frame = wire::requestFrame(payload);
    const QDeadlineTimer deadline(answerMs);
    for (;;) {
        if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0)
            return listen() ? Role::first : Role::unreachable;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            ::close(m_lock);
            m_lock = -1;
            return Role::unguarded;
        }
        // The holder may have taken the lock but not written its address yet, and the file may
        // still name the socket of a holder that has ended: both read as nobody listening.
        if (const QString address = holderAddress(m_lock); !address.isEmpty()) {
            switch (handOver(address, frame, deadline)) {
            case Reach::taken:
                return Role::handedOver;
            case Reach::refused:
                return Role::noAnswer;
            case Reach::absent:
                break;
            }
        }
        if (deadline.hasExpired())
            return Role::noAnswer;
        QThread::msleep(50);
    }
}

bool SingleInstance::listen()
{
    // One socket folder per library: the folder's own path, whatever path led to it.
    QString library = QFileInfo(m_library).canonicalFilePath();
    if (library.isEmpty())
        library = QDir::cleanPath(QFileInfo(m_library).absoluteFilePath());
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(library), QCryptographicHash::Sha256).toHex().left(16));
    const QString folder = QDir(m_runtime).filePath(QStringLiteral("pedalmoor/") + key);
    const QString name = QDir(folder).filePath(QStringLiteral("instance"));
    // The folder is this user's alone, so nobody else can stand in for the socket.
    if (!QDir::isAbsolutePath(folder) || !pm::coach::makePrivatePath(folder) || !pm::coach::isPrivateDirectory(folder)
        || QFile::encodeName(name).size() > wire::maxSocketPathBytes)
        return false;
    m_port = new QObject;
    m_port->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_port, &QObject::deleteLater);
    m_thread.start();
    QString address;
    QMetaObject::invokeMethod(
        m_port,
        [this, &name, &address] {
            // A socket left by a holder that is gone would refuse the name.
            QLocalServer::removeServer(name);
            auto *server = new QLocalServer(m_port);
            server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!server->listen(name)) {
                delete server;
                return;
            }
            connect(server, &QLocalServer::newConnection, m_port, [this, server] { accept(server); });
            address = server->fullServerName();
        },
        Qt::BlockingQueuedConnection);
    const QByteArray line = QFile::encodeName(address) + '\n';
    if (address.isEmpty() || ::ftruncate(m_lock, 0) != 0
        || ::pwrite(m_lock, line.constData(), size_t(line.size()), 0) != line.size()) {
        m_thread.quit();
        m_thread.wait();
        m_port = nullptr;
        return false;
    }
    return true;
}

void SingleInstance::accept(QLocalServer *server)
{
    while (server->hasPendingConnections()) {
        QLocalSocket *socket = server->nextPendingConnection();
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
        if (!document.isArray()) {
            socket->abort();
            return;
        }
        QStringList arguments;
        for (const QJsonValue &v : document.array())
            arguments << v.toString();
        // The line is the main thread's from here on; the later start ends once it reads the answer.
        QMetaObject::invokeMethod(this, [this, arguments] { emit started(arguments); }, Qt::QueuedConnection);
        socket->write(&taken, 1);
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    if (socket->bytesAvailable() > 0)
        read();
}

} // namespace pm::app
