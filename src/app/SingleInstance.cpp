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
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::app {

namespace {

namespace wire = pm::coach::designerWire;

// How long a later start waits for the first to say that it has its command line (a process that
// is stopped or hung says nothing), and how long the first waits for a connection's command line.
constexpr int answerMs = 10000;
constexpr int connectionMs = 5000;
// How long a later start waits, once the first has its command line, for the first to take it: its
// main thread may be busy for a while first (a long frame on a loaded machine).
constexpr int takingMs = 60000;
// How long a later start waits for a holder that is quitting to end. Its quit is bounded by its
// own limits (at most 3.5 s for a trainer's release, then the teardown); this leaves room for a
// loaded machine.
constexpr int quittingMs = 30000;
// The first's answers: it has the command line (from its listening thread, at once); it has taken
// it (from its main thread). A first that sends only the second is taken at its word.
constexpr char received = 0x16;
constexpr char taken = 0x06;
// The lock file's line while its holder is quitting.
constexpr char quittingLine[] = "quitting";
// The socket's name inside its folder.
constexpr char socketName[] = "instance";

// Set by SingleInstance::quitRequested, in a signal handler.
std::atomic<bool> quitAsked = false;
static_assert(std::atomic<bool>::is_always_lock_free);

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
    absent,  // nobody listens there (yet), or the holder closed without an answer
    dropped, // the holder had the command line but closed without taking it: it is quitting
    taken,   // the holder took the command line
    refused, // connected, but the command line was not taken in time
};

// The time a hand-over may take has passed while this start waits for a holder that is alive (it
// has the line, or it is quitting): reported once, for the tests.
struct AnswerWait
{
    QDeadlineTimer deadline{answerMs};
    bool reported = false;

    void note()
    {
        if (!reported && deadline.hasExpired()) {
            reported = true;
            traceStartup("answer-wait-over");
        }
    }
    // When to look again, waiting until `limit`.
    QDeadlineTimer next(const QDeadlineTimer &limit) const { return reported ? limit : std::min(limit, deadline); }
};

Reach handOver(const QString &address, const QByteArray &frame, const QDeadlineTimer &deadline, AnswerWait &wait)
{
    QLocalSocket socket;
    socket.connectToServer(address);
    if (!socket.waitForConnected(remainingMs(deadline)))
        return Reach::absent;
    if (!wire::peerIsThisUser(socket))
        return Reach::refused;
    // Once connected the line may have been taken, so it is sent again only when the holder has
    // closed the connection without taking it, which it does only with a line it did not act on.
    socket.write(frame);
    // Until the holder says it has the line, `deadline`; from then on as long as it keeps the
    // connection, up to the time its main thread may take.
    QDeadlineTimer limit = deadline;
    bool has = false;
    for (;;) {
        char answer = 0;
        while (socket.getChar(&answer)) {
            if (answer == taken)
                return Reach::taken;
            if (answer != received || has)
                return Reach::refused;
            has = true;
            limit = QDeadlineTimer(takingMs);
            traceStartup("handover-received");
        }
        if (socket.state() != QLocalSocket::ConnectedState)
            return has ? Reach::dropped : Reach::absent;
        // A process that is stopped or hung still has the connection queued by the system, but
        // never answers.
        if (limit.hasExpired())
            return Reach::refused;
        if (has)
            wait.note();
        const QDeadlineTimer next = has ? wait.next(limit) : limit;
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(remainingMs(next));
        else
            socket.waitForReadyRead(remainingMs(next));
    }
}

// Makes `folder` and the folders above it that are missing, the folder itself for its owner
// alone, as the library makes it; empty, or what failed with the system's reason.
QString makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return {};
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
    QString at;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        at += u'/' + parts[i];
        const bool last = i + 1 == parts.size();
        if (::mkdir(QFile::encodeName(at).constData(), last ? 0700 : 0777) == 0)
            continue;
        int error = errno;
        if (error == EEXIST && QFileInfo(at).isDir())
            continue;
        // A file where a folder above it must be: what making the folder itself says.
        if (error == EEXIST && !last)
            error = ENOTDIR;
        return LibraryError::folderFailed(path, errorText(error)).message();
    }
    return {};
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

void SingleInstance::quitRequested() noexcept { quitAsked.store(true); }

bool SingleInstance::quitting() const { return m_quitting.load() || quitAsked.load(); }

void SingleInstance::markQuitting()
{
    if (m_lock >= 0 && !m_marked.exchange(true))
        (void)rewrite(m_lock, quittingLine);
}

SingleInstance::Role SingleInstance::claim(const QStringList &arguments)
{
    // The lock lives in the library folder, so the folder must exist before the library does.
    if (QString failed = makeFolder(m_library); !failed.isEmpty()) {
        m_failure = std::move(failed);
        return Role::noFolder;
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
    AnswerWait answerWait;
    bool holderQuitting = false;
    // The holder takes no command line any more: this start waits for its end and takes the lock.
    auto waitForEnd = [&] {
        if (holderQuitting)
            return;
        holderQuitting = true;
        deadline = QDeadlineTimer(quittingMs);
        traceStartup("holder-quitting");
    };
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
            waitForEnd();
        } else {
            // The holder may have taken the lock but not written its address yet, or could not
            // write it (a full disk), and the file may still name the socket of a holder that
            // has ended: a file that names none is tried where this start would listen itself.
            QString address = holder.address;
            if (address.isEmpty())
                if (const QString folder = standardFolder(m_runtime, key, false); !folder.isEmpty())
                    address = QDir(folder).filePath(QString::fromLatin1(socketName));
            switch (address.isEmpty() ? Reach::absent : handOver(address, frame, deadline, answerWait)) {
            case Reach::taken:
                return leave(Role::handedOver);
            case Reach::refused:
                return leave(Role::noAnswer);
            case Reach::dropped:
                waitForEnd();
                continue;
            case Reach::absent:
                break;
            }
        }
        if (holderQuitting)
            answerWait.note();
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
    m_quitting = true;
    // First, so that a later start whose connection is closed reads here that this process is
    // quitting and waits for the lock; without it (a full disk) the start finds no socket and
    // still waits, as long as a hand-over may take.
    markQuitting();
    if (m_port)
        QMetaObject::invokeMethod(
            m_port,
            [this] {
                if (m_server)
                    m_server->close();
                // The lines not taken yet are closed unanswered.
                for (const auto &[id, socket] : std::exchange(m_considered, {}))
                    socket->abort();
            },
            Qt::BlockingQueuedConnection);
    traceStartup("handovers-closed");
}

void SingleInstance::consider(std::uint64_t id, const QStringList &arguments)
{
    if (quitting()) {
        answer(id, false);
        return;
    }
    // What came before the line, a close request or a key that quits, is handled first.
    auto decide = [self = QPointer<SingleInstance>(this), id, arguments] {
        if (!self)
            return;
        if (self->quitting()) {
            self->answer(id, false);
            return;
        }
        emit self->started(arguments);
        self->answer(id, true);
    };
    m_fence.after(std::move(decide));
}

void SingleInstance::answer(std::uint64_t id, bool take)
{
    if (!m_port)
        return;
    QMetaObject::invokeMethod(m_port, [this, id, take] {
        const auto found = m_considered.find(id);
        if (found == m_considered.end())
            return;
        QLocalSocket *socket = found->second;
        m_considered.erase(found);
        // A quit that began since is the later start's: it waits for the lock.
        if (take && !quitting()) {
            socket->write(&taken, 1);
            socket->flush();
            socket->disconnectFromServer();
        } else {
            markQuitting();
            socket->abort();
        }
    }, Qt::QueuedConnection);
}

void SingleInstance::accept(QLocalServer *server)
{
    while (server->hasPendingConnections()) {
        QLocalSocket *socket = server->nextPendingConnection();
        const bool quits = quitting();
        if (quits)
            markQuitting();
        if (quits || !wire::peerIsThisUser(*socket)) {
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
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, socket, [socket] { socket->abort(); });
    timer->start(connectionMs);
    auto read = [this, socket, buffer, timer] {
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
        timer->stop();
        if (!document.isArray()) {
            socket->abort();
            return;
        }
        // Closed unanswered, the later start reads that this process is quitting and waits for the
        // lock; the main thread may not have begun the quit yet (a signal while it is busy).
        if (quitting()) {
            markQuitting();
            socket->abort();
            return;
        }
        QStringList arguments;
        for (const QJsonValue &v : document.array())
            arguments << v.toString();
        // The main thread takes the line or closes it unanswered; until then the later start
        // knows that this process is alive and has it, however long the main thread is busy.
        const std::uint64_t id = ++m_lastConnection;
        m_considered.emplace(id, socket);
        connect(socket, &QObject::destroyed, socket, [this, id] { m_considered.erase(id); });
        socket->write(&received, 1);
        socket->flush();
        QMetaObject::invokeMethod(this, [this, id, arguments] { consider(id, arguments); }, Qt::QueuedConnection);
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    if (socket->bytesAvailable() > 0)
        read();
}

} // namespace pm::app
