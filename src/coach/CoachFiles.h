#pragma once

#include <QByteArray>
#include <QString>

// Private folders and files shared by the application and the tool server.
namespace pm::coach {

// The user's cache folder (XDG_CACHE_HOME or ~/.cache).
QString userCacheDirectory();

// Creates every missing component of `path` with mode 0700; existing folders are left unchanged.
bool makePrivatePath(const QString &path);

// True when `path` itself (not followed if a symlink) is a directory owned by this user with mode
// exactly 0700.
bool isPrivateDirectory(const QString &path);

// Writes `bytes` to `path` atomically (AtomicFile) with mode 0600; false, and the old file
// unchanged, when it could not be written whole.
bool writePrivateFile(const QString &path, const QByteArray &bytes);

} // namespace pm::coach
