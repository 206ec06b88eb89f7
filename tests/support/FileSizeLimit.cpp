#include "support/FileSizeLimit.h"

#include <cerrno>
#include <csignal>
#include <exception>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pm::test {

namespace {

void writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

QByteArray underFileSizeLimit(long long limit, const std::function<QByteArray()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "child not started: no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "child not started: fork failed";
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit fsize{};
        ::getrlimit(RLIMIT_FSIZE, &fsize);
        fsize.rlim_cur = rlim_t(limit);
        if (fsize.rlim_max != RLIM_INFINITY && fsize.rlim_max < fsize.rlim_cur)
            fsize.rlim_cur = fsize.rlim_max;
        if (::setrlimit(RLIMIT_FSIZE, &fsize) != 0) {
            writeAll(pipeFds[1], "child could not set its file size limit");
            ::_exit(0);
        }
        QByteArray result;
        try {
            result = body();
        } catch (const std::exception &e) {
            result = QByteArray("child threw: ") + e.what();
        } catch (...) {
            result = "child threw";
        }
        writeAll(pipeFds[1], result);
        ::_exit(0); // no exit handlers, no destructors of the parent's objects
    }
    ::close(pipeFds[1]);
    QByteArray out;
    char chunk[4096];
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

} // namespace pm::test
