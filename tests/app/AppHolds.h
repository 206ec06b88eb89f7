#pragma once

// Ways of holding a run of the real executable where a busy or slow app would be, for the tests
// of a quick restart: its standard error full, its main thread waiting on the test; the reads of
// a file by any process counted; signals sent in a flood; and what a program the run starts would
// inherit from it.
#include "AppProcess.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QString>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <poll.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace pm::app::test {

// Whether process `pid`'s main thread waits in a write to its descriptor `fd`.
inline bool writingTo(qint64 pid, int fd)
{
    QFile syscall(QStringLiteral("/proc/%1/syscall").arg(pid));
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = syscall.readAll().split(' ');
    return fields.size() > 1 && fields[0] == QByteArray::number(SYS_write) && fields[1] == "0x" + QByteArray::number(fd, 16);
}

// Whether the signal `signal` sent to process `pid` as a whole waits there, taken by none of its
// threads yet; absent once the process has ended (it then takes no signal).
inline std::optional<bool> signalWaiting(qint64 pid, int signal)
{
    const QByteArray path = QByteArrayLiteral("/proc/") + QByteArray::number(pid) + QByteArrayLiteral("/status");
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char text[8192];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    std::optional<bool> waiting;
    for (const QByteArray &line : QByteArray(text, qsizetype(n)).split('\n')) {
        if (line.startsWith("State:") && (line.contains("zombie") || line.contains("dead")))
            return std::nullopt;
        if (line.startsWith("ShdPnd:")) {
            bool ok = false;
            const qulonglong set = line.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok)
                waiting = (set >> (signal - 1) & 1) != 0;
        }
    }
    return waiting;
}

// Sends process `pid` the signal `signal` `count` times, each as soon as one of its threads has
// taken the one before (one sent while another waits would be merged with it and never reach a
// handler of its own): a flood, as fast as the process takes it. It ends early once the process
// has ended; false when a signal was not taken within the test's wait limit, or the process could
// not be signalled. The signals go through a descriptor of the process, so none reaches another
// process that has taken its number once it is gone.
inline bool flood(qint64 pid, int signal, int count)
{
    const int process = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
    if (process < 0)
        return false;
    const auto ended = [process] {
        pollfd entry{process, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    };
    bool taken = true;
    for (int i = 0; taken && i < count && !ended(); ++i) {
        if (::syscall(SYS_pidfd_send_signal, process, signal, nullptr, 0) != 0) {
            taken = ended();
            break;
        }
        const QDeadlineTimer limit(pm::test::waitLimitMs);
        while (taken && !ended() && signalWaiting(pid, signal).value_or(false)) {
            taken = !limit.hasExpired();
            ::sched_yield();
        }
    }
    ::close(process);
    return taken;
}

// The target of the symbolic link `path`, or empty.
inline QByteArray linkTarget(const QString &path)
{
    char target[4096];
    const ssize_t n = ::readlink(QFile::encodeName(path).constData(), target, sizeof target);
    return n > 0 ? QByteArray(target, qsizetype(n)) : QByteArray();
}

// Whether descriptor `fd` of process `pid` is closed when the process starts another program;
// absent when it has no such descriptor (any more).
inline std::optional<bool> closedOnExec(const QString &pid, int fd)
{
    QFile info(QStringLiteral("/proc/%1/fdinfo/%2").arg(pid).arg(fd));
    if (!info.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : info.readAll().split('\n'))
        if (line.startsWith("flags:")) {
            bool ok = false;
            const uint flags = line.mid(6).trimmed().toUInt(&ok, 8);
            if (ok)
                return (flags & O_CLOEXEC) != 0;
        }
    return std::nullopt;
}

// What a program that process `pid` starts would inherit from it besides its standard streams:
// each of its descriptors that is not closed on exec, as "<descriptor> -> <what it is>". One the
// test process holds as well, under the same number, on the same file and itself not closed on
// exec, is left out: the test passed it on as it was given it.
inline QStringList inheritedFrom(qint64 pid)
{
    QStringList found;
    const QString process = QString::number(pid);
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(process));
    for (const QString &name : fds.entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)) {
        bool number = false;
        const int fd = name.toInt(&number);
        if (!number || fd <= STDERR_FILENO || closedOnExec(process, fd).value_or(true))
            continue;
        const QByteArray target = linkTarget(fds.filePath(name));
        if (closedOnExec(QStringLiteral("self"), fd) == false && linkTarget(QStringLiteral("/proc/self/fd/%1").arg(fd)) == target)
            continue;
        found << QStringLiteral("%1 -> %2").arg(name, QString::fromLocal8Bit(target));
    }
    return found;
}

// A run's standard error on a pipe of the test's own, read and passed on to the test's as it
// comes. Held, the pipe is full: the run stops at its next write to standard error, alive and
// wherever it is, until it is let go.
class ErrorPipe
{
public:
    ErrorPipe()
    {
        if (::pipe2(m_ends, O_CLOEXEC) != 0)
            return;
        ::fcntl(m_ends[0], F_SETFL, O_NONBLOCK);
        // The filler goes in through an end of the test's own that does not block; the run's end
        // blocks, as a standard error does.
        m_filler = ::open(QFile::encodeName(QStringLiteral("/proc/self/fd/%1").arg(m_ends[1])).constData(),
                          O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        m_reader = std::make_unique<QSocketNotifier>(m_ends[0], QSocketNotifier::Read);
        QObject::connect(m_reader.get(), &QSocketNotifier::activated, m_reader.get(), [this] { passOn(); });
    }
    ~ErrorPipe()
    {
        m_reader.reset();
        for (int fd : {m_ends[0], m_ends[1], m_filler})
            if (fd >= 0)
                ::close(fd);
    }
    bool ready() const { return m_filler >= 0; }
    // What the run has written so far.
    const QByteArray &text() const { return m_text; }
    // For AppProcess::Start::inChild.
    std::function<void()> inChild() const
    {
        const int end = m_ends[1];
        return [end] { ::dup2(end, STDERR_FILENO); };
    }
    void hold()
    {
        m_reader->setEnabled(false);
        passOn();
        const QByteArray page(4096, '\0');
        while (::write(m_filler, page.constData(), size_t(page.size())) > 0) {
        }
        while (::write(m_filler, page.constData(), 1) > 0) {
        }
    }
    void letGo()
    {
        passOn();
        m_reader->setEnabled(true);
    }

private:
    void passOn()
    {
        char bytes[65536];
        for (ssize_t n; (n = ::read(m_ends[0], bytes, sizeof bytes)) > 0;) {
            QByteArray text(bytes, qsizetype(n));
            text.removeIf([](char c) { return c == '\0'; });
            std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
            m_text += text;
        }
    }

    int m_ends[2] = {-1, -1};
    int m_filler = -1;
    std::unique_ptr<QSocketNotifier> m_reader;
    QByteArray m_text;
};

// Counts the reads of a file by any process.
class ReadCounter
{
public:
    explicit ReadCounter(const QString &path) : m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_inotify >= 0 && ::inotify_add_watch(m_inotify, QFile::encodeName(path).constData(), IN_ACCESS) < 0) {
            ::close(m_inotify);
            m_inotify = -1;
        }
    }
    ~ReadCounter()
    {
        if (m_inotify >= 0)
            ::close(m_inotify);
    }
    bool ready() const { return m_inotify >= 0; }
    int count()
    {
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(m_inotify, events, sizeof events)) > 0;)
            for (ssize_t at = 0; at < n; at += ssize_t(sizeof(inotify_event) + reinterpret_cast<inotify_event *>(events + at)->len))
                ++m_count;
        return m_count;
    }

private:
    int m_inotify = -1;
    int m_count = 0;
};

// Keeps the app's main thread busy where the test wants it (app/StartupTrace.h): held, it waits on
// a FIFO of the test's and handles nothing until the test lets it go.
class MainThreadHold
{
public:
    explicit MainThreadHold(const AppHome &home) : m_path(home.dir.filePath(QStringLiteral("hold")))
    {
        if (::mkfifo(QFile::encodeName(m_path).constData(), 0600) == 0)
            m_fd = ::open(QFile::encodeName(m_path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    }
    ~MainThreadHold()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool ready() const { return m_fd >= 0; }
    // For a run that reports its milestones (AppProcess::Start::keepErrors).
    void addTo(AppProcess::Start &start) const
    {
        start.environment.insert(QStringLiteral("PEDALMOOR_TEST"), QStringLiteral("1"));
        start.environment.insert(QStringLiteral("PEDALMOOR_TEST_HOLD"), m_path);
    }
    // Once the run's main thread is idle; false when it did not report that it is held.
    bool hold(AppProcess &app) { return send('h') && app.waitForMilestone("test-held"); }
    // Held as by hold(), but the run stops between its report that it is held and its wait, until
    // goOn(): a signal sent meanwhile lands where the hold has begun and has not yet waited.
    bool holdWithStop(AppProcess &app) { return send('s') && app.waitForMilestone("test-held"); }
    void goOn() { (void)send('c'); }
    // Before the run starts: it is held at its first turn of the event loop, before it has
    // handled any event of its window. False when the hold could not be asked for.
    bool holdFromStart() { return send('h'); }
    void letGo() { (void)send('g'); }

private:
    bool send(char byte) { return m_fd >= 0 && ::write(m_fd, &byte, 1) == 1; }

    QString m_path;
    int m_fd = -1;
};

} // namespace pm::app::test
