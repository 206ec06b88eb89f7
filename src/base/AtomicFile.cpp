#include "base/AtomicFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <dirent.h>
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

// A new temporary file's name for a write of `target` in `folder`.
QString temporaryName(const QDir &folder, const QString &target)
{
    QString name = AtomicFile::temporaryStem(target);
    for (qsizetype i = 0; i < letters; ++i) {
        const int n = int(QRandomGenerator::global()->bounded(52));
        name.append(QChar(n < 26 ? u'A' + n : u'a' + (n - 26)));
    }
    return folder.filePath(name);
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

// Whether a sync that returned `result` leaves the data on disk, or on a file system that cannot
// sync it at all.
bool synced(int result) { return result == 0 || errno == EINVAL || errno == EROFS; }

// The name's target as a temporary file's name of this writer holds it, or nothing when it is no
// such name.
std::optional<QStringView> targetOf(QStringView name)
{
    const qsizetype length = name.size() - 1 - marker.size() - letters;
    if (length <= 0 || !AtomicFile::isLeftoverName(name, name.sliced(1, length)))
        return std::nullopt;
    return name.sliced(1, length);
}

// Removes the entries of `folder` that `isLeftover` takes for leftovers when they are regular
// files of this user, and returns the names of its links that `isLink` asks for. The folder is
// read once, unsorted; an entry is looked at (never followed, never opened) only when its name
// holds the marker or it is a link.
QStringList sweep(const QString &folder, const std::function<bool(QStringView)> &isLeftover,
                  const std::function<bool(QStringView)> &isLink = {})
{
    QStringList links;
    DIR *dir = ::opendir(QFile::encodeName(folder.isEmpty() ? QStringLiteral(".") : folder).constData());
    if (!dir)
        return links;
    const int fd = ::dirfd(dir);
    const QByteArray needle = QByteArray(marker.data(), marker.size());
    QList<QByteArray> leftovers;
    while (const dirent *entry = ::readdir(dir)) {
        const char *raw = entry->d_name;
        const bool named = raw[0] == '.' && std::strstr(raw, needle.constData()) != nullptr;
        const bool link = isLink && (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN);
        if (!named && !link)
            continue;
        const QString name = QFile::decodeName(raw);
        if (named && isLeftover(name))
            leftovers.append(QByteArray(raw));
        else if (link && isLink(name)) {
            struct stat status {};
            if (::fstatat(fd, raw, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode))
                links.append(name);
        }
    }
    for (const QByteArray &name : leftovers) {
        struct stat status {};
        // The entry itself, not what a link points to.
        if (::fstatat(fd, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(status.st_mode)
            || status.st_uid != ::geteuid())
            continue;
        (void)::unlinkat(fd, name.constData(), 0);
    }
    ::closedir(dir);
    return links;
}

// Removes the leftovers beside the file that the link `path` names.
void sweepBesideTarget(const QString &path)
{
    const QFileInfo target(resolved(path));
    if (target.filePath() == path)
        return;
    const QString name = target.fileName();
    sweep(target.absolutePath(), [&name](QStringView entry) { return AtomicFile::isLeftoverName(entry, name); });
}

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, QByteArrayView bytes, Access access, Sync sync)
{
    if (!sync)
        sync = &::fsync;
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
    if (!synced(sync(fd)))
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0)
        return fail(errno);
    if (::rename(temporary.constData(), targetName.constData()) != 0)
        return fail(errno);

    // The rename is on disk only once the folder is: until then a power cut can bring the old
    // file back.
    const int folder = ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int error = folder < 0 ? errno : 0;
    if (folder >= 0) {
        if (!synced(sync(folder)))
            error = errno;
        ::close(folder);
    }
    // The new file is in place, so the write is done: a caller told otherwise would go back to
    // what the old file held, and its next write would lose what this one put on disk.
    if (error != 0)
        qWarning("pedalmoor: %s replaced, but its folder could not be synced (%s): a power cut may bring back the old file",
                 qPrintable(target.filePath()), qPrintable(reason(error)));
    return std::nullopt;
}

QString AtomicFile::temporaryStem(QStringView target)
{
    // Chopped a whole character at a time: the name stays valid text however long the target.
    QStringView name = target;
    const auto stem = [&name] {
        QString text;
        text.reserve(1 + name.size() + marker.size());
        text.append(u'.').append(name).append(marker);
        return text;
    };
    while (!name.isEmpty() && QFile::encodeName(stem()).size() + letters > NAME_MAX)
        name.chop(name.size() >= 2 && name.back().isLowSurrogate() && name.at(name.size() - 2).isHighSurrogate() ? 2 : 1);
    return stem();
}

bool AtomicFile::isLeftoverName(QStringView name, QStringView target)
{
    if (target.isEmpty())
        return false;
    const QString stem = temporaryStem(target);
    if (name.size() != stem.size() + letters || !name.startsWith(stem))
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
    sweep(target.absolutePath(), [&name](QStringView entry) { return isLeftoverName(entry, name); });
    sweepBesideTarget(path);
}

void AtomicFile::removeLeftoversIn(const QString &folder, const std::function<bool(QStringView target)> &written)
{
    const QStringList links = sweep(
        folder,
        [&written](QStringView entry) {
            const auto target = targetOf(entry);
            return target && written(*target);
        },
        written);
    for (const QString &link : links)
        sweepBesideTarget(QDir(folder).filePath(link));
}

} // namespace pm
