#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace pm {

namespace {

QString reasonOf(const QSaveFile &file, const char *fallback)
{
    const QString reason = file.errorString();
    return reason.isEmpty() || reason == QLatin1String("Unknown error") ? QString::fromLatin1(fallback) : reason;
}

} // namespace

std::optional<QString> AtomicFile::write(const QString &path, QByteArrayView bytes, Access access)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return reasonOf(file, "The file could not be created.");
    // Each early return drops the temporary file (QSaveFile's destructor); the target is untouched.
    if (access == Access::ownerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return reasonOf(file, "The file’s permissions could not be set.");
    // A write that stops short reports no error; the next one, for the rest, fails with the reason.
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 n = file.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return reasonOf(file, "The file could not be written.");
        done += n;
    }
    // A file system may report a full disk only when the data is flushed: ask now, while the old
    // file can still be kept (committing syncs again but ignores the result).
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!file.commit())
        return reasonOf(file, "The file could not be replaced.");
    return std::nullopt;
}

// QSaveFile writes to a temporary file named after the target with Qt's template suffix, a dot
// and six letters of A–Z and a–z, and renames it over the target on commit.
bool AtomicFile::isLeftoverName(QStringView name, QStringView target)
{
    constexpr qsizetype letters = 6;
    if (target.isEmpty() || name.size() != target.size() + 1 + letters || !name.startsWith(target)
        || name.at(target.size()) != u'.')
        return false;
    for (const QChar c : name.last(letters))
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')))
            return false;
    return true;
}

void AtomicFile::removeLeftovers(const QString &path)
{
    const QFileInfo target(path);
    const QString name = target.fileName();
    const QDir folder = target.absoluteDir();
    for (const QString &entry : folder.entryList({name + QStringLiteral(".??????")},
                                                 QDir::Files | QDir::Hidden | QDir::System)) {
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
