#pragma once

#include <QByteArray>
#include <QString>

namespace pm {

// The one way this program reads a whole file that it did not just make itself (the rider's
// library and ride logs, saved routes, imported tracks and pictures, receipts, the coach's
// exchange files). Only a regular file is read, and never more than its caller's cap:
//   - a pipe in the file's place would make a plain open wait for a writer that never comes, so
//     the file is opened without waiting, and what was opened (not what the name showed a moment
//     before) is checked to be a regular file; a folder, a pipe, a device or a socket is refused;
//   - a link to /dev/zero, a file that keeps growing while it is read or a file system that
//     reads without end would fill the memory, and such files often report no size at all (as
//     devices and the files of /proc do), so the read itself stops one byte past the cap;
//   - the file is read, never mapped, so one that shrinks or lives on a network mount cannot
//     fault the process.
// The caller states its cap beside the file it reads: well above anything real, far below what
// the memory holds.
struct FileRead
{
    enum class Failure {
        none,
        missing,   // nothing at the path, or a folder on the way is missing
        refused,   // it could not be opened (permissions, a link where none is followed, ...)
        notAFile,  // a folder, a pipe, a device or a socket
        tooLarge,  // more bytes than the cap
        readError, // the read itself failed
    };

    QByteArray bytes; // the whole file, when it was read
    Failure failure = Failure::none;
    QString reason; // why it was not read, in the system's words

    bool ok() const { return failure == Failure::none; }
};

enum class Links {
    follow, // a link to a regular file is read as that file
    refuse, // a link is not read (the path itself must be the file)
};

// Reads the regular file at `path` whole when it holds at most `maxBytes` bytes. A path that
// starts with ':' names one of the program's own resources (compiled in), read the same way.
FileRead readFile(const QString &path, qint64 maxBytes, Links links = Links::follow);

// What opening the file at `path` for reading found, without reading it: opened as readFile
// opens it (a pipe without waiting) and told by what was opened. `failure` is none for a regular
// file that opens for reading; `folder` is set for a folder (a notAFile failure).
struct FileCheck
{
    FileRead::Failure failure = FileRead::Failure::none;
    bool folder = false;
    QString reason; // why it can't be read, in the system's words

    bool ok() const { return failure == FileRead::Failure::none; }
};
FileCheck checkFile(const QString &path, Links links = Links::follow);

} // namespace pm
