#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace pm {

// The one way this program puts a file on disk: the bytes go to a temporary file beside the
// target, which replaces the target (a rename in the same folder) only when every byte reached
// the disk. A failed write (full disk, size limit, no permission, a folder in the way) leaves the
// old file as it was, removes its temporary file and says why. A target that is a link is
// followed: the file it names is replaced and the link stays.
//
// The temporary file is hidden and says whose it is and what it is, a name no one else gives a
// file: a dot, the target's name, ".pedalmoor-unfinished-" and six letters
// (".library.json.pedalmoor-unfinished-QkWzrT"). Only a write that a kill stopped leaves it.
class AtomicFile
{
public:
    enum class Access {
        asCreated, // the permissions of a new file (the umask's), or the replaced file's
        ownerOnly, // 0600, set before the first byte is written
    };

    // Replaces (or creates) the file at `path` with `bytes`. Returns nothing when the new file is
    // in place, else the reason it is not (the old file, if any, is unchanged). The folder must
    // exist.
    static std::optional<QString> write(const QString &path, QByteArrayView bytes,
                                        Access access = Access::asCreated);

    // Removes the temporary files that writes of `path` which never finished left beside it
    // (a process killed while it wrote). Only regular files of this user named exactly as this
    // writer names them go: never a link, a folder, or a file of any other name, whatever it
    // looks like ("library.json.QkWzrT", which Qt's own writer left, stays). The caller makes
    // sure no other write of `path` is under way (the library folder's lock).
    static void removeLeftovers(const QString &path);
    // Whether `name` is that of one of the temporary files of a write of `target` (both names
    // without a folder).
    static bool isLeftoverName(QStringView name, QStringView target);
};

} // namespace pm
