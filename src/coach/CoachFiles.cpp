/*
 * Creates and checks owner-only folders and writes owner-only files. Creating a path does not
 * tighten folders that already exist, so isPrivateDirectory is the separate check of the final
 * folder's owner and mode.
 */
#include "coach/CoachFiles.h"

#include "base/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace pm::coach {

QString userCacheDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

bool makePrivatePath(const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (!QDir::isAbsolutePath(clean))
        return false;
    const QStringList parts = clean.split(u'/', Qt::SkipEmptyParts);
    QString current;
    for (const QString &part : parts) {
        current += u'/' + part;
        const QByteArray native = QFile::encodeName(current);
        struct stat info {};
        // This call follows symlinks, so a link to a directory is accepted as a component.
        if (::stat(native.constData(), &info) == 0) {
            if (!S_ISDIR(info.st_mode))
                return false;
            continue;
        }
        // EEXIST is tolerated because another process may create the folder after the check above.
        if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool isPrivateDirectory(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    // The mask includes the setuid, setgid and sticky bits, so mode 01700 fails too.
    return S_ISDIR(info.st_mode) && info.st_uid == ::getuid() && (info.st_mode & 07777) == 0700;
}

bool writePrivateFile(const QString &path, const QByteArray &bytes)
{
    return !AtomicFile::write(path, bytes, AtomicFile::Access::ownerOnly);
}

} // namespace pm::coach
