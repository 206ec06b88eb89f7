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
};

} // namespace pm
