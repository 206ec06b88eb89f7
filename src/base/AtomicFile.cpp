#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {

constexpr QLatin1StringView marker(".pedalmoor-unfinished-");
constexpr qsizetype letters = 6;

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A link is followed to the file it names (at most 128 links deep, else the path as given).
QString resolved(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; depth < 128; ++depth) {
        if (!info.isSymLink())
            return info.filePath();
        info.setFile(info.symLinkTarget());
    }
    return path;
}

// A new temporary file's name for a write of `target` in `folder`. A target whose name is too
// long for the marker and the letters to follow it lends only the start of its name.
QString temporaryName(const QDir &folder, const QString &target)
{
    QString name = target;
    const auto full = [&] { return QLatin1Char('.') + name + marker + QString(letters, u'x'); };
    while (!name.isEmpty() && QFile::encodeName(full()).size() > NAME_MAX)
        name.chop(1);
    QString suffix;
    for (qsizetype i = 0; i < letters; ++i) {
        const int n = int(QRandomGenerator::global()->bounded(52));
        suffix.append(QChar(n < 26 ? u'A' + n : u'a' + (n - 26)));
    }
    return folder.filePath(QLatin1Char('.') + name + marker + suffix);
}

bool writeAll(int fd, QByteArrayView bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        done += n;
    }
    return true;
}

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, QByteArrayView bytes, Access access)
{
    const QFileInfo target(resolved(path));
    const QByteArray targetName = QFile::encodeName(target.filePath());
    struct stat old {};
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    if (replacing && S_ISDIR(old.st_mode))
        return reason(EISDIR);
    // A file the rider made read-only stays as it is.
    if (replacing && ::access(targetName.constData(), W_OK) != 0)
        return reason(errno);

    // Nobody but this user reads the new bytes before their permissions are set.
    const mode_t created = replacing || access == Access::ownerOnly ? 0600 : 0666;
    QByteArray temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 64; ++attempt) {
        temporary = QFile::encodeName(temporaryName(target.absoluteDir(), target.fileName()));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, created);
        if (fd < 0 && errno != EEXIST)
            return reason(errno);
    }
    if (fd < 0)
        return reason(EEXIST);
    // Each failure below removes the temporary file; the target is untouched.
    const auto fail = [&](int error) -> std::optional<QString> {
        if (fd >= 0)
            ::close(fd);
        ::unlink(temporary.constData());
        return reason(error);
    };
    if (access == Access::ownerOnly) {
        if (::fchmod(fd, 0600) != 0) {
            fail(errno);
            return QStringLiteral("The file’s permissions could not be set.");
        }
    } else if (replacing) {
        (void)::fchmod(fd, old.st_mode & 0777);
    }
    if (!writeAll(fd, bytes))
        return fail(errno);
    // A file system may report a full disk only when the data is flushed: ask now, while the old
    // file can still be kept.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != EROFS)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        return fail(errno);
    return std::nullopt;
}

bool AtomicFile::isLeftoverName(QStringView name, QStringView target)
{
    if (target.isEmpty() || name.size() != 1 + target.size() + marker.size() + letters || !name.startsWith(u'.')
        || !name.sliced(1).startsWith(target) || !name.sliced(1 + target.size()).startsWith(marker))
        return false;
    for (const QChar c : name.last(letters))
        if (!isLetter(c))
            return false;
    return true;
}

void AtomicFile::removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    const QDir folder = target.absoluteDir();
    for (const QString &entry : folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (!isLeftoverName(entry, name))
            continue;
        const QByteArray native = QFile::encodeName(folder.filePath(entry));
        struct stat status {};
        // The entry itself, not what a link points to.
        if (::lstat(native.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid())
            continue;
        (void)::unlink(native.constData());
    }
}

} // namespace pm
