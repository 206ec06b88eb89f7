#include "base/AtomicFile.h"

#include <QSaveFile>

#include <cerrno>
#include <cstring>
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

} // namespace pm
