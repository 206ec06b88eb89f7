#pragma once

// A data folder as the rider leaves it, to tell whether a start changed any of it, and a thread
// that opens files as another user, so that a file of mode 000 stops it as it stops a rider.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include <optional>
#include <sys/fsuid.h>
#include <unistd.h>

namespace pm::test {

// Every file and folder under `folder` with its bytes (a link with its target, a file this
// process can't read with its permissions, a pipe or a device unopened).
inline QMap<QString, QByteArray> folderContents(const QString &folder)
{
    QMap<QString, QByteArray> files;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (info.isSymLink()) {
            files.insert(info.fileName(), "link to " + QFile::encodeName(info.symLinkTarget()));
            continue;
        }
        if (info.isDir()) {
            files.insert(info.fileName() + '/', {});
            for (const auto &[name, bytes] : folderContents(info.filePath()).asKeyValueRange())
                files.insert(info.fileName() + '/' + name, bytes);
            continue;
        }
        if (!info.isFile()) {
            // Opened, a pipe would wait for a writer.
            files.insert(info.fileName(), "a pipe, a device or a socket");
            continue;
        }
        QFile file(info.filePath());
        files.insert(info.fileName(), file.open(QIODevice::ReadOnly)
                                          ? file.readAll()
                                          : "not readable, permissions " + QByteArray::number(int(info.permissions()), 16));
    }
    return files;
}

// While it lives, this thread opens files as a user other than root, when this process is root:
// root opens a file of mode 000 all the same.
class NotRoot
{
public:
    NotRoot()
    {
        if (::geteuid() == 0)
            m_previous = ::setfsuid(nobody);
    }
    ~NotRoot()
    {
        if (m_previous)
            ::setfsuid(*m_previous);
    }
    NotRoot(const NotRoot &) = delete;
    NotRoot &operator=(const NotRoot &) = delete;

private:
    static constexpr uid_t nobody = 65534;
    std::optional<int> m_previous;
};

} // namespace pm::test
