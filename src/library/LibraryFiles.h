#pragma once

#include <QByteArray>
#include <QString>

namespace pm {

// Where the rider's files live and how they are written.
namespace libraryfiles {

// The data folder: GenericDataLocation + "/Rolvanter".
QString dataFolder();

// Creates `folder` (mode 0700) and any missing parents; throws LibraryError (folderFailed).
void ensureFolder(const QString &folder);

// Writes the whole file atomically (AtomicFile): a temporary file beside it that then replaces it.
// With `ownerOnly` the temporary file is made 0600 before its first byte, whatever the umask.
// Throws LibraryError (writeFailed) with the reason; an older file of the same name stays whole.
void writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly);

// Reads a whole file; throws LibraryError (readFailed).
QByteArray readAll(const QString &path);

} // namespace libraryfiles

} // namespace pm
