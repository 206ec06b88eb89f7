#include "app/SingleInstance.h"

#include "app/StartupTrace.h"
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
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::app {

namespace {

namespace wire = pm::coach::designerWire;

// How long a later start waits for the first to take its command line, and how long the first
// waits for a connection's command line.
constexpr int answerMs = 10000;
constexpr int connectionMs = 5000;
// How long a later start waits for a holder that is quitting to end. Its quit is bounded by its
// own limits (at most 3.5 s for a trainer's release, then the teardown); this leaves room for a
// loaded machine.
constexpr int quittingMs = 30000;
// The first's answer once it has taken a command line.
constexpr char taken = 0x06;
// The lock file's line while its holder is quitting.
constexpr char quittingLine[] = "quitting";
// The socket's name inside its folder.
constexpr char socketName[] = "instance";

int remainingMs(const QDeadlineTimer &deadline) { return int(std::max<qint64>(1, deadline.remainingTime())); }

QString errorText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// What the lock file says about its holder: the path of its socket, or that it is quitting;
// neither while it has written nothing yet (or could not).
struct Holder
{
    QString address;
    bool quitting = false;
};

Holder readHolder(int lock)
{
    char bytes[wire::maxSocketPathBytes + 2];
    const ssize_t n = ::pread(lock, bytes, sizeof bytes, 0);
    if (n < 2 || bytes[n - 1] != '\n')
        return {};
    const QByteArray line(bytes, n - 1);
    if (line == quittingLine)
        return {QString(), true};
    if (line.contains('\n') || !line.startsWith('/'))
        return {};
    return {QFile::decodeName(line), false};
}

// Replaces the lock file's contents with `line` and a newline; 0, or the error.
int rewrite(int lock, const QByteArray &line)
{
    const QByteArray bytes = line + '\n';
    if (::ftruncate(lock, 0) != 0)
        return errno;
    const ssize_t n = ::pwrite(lock, bytes.constData(), size_t(bytes.size()), 0);
    if (n == bytes.size())
        return 0;
    return n < 0 ? errno : ENOSPC;
}

// Why the lock file at `path` could not be opened: what stands there, or the system's error.
QString unopenedLock(const QString &path, int error)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is a folder").arg(path);
        if (S_ISLNK(info.st_mode))
            return QStringLiteral("%1 is a symbolic link").arg(path);
    }
    return QStringLiteral("%1 can’t be opened: %2").arg(path, errorText(error));
}

// One socket folder per library: named by the folder's own path, whatever path led to it.
QString libraryKey(const QString &folder)
{
    QString library = QFileInfo(folder).canonicalFilePath();
    if (library.isEmpty())
        library = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(library), QCryptographicHash::Sha256).toHex().left(16));
}

// Whether `path` is a folder of this user's that nobody else may enter or change: no symlink,
// owned by this user, no rights for its group or others.
bool isPrivateFolder(const QString &path)
{
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 && S_ISDIR(info.st_mode)
        && info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The library's socket folder, `runtime`/pedalmoor/`key`: each of the three folders made when
// missing (with `make`) and each one private (isPrivateFolder), so nobody else can stand in for
// the socket or move it; empty when one is not, as when another user made the runtime folder first
// where it is a fixed name in the shared temporary folder.
QString standardFolder(const QString &runtime, const QString &key, bool make)
{
    if (!QDir::isAbsolutePath(runtime))
        return {};
    QString path = QDir::cleanPath(runtime);
    for (const QString &part : {QString(), QStringLiteral("pedalmoor"), key}) {
        if (!part.isEmpty())
            path += u'/' + part;
        if (make)
            ::mkdir(QFile::encodeName(path).constData(), 0700);
        if (!isPrivateFolder(path))
            return {};
    }
    return path;
}

bool fitsSocketPath(const QString &folder)
{
    return QFile::encodeName(QDir(folder).filePath(QString::fromLatin1(socketName))).size() <= wire::maxSocketPathBytes;
}

enum class Reach {
    absent,  // nobody listens there (yet), or the holder closed without taking the line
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
    // Once connected the line may have been taken, so it is sent again only when the holder has
    // closed the connection without an answer, which it does only with a line it did not take.
    socket.write(frame);
    for (;;) {
        if (socket.bytesAvailable() > 0) {
            char answer = 0;
            return socket.getChar(&answer) && answer == taken ? Reach::taken : Reach::refused;
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            return Reach::absent;
        // A process that is stopped or hung still has the connection queued by the system, but
        // never answers.
        if (deadline.hasExpired())
            return Reach::refused;
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(remainingMs(deadline));
        else
            socket.waitForReadyRead(remainingMs(deadline));
    }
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
    if (!m_ownFolder.isEmpty())
        ::rmdir(QFile::encodeName(m_ownFolder).constData());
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
    } catch (const LibraryError &error) {
        m_failure = error.message();
        if (m_failure.endsWith(u'.'))
            m_failure.chop(1);
        return Role::unguarded;
    }
    // flock, not a lock file whose existence or process id is the lock: the kernel releases it
    // with the last descriptor, so a crashed holder never leaves a lock behind that has to be
    // judged stale, and closing another descriptor of the file does not release it.
    const QString lockPath = QDir(m_library).filePath(lockFileName());
    m_lock = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (m_lock < 0) {
        m_failure = unopenedLock(lockPath, errno);
        return Role::unguarded;
    }
    // From here on a role other than first or unreachable leaves the file to its holder.
    auto leave = [this](Role role) {
        ::close(m_lock);
        m_lock = -1;
        return role;
    };

    const QByteArray payload = QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact);
    const QByteArray frame = wire::requestFrame(payload);
    const QString key = libraryKey(m_library);
    QDeadlineTimer deadline(answerMs);
    bool holderQuitting = false;
    for (;;) {
        if (::flock(m_lock, LOCK_EX | LOCK_NB) == 0) {
            // What an earlier holder left in the file (its address, that it was quitting) ended
            // with it.
            (void)::ftruncate(m_lock, 0);
            return listen() ? Role::first : Role::unreachable;
        }
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            m_failure = QStringLiteral("%1 can’t be locked: %2").arg(lockPath, errorText(errno));
            return leave(Role::unguarded);
        }
        const Holder holder = readHolder(m_lock);
        if (holder.quitting) {
            // It takes no command line any more; once it has ended this start takes the lock.
            if (!holderQuitting)
                deadline = QDeadlineTimer(quittingMs);
            holderQuitting = true;
        } else {
            // The holder may have taken the lock but not written its address yet, or could not
            // write it (a full disk), and the file may still name the socket of a holder that
            // has ended: a file that names none is tried where this start would listen itself.
            QString address = holder.address;
            if (address.isEmpty())
                if (const QString folder = standardFolder(m_runtime, key, false); !folder.isEmpty())
                    address = QDir(folder).filePath(QString::fromLatin1(socketName));
            switch (address.isEmpty() ? Reach::absent : handOver(address, frame, deadline)) {
            case Reach::taken:
                return leave(Role::handedOver);
            case Reach::refused:
                return leave(Role::noAnswer);
            case Reach::absent:
                break;
            }
        }
        if (deadline.hasExpired())
            return leave(holderQuitting ? Role::notEnded : Role::noAnswer);
        QThread::msleep(50);
    }
}

bool SingleInstance::listen()
{
    QString folder = standardFolder(m_runtime, libraryKey(m_library), true);
    if (folder.isEmpty() || !fitsSocketPath(folder)) {
        // A folder of this process's own in the temporary folder; later starts find the socket
        // through the lock file.
        QByteArray pattern =
            QFile::encodeName(QDir::temp().filePath(QStringLiteral("pedalmoor-%1-XXXXXX").arg(::getuid())));
        if (!::mkdtemp(pattern.data())) {
            m_failure = QStringLiteral("no private folder for the socket in %1 or %2: %3")
                            .arg(m_runtime, QDir::tempPath(), errorText(errno));
            return false;
        }
        folder = m_ownFolder = QFile::decodeName(pattern);
        if (!isPrivateFolder(folder) || !fitsSocketPath(folder)) {
            m_failure = QStringLiteral("no private folder for the socket in %1 or %2").arg(m_runtime, QDir::tempPath());
            return false;
        }
    }
    const QString name = QDir(folder).filePath(QString::fromLatin1(socketName));
    m_port = new QObject;
    m_port->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_port, &QObject::deleteLater);
    m_thread.start();
    QString address;
    QString error;
    QMetaObject::invokeMethod(
        m_port,
        [this, &name, &address, &error] {
            // A socket left by a holder that is gone would refuse the name.
            QLocalServer::removeServer(name);
            auto *server = new QLocalServer(m_port);
            server->setSocketOptions(QLocalServer::UserAccessOption);
            if (!server->listen(name)) {
                error = server->errorString();
                delete server;
                return;
            }
            connect(server, &QLocalServer::newConnection, m_port, [this, server] { accept(server); });
            m_server = server;
            address = server->fullServerName();
        },
        Qt::BlockingQueuedConnection);
    if (address.isEmpty()) {
        m_failure = QStringLiteral("%1 can’t take connections: %2").arg(name, error);
        m_thread.quit();
        m_thread.wait();
        m_port = nullptr;
        return false;
    }
    if (const int failed = rewrite(m_lock, QFile::encodeName(address))) {
        // The server stays: a later start with this runtime folder looks for it where it is.
        m_failure = QStringLiteral("%1 can’t be written: %2")
                        .arg(QDir(m_library).filePath(lockFileName()), errorText(failed));
        return false;
    }
    return true;
}

void SingleInstance::stopListening()
{
    if (m_stopped || m_lock < 0)
        return;
    m_stopped = true;
    if (m_port)
        QMetaObject::invokeMethod(
            m_port,
            [this] {
                // A line whose connection is still open is not taken: it is closed unanswered.
                m_quitting = true;
                if (m_server)
                    m_server->close();
            },
            Qt::BlockingQueuedConnection);
    // A later start that reads this waits for the lock; without it (a full disk) it finds no
    // socket and still waits, as long as a hand-over may take.
    (void)rewrite(m_lock, quittingLine);
    traceStartup("handovers-closed");
}

void SingleInstance::accept(QLocalServer *server)
{
    while (server->hasPendingConnections()) {
        QLocalSocket *socket = server->nextPendingConnection();
        if (m_quitting || !wire::peerIsThisUser(*socket)) {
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
        // Closed unanswered, the later start waits for the lock of a process that is quitting.
        if (!document.isArray() || m_quitting) {
            socket->abort();
            return;
        }
        QStringList arguments;
        for (const QJsonValue &v : document.array())
            arguments << v.toString();
        // The line is the main thread's from here on; the later start ends once it reads the
        // answer, which is sent before anything else can close the connection.
        QMetaObject::invokeMethod(this, [this, arguments] { emit started(arguments); }, Qt::QueuedConnection);
        socket->write(&taken, 1);
        socket->flush();
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    if (socket->bytesAvailable() > 0)
        read();
}

} // namespace pm::app
