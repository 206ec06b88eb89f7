#pragma once

#include <QByteArray>

#include <functional>

namespace pm::test {

// Runs `body` in a forked child whose files cannot grow past `limit` bytes (RLIMIT_FSIZE) and
// which ignores SIGXFSZ, so that a write past the limit fails (EFBIG) the way a write on a full
// disk does (ENOSPC). Returns what `body` returned; when the child ended any other way (a crash,
// an exception), a text that starts with "child ".
QByteArray underFileSizeLimit(long long limit, const std::function<QByteArray()> &body);

// Runs `body` in a forked child whose files cannot grow past `limit` bytes and which a write
// past the limit kills (SIGXFSZ, as a shell's `ulimit -f` does to a program), so that what the
// write was doing is left as a kill leaves it. Returns nothing when the signal killed the child,
// else what happened instead ("child was not killed", "child killed by signal 11").
QByteArray killedAtFileSizeLimit(long long limit, const std::function<void()> &body);

// The same with the child's address space limited to what it has mapped at the start plus
// `headroom` bytes (RLIMIT_AS): a read without end fails there with std::bad_alloc, quickly and
// without taking the machine's memory, instead of growing until the kernel ends a process.
QByteArray underMemoryLimit(long long headroom, const std::function<QByteArray()> &body);

// While it lives, this process (every thread of it) can map at most `headroom` bytes more than
// it had mapped when it was made; for a step that can't run in a child, such as making a window.
class MemoryLimit
{
public:
    explicit MemoryLimit(long long headroom);
    ~MemoryLimit();
    MemoryLimit(const MemoryLimit &) = delete;
    MemoryLimit &operator=(const MemoryLimit &) = delete;

    bool set() const { return m_set; }

private:
    bool m_set = false;
    unsigned long long m_previous = 0;
};

} // namespace pm::test
