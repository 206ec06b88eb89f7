#pragma once

#include <QByteArray>

#include <functional>

namespace pm::test {

// Runs `body` in a forked child whose files cannot grow past `limit` bytes (RLIMIT_FSIZE) and
// which ignores SIGXFSZ, so that a write past the limit fails (EFBIG) the way a write on a full
// disk does (ENOSPC). Returns what `body` returned; when the child ended any other way (a crash,
// an exception), a text that starts with "child ".
QByteArray underFileSizeLimit(long long limit, const std::function<QByteArray()> &body);

} // namespace pm::test
