/*
 * Finds and creates the data folder and reads and writes whole files, turning the failures
 * reported by the file helpers into LibraryError with the path and, for reads and writes, the
 * reason.
 */
#include "library/LibraryFiles.h"

#include "base/AtomicFile.h"
#include "base/FileRead.h"
#include "library/LibraryError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace pm {

namespace libraryfiles {

QString shownPath(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
}

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Rolvanter");
}

void ensureFolder(const QString &folder)
{
    const QFileInfo info(folder);
    if (info.isDir())
        return;
    // Missing parents get the default permissions; the owner-only mode applies to the last folder
    // alone, and a folder that already exists keeps the mode it has.
    const QString parent = info.absolutePath();
    if (!QDir().mkpath(parent))
        throw LibraryError::folderFailed(folder);
    constexpr auto ownerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    // mkdir also fails when another process has made the folder since the check above, so a folder
    // that is there now counts as success.
    if (!QDir().mkdir(info.absoluteFilePath(), ownerOnly) && !QFileInfo(folder).isDir())
        throw LibraryError::folderFailed(folder);
}

void writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly)
{
    if (const auto failure = AtomicFile::write(path, bytes, ownerOnly ? AtomicFile::Access::ownerOnly
                                                                      : AtomicFile::Access::asCreated))
        throw LibraryError::writeFailed(path, *failure);
}

QByteArray readAll(const QString &path, qint64 maxBytes)
{
    FileRead read = readFile(path, maxBytes);
    if (!read.ok())
        throw LibraryError::readFailed(path, read.reason);
    return std::move(read.bytes);
}

} // namespace libraryfiles

} // namespace pm
