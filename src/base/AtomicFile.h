#pragma once

#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

// The one way this program puts a file on disk: the bytes go to a temporary file beside the
// target, which replaces the target (a rename in the same folder) only when every byte reached
// the disk; the folder is then synced, so that the new name is on disk too. A failed write (full
// disk, size limit, no permission, a folder in the way) leaves the old file as it was, removes
// its temporary file and says why. A target that is a link is followed: the file it names is
// replaced and the link stays.
//
// The temporary file is hidden and says whose it is and what it is, a name no one else gives a
// file: a dot, the target's name, ".pedalmoor-unfinished-" and six letters
// (".library.json.pedalmoor-unfinished-QkWzrT"). A target whose name is too long for that to fit
// a file name (NAME_MAX bytes) lends only as much of its start as fits. Only a write that a kill
// stopped leaves it; the program removes those once it knows no write of its own is under way.
class AtomicFile
{
public:
    enum class Access {
        asCreated, // the permissions of a new file (the umask's), or the replaced file's
        ownerOnly, // 0600, set before the first byte is written
    };

    // How a descriptor is flushed to the disk, as ::fsync does (0, or -1 and errno); the same call
    // for the new file and, after the rename, for its folder. Tests pass one that fails.
    using Sync = int (*)(int fd);

    // Replaces (or creates) the file at `path` with `bytes`. Returns nothing when the new file is
    // in place and on disk, else the reason it is not. The folder must exist. Without `sync`,
    // ::fsync.
    //
    // Every failure leaves the old file (if any) unchanged. A folder that could not be synced
    // after the rename is no failure: the new file has replaced the old one, and the program goes
    // on from what the disk holds; a warning in the log names the file and the reason, since a
    // power cut may still bring the old file back. A file system that cannot sync a file or a
    // folder at all (EINVAL, EROFS) counts as synced, for the file as for the folder.
    static std::optional<QString> write(const QString &path, QByteArrayView bytes,
                                        Access access = Access::asCreated, Sync sync = nullptr);

    // The start of the name of every temporary file of a write of a file named `target` (without
    // a folder): a dot, the target's name or, when it is too long, as much of its start as fits
    // in whole characters, and ".pedalmoor-unfinished-". Six letters follow it.
    static QString temporaryStem(QStringView target);
    // Whether `name` is that of one of the temporary files of a write of `target` (both names
    // without a folder).
    static bool isLeftoverName(QStringView name, QStringView target);

    // Removes the temporary files that writes of `path` which never finished left (a process
    // killed while it wrote): beside `path`, and beside the file it names when it is a link. Only
    // regular files of this user named exactly as this writer names them go: never a link, a
    // folder, a pipe or a file of any other name, whatever it looks like ("library.json.QkWzrT",
    // which Qt's own writer left, stays). Entries are never opened. The caller makes sure no
    // other write of `path` is under way (the library folder's lock; for a file no lock guards,
    // the moment just before this process writes it again).
    static void removeLeftovers(const QString &path);
    // The same for every file in `folder` that `written` says this program writes there. It is
    // given the target's name as the temporary file's name holds it: all of it, or the start of a
    // long one (a target whose temporaryStem is that of the name given). A target there that is a
    // link has the leftovers beside the file it names removed too. Reads the folder once, in the
    // order it comes, without sorting.
    static void removeLeftoversIn(const QString &folder, const std::function<bool(QStringView target)> &written);
};

} // namespace pm
