#pragma once

// A named pipe in the place of a file, with a writer that feeds it `bytes` as soon as something
// opens it for reading. A reader that waits for a writer therefore never hangs the test: it
// reads the bytes the writer gives it, and a test that expects the pipe to be refused fails
// instead of hanging. Made and ended on one thread; the pipe stays where it is.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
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
    FifoFeed(const QString &path, QByteArray bytes) : m_path(QFile::encodeName(path)), m_bytes(std::move(bytes))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (!m_made)
            return;
        m_writer = std::thread([this] { feed(); });
    }

    // Lets a writer that still waits for a reader through, reads what it writes and joins it.
    ~FifoFeed()
    {
        if (!m_made)
            return;
        const int fd = ::open(m_path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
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
        m_writer.join();
    }

    FifoFeed(const FifoFeed &) = delete;
    FifoFeed &operator=(const FifoFeed &) = delete;

    bool made() const { return m_made; }

private:
    void feed()
    {
        // A reader that leaves before every byte is written makes the write fail; the signal that
        // comes with that is this thread's and is taken here, not the program's end.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);

        int fd = -1;
        do
            fd = ::open(m_path.constData(), O_WRONLY | O_CLOEXEC);
        while (fd < 0 && errno == EINTR);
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
    QByteArray m_bytes;
    bool m_made = false;
    std::promise<void> m_opened;
    std::thread m_writer;
};

} // namespace pm::test
