/*
 * Runs a function in a forked child under a resource limit and brings its bytes back through a
 * pipe, or lowers this process's own address space for a while. The child applies its limit first,
 * then calls the function, so the parent's limits and signal handling stay as they were. How the
 * child ended outranks what it wrote: a signal or a nonzero exit replaces the output with a text
 * saying so. The scoped memory limit forks nothing and puts the old soft limit back when it is
 * destroyed.
 */
#include "support/FileSizeLimit.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pm::test {

namespace {

void writeAll(int fd, const QByteArray &bytes)
{
    // A pipe may take fewer bytes than offered: if 4096 of 10000 go through, the next write starts
    // at 4096.
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

// Runs `body` in a forked child once `limit` (in the child) has set its limits; `limit` returns
// a reason when it could not.
QByteArray inChild(const std::function<const char *()> &limit, const std::function<QByteArray()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "child not started: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "child not started: fork failed";
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (const char *failed = limit()) {
            writeAll(pipeFds[1], failed);
            ::_exit(0);
        }
        QByteArray result;
        // An exception that left this block would unwind into the child's copy of the caller's
        // frames and carry on there as a second test run.
        try {
            result = body();
        } catch (const std::exception &e) {
            result = QByteArray("child threw: ") + e.what();
        } catch (...) {
            result = "child threw";
        }
        // RLIMIT_FSIZE counts regular files, not pipes, so the result still gets out after the
        // limit is reached.
        writeAll(pipeFds[1], result);
        ::_exit(0); // no exit handlers, no destructors of the parent's objects
    }
    ::close(pipeFds[1]);
    QByteArray out;
    char chunk[4096];
    // Read to the end before waitpid: a child whose result overfills the pipe blocks in write
    // until someone reads. The end comes only once every write end is closed, hence the parent's
    // close above.
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], chunk, sizeof chunk);
        if (n > 0)
            out.append(chunk, n);
        else if (n == 0 || errno != EINTR)
            break;
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return "child killed by signal " + QByteArray::number(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child exited with " + QByteArray::number(WEXITSTATUS(status));
    return out;
}

// The pages this process has mapped, in bytes; 0 when /proc can't tell.
long long mappedBytes()
{
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    char text[64] = {};
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    // atoll stops at the first space, so only the first field, the total size in pages, counts:
    // "2500 800 ..." with 4096-byte pages gives 10240000.
    return n > 0 ? std::atoll(text) * ::sysconf(_SC_PAGESIZE) : 0;
}

// Limits the address space of this process to what it has mapped plus `headroom`; a reason when
// it could not.
const char *limitMemory(long long headroom, rlim_t *previous = nullptr)
{
    const long long mapped = mappedBytes();
    if (mapped <= 0)
        return "could not tell the mapped memory";
    rlimit space{};
    ::getrlimit(RLIMIT_AS, &space);
    if (previous)
        *previous = space.rlim_cur;
    space.rlim_cur = rlim_t(mapped + headroom);
    // setrlimit refuses a soft limit above the hard one. With 200 MiB mapped, 64 MiB of headroom
    // and a hard limit of 256 MiB, 264 becomes 256.
    if (space.rlim_max != RLIM_INFINITY && space.rlim_max < space.rlim_cur)
        space.rlim_cur = space.rlim_max;
    return ::setrlimit(RLIMIT_AS, &space) == 0 ? nullptr : "could not set the memory limit";
}

} // namespace

QByteArray underFileSizeLimit(long long limit, const std::function<QByteArray()> &body)
{
    return inChild(
        [limit]() -> const char * {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit fsize{};
            ::getrlimit(RLIMIT_FSIZE, &fsize);
            fsize.rlim_cur = rlim_t(limit);
            if (fsize.rlim_max != RLIM_INFINITY && fsize.rlim_max < fsize.rlim_cur)
                fsize.rlim_cur = fsize.rlim_max;
            return ::setrlimit(RLIMIT_FSIZE, &fsize) == 0 ? nullptr : "child could not set its file size limit";
        },
        body);
}

QByteArray killedAtFileSizeLimit(long long limit, const std::function<void()> &body)
{
    const QByteArray said = inChild(
        [limit]() -> const char * {
            // A forked child inherits an ignored signal; the default action has to be back for the
            // write to kill.
            std::signal(SIGXFSZ, SIG_DFL);
            // The signal's default action dumps a core: none is written.
            rlimit core{};
            ::getrlimit(RLIMIT_CORE, &core);
            core.rlim_cur = 0;
            rlimit fsize{};
            ::getrlimit(RLIMIT_FSIZE, &fsize);
            fsize.rlim_cur = rlim_t(limit);
            if (fsize.rlim_max != RLIM_INFINITY && fsize.rlim_max < fsize.rlim_cur)
                fsize.rlim_cur = fsize.rlim_max;
            return ::setrlimit(RLIMIT_CORE, &core) == 0 && ::setrlimit(RLIMIT_FSIZE, &fsize) == 0
                       ? nullptr
                       : "child could not set its file size limit";
        },
        [&body]() -> QByteArray {
            body();
            return "child was not killed";
        });
    return said == "child killed by signal " + QByteArray::number(SIGXFSZ) ? QByteArray() : said;
}

QByteArray underMemoryLimit(long long headroom, const std::function<QByteArray()> &body)
{
    // The reasons limitMemory gives lack the "child " prefix that marks a failure, so one that has
    // it is returned instead.
    return inChild([headroom]() -> const char * { return limitMemory(headroom) ? "child could not limit its memory" : nullptr; },
                   body);
}

MemoryLimit::MemoryLimit(long long headroom)
{
    rlim_t previous = 0;
    m_set = limitMemory(headroom, &previous) == nullptr;
    m_previous = previous;
}

// Only the soft limit was lowered, so raising it again needs no privilege. When the constructor
// set nothing, nothing is restored.
MemoryLimit::~MemoryLimit()
{
    if (!m_set)
        return;
    rlimit space{};
    ::getrlimit(RLIMIT_AS, &space);
    space.rlim_cur = rlim_t(m_previous);
    ::setrlimit(RLIMIT_AS, &space);
}

} // namespace pm::test
