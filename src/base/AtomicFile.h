#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

namespace pm {

// The one way this program puts a file on disk: the bytes go to a temporary file beside the
// target, which replaces the target only when every byte reached the disk. A failed write (full
// disk, size limit, no permission, a folder in the way) leaves the old file as it was and says why.
//
// The temporary file is written unbuffered: with a buffered device a small payload would only be
// written when the file is committed, where a failed write is not noticed and the short file would
// still replace the old one.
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

    // Removes what writes of `path` that never finished left beside it: the temporary files this
    // writer names after the target, the target's name, a dot and six letters
    // ("library.json.QkWzrT"). A process killed while it wrote leaves one behind. Only regular
    // files of this user with exactly that name go, never a link, a folder or any other file.
    static void removeLeftovers(const QString &path);
    // Whether `name` is that of one of the temporary files of a write of `target` (both names
    // without a folder).
    static bool isLeftoverName(QStringView name, QStringView target);
};

} // namespace pm
