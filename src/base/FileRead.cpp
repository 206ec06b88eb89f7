#include "base/FileRead.h"

#include <QFile>

#include <algorithm>
#include <optional>
#include <utility>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {

using Failure = FileRead::Failure;

FileRead failed(Failure failure, const QString &reason) { return {{}, failure, reason}; }

QString errnoText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

QString sizeText(qint64 bytes)
{
    constexpr qint64 kib = 1024, mib = 1024 * kib;
    if (bytes >= mib && bytes % mib == 0)
        return QStringLiteral("%1 MiB").arg(bytes / mib);
    if (bytes >= kib && bytes % kib == 0)
        return QStringLiteral("%1 KiB").arg(bytes / kib);
    return QStringLiteral("%1 bytes").arg(bytes);
}

FileRead tooLarge(qint64 maxBytes) { return failed(Failure::tooLarge, QStringLiteral("Larger than ") + sizeText(maxBytes)); }

QString notAFileText(bool folder) { return folder ? errnoText(EISDIR) : QStringLiteral("Not a regular file"); }

// The resources are compiled into the program: a plain bounded read through Qt.
FileRead readResource(const QString &path, qint64 maxBytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(Failure::missing, file.errorString());
    if (file.size() > maxBytes)
        return tooLarge(maxBytes);
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes)
        return tooLarge(maxBytes);
    return {std::move(bytes), Failure::none, {}};
}

class Descriptor
{
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&) = delete;
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// The file at `path` opened for reading without waiting, and what was opened (not what the name
// pointed to when it was looked at before): its descriptor and status, or why it is no regular
// file that opens.
struct Opened
{
    std::optional<Descriptor> file;
    struct stat status {};
    FileCheck check;
};

Opened openFile(const QString &path, Links links)
{
    Opened out;
    const auto fail = [&out](Failure failure, const QString &reason, bool folder = false) {
        out.check = {failure, folder, reason};
        return std::move(out);
    };
    if (path.isEmpty())
        return fail(Failure::missing, errnoText(ENOENT));
    // Without O_NONBLOCK, opening a pipe waits until something opens it for writing; with it,
    // the open returns at once (on a regular file the flag means nothing). O_NOCTTY: a terminal
    // in the file's place never becomes this process's terminal.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do
        fd = ::open(native.constData(), flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT || error == ENOTDIR)
            return fail(Failure::missing, errnoText(error));
        if (error == ELOOP && links == Links::refuse)
            return fail(Failure::notAFile, notAFileText(false));
        return fail(Failure::refused, errnoText(error));
    }
    out.file.emplace(fd);
    if (::fstat(fd, &out.status) != 0)
        return fail(Failure::readError, errnoText(errno));
    if (!S_ISREG(out.status.st_mode)) {
        const bool folder = S_ISDIR(out.status.st_mode);
        return fail(Failure::notAFile, notAFileText(folder), folder);
    }
    return out;
}

} // namespace

FileCheck checkFile(const QString &path, Links links) { return openFile(path, links).check; }

FileRead readFile(const QString &path, qint64 maxBytes, Links links)
{
    if (path.startsWith(u':'))
        return readResource(path, maxBytes);
    const Opened opened = openFile(path, links);
    if (!opened.check.ok())
        return failed(opened.check.failure, opened.check.reason);
    const int fd = opened.file->fd();
    const struct stat &status = opened.status;
    if (status.st_size > maxBytes)
        return tooLarge(maxBytes);
    // A regular file: reads wait for the disk as usual (some network file systems would
    // otherwise answer "try again").
    (void)::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    // The size is only a first guess: a file may grow while it is read, and many report 0.
    QByteArray bytes;
    qint64 done = 0;
    qint64 room = std::min<qint64>(std::max<qint64>(status.st_size, 4096), maxBytes) + 1;
    for (;;) {
        if (done == room)
            room = std::min(room * 2, maxBytes + 1);
        bytes.resize(room);
        const ssize_t n = ::read(fd, bytes.data() + done, size_t(room - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(Failure::readError, errnoText(errno));
        }
        if (n == 0)
            break;
        done += n;
        if (done > maxBytes)
            return tooLarge(maxBytes);
    }
    bytes.resize(done);
    return {std::move(bytes), Failure::none, {}};
}

} // namespace pm
