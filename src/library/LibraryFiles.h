#pragma once

#include <QByteArray>
#include <QString>

namespace pm {

// Where the rider's files live and how they are written.
namespace libraryfiles {

// The data folder: GenericDataLocation + "/Rolvanter".
QString dataFolder();

// A path as a message shows it to the rider: absolute, with the system's separators.
QString shownPath(const QString &path);

// Creates `folder` (mode 0700) and any missing parents; throws LibraryError (folderFailed).
void ensureFolder(const QString &folder);

// Writes the whole file atomically (AtomicFile): a temporary file beside it that then replaces it.
// With `ownerOnly` the temporary file is made 0600 before its first byte, whatever the umask.
// Throws LibraryError (writeFailed) with the reason; an older file of the same name stays whole.
void writeAtomically(const QString &path, const QByteArray &bytes, bool ownerOnly);

// The most bytes each kind of file may hold before it is refused unread: far above what any
// rider's file holds, far below what would take the machine's memory (a link to /dev/zero or a
// file that never ends stops there).
// - library.json: a ride's history entry takes about 350 bytes, 800 with every field and long
//   names, a rider's lap ghosts of all eight worlds about 110 kB; two rides a day for forty years
//   and a dozen riders' ghosts come to about 25 MB.
inline constexpr qint64 maxLibraryBytes = qint64(64) << 20;
// - a sample log: one line of about 50 bytes for each second ridden, so a day in the saddle is
//   about 5 MB and the cap more than twelve days without a stop.
inline constexpr qint64 maxSampleLogBytes = qint64(64) << 20;
// - a FIT activity file: fewer bytes for each second than its sample log.
inline constexpr qint64 maxActivityBytes = maxSampleLogBytes;

// Reads a whole regular file of at most `maxBytes` bytes (readFile); throws LibraryError
// (readFailed) with the reason: no such file, a folder, pipe or device in its place, larger
// than the cap, or the system's error.
QByteArray readAll(const QString &path, qint64 maxBytes);

} // namespace libraryfiles

} // namespace pm
