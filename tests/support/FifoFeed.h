#pragma once

// A named pipe in the place of a file, with a writer that feeds it `bytes`, so that a reader that
// waits for a writer never hangs the test:
//   - atOnce: the writer opens the pipe as soon as something opens it to read. A reader that
//     waits reads the bytes; a test that expects the pipe to be refused sees them used instead
//     (the reader may be in another process, such as a child with a memory limit).
//   - whenThisThreadWaits: the writer comes only when the thread that made the feed waits in the
//     open of a pipe (the kernel names where a thread sleeps in /proc), and waited() says so; for
//     a reader that would refuse the bytes anyway. Where the kernel does not name it, such a
//     reader waits until ctest's TIMEOUT.
// The pipe is reached through a handle of its own, so the feed follows it when it is renamed.
// Made and ended on one thread; the pipe stays where it is.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <future>
#include <pthread.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace pm::test {

class FifoFeed
{
public:
    enum class Writer { atOnce, whenThisThreadWaits };

    FifoFeed(const QString &path, QByteArray bytes, Writer writer = Writer::atOnce)
        : m_path(QFile::encodeName(path)), m_bytes(std::move(bytes)), m_when(writer),
          m_wchan("/proc/self/task/" + QByteArray::number(::gettid()) + "/wchan")
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        // O_PATH opens neither end: it only names the pipe, under /proc/self/fd, wherever it goes.
        m_node = ::open(m_path.constData(), O_PATH | O_CLOEXEC);
        m_made = m_node >= 0;
        if (!m_made)
            return;
        m_pipe = "/proc/self/fd/" + QByteArray::number(m_node);
        m_writer = std::thread([this] { feed(); });
    }

    ~FifoFeed()
    {
        if (!m_made)
            return;
        m_ending = true;
        if (m_when == Writer::atOnce) {
            // A writer that still waits for a reader is let through; what it writes is read.
            const int fd = ::open(m_pipe.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            m_opened.get_future().wait(); // a reader is there now, so the writer's open returns
            if (fd >= 0) {
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
                char chunk[4096];
                for (;;) {
                    const ssize_t n = ::read(fd, chunk, sizeof chunk);
                    if (n == 0 || (n < 0 && errno != EINTR))
                        break;
                }
                ::close(fd);
            }
        }
        m_writer.join();
        ::close(m_node);
    }

    FifoFeed(const FifoFeed &) = delete;
    FifoFeed &operator=(const FifoFeed &) = delete;

    bool made() const { return m_made; }
    // Whether the thread that made the feed waited in the open of a pipe (whenThisThreadWaits).
    bool waited() const { return m_waited; }

private:
    bool threadWaitsForAWriter() const
    {
        QFile wchan(QString::fromLatin1(m_wchan));
        return wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "wait_for_partner";
    }

    void feed()
    {
        // A reader that leaves before every byte is written makes the write fail; the signal that
        // comes with that is this thread's and is taken here, not the program's end.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        if (m_when == Writer::whenThisThreadWaits) {
            while (!threadWaitsForAWriter()) {
                if (m_ending)
                    return;
                std::this_thread::sleep_for(std::chrono::milliseconds(1)); // how often to look
            }
            m_waited = true;
        }
        int fd = -1;
        do
            fd = ::open(m_pipe.constData(), O_WRONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
        if (m_when == Writer::atOnce)
            m_opened.set_value();
        if (fd < 0)
            return;
        for (qsizetype done = 0; done < m_bytes.size();) {
            const ssize_t n = ::write(fd, m_bytes.constData() + done, size_t(m_bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += n;
        }
        ::close(fd);
        const timespec now{0, 0};
        while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
        }
    }

    QByteArray m_path;
    QByteArray m_pipe;
    int m_node = -1;
    QByteArray m_bytes;
    Writer m_when;
    QByteArray m_wchan;
    bool m_made = false;
    std::atomic<bool> m_ending = false;
    std::atomic<bool> m_waited = false;
    std::promise<void> m_opened;
    std::thread m_writer;
};

} // namespace pm::test
