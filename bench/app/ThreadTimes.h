#pragma once

// Processor time of each thread of this process, read from /proc/self/task/<tid>/schedstat
// (nanoseconds on a processor) with the thread's name from comm. Processor time holds on a loaded
// machine, where wall-clock rates do not.
#include <QByteArray>
#include <QDir>
#include <QFile>

#include <map>

#include <unistd.h>

namespace pm::bench {

struct ThreadTime
{
    QByteArray name;
    qint64 nanoseconds = 0;
};

inline std::map<int, ThreadTime> threadTimes()
{
    std::map<int, ThreadTime> out;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(tid + QStringLiteral("/schedstat")));
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue; // the thread ended meanwhile
        ThreadTime t;
        t.nanoseconds = stat.readAll().split(' ').value(0).toLongLong();
        t.name = comm.readAll().trimmed();
        out[tid.toInt()] = t;
    }
    return out;
}

// Processor time per group of threads between two readings; threads that started in between
// count from zero.
struct ThreadGroups
{
    qint64 gui = 0;        // the main thread: ride loop, QML, HUD bindings
    qint64 renderThread = 0; // Qt Quick's render thread (the scene's OpenGL calls and Qt Quick's own)
    qint64 raster = 0;     // llvmpipe's rasteriser threads
    qint64 other = 0;      // sound, speech, thread pools, ...
    int rasterThreads = 0;
};

inline ThreadGroups groupTimes(const std::map<int, ThreadTime> &before, const std::map<int, ThreadTime> &after)
{
    ThreadGroups g;
    const int main = int(::getpid());
    for (const auto &[tid, t] : after) {
        const auto it = before.find(tid);
        const qint64 spent = t.nanoseconds - (it == before.end() ? 0 : it->second.nanoseconds);
        if (tid == main) {
            g.gui += spent;
        } else if (t.name == "QSGRenderThread") {
            g.renderThread += spent;
        } else if (t.name.startsWith("llvmpipe-")) {
            g.raster += spent;
            ++g.rasterThreads;
        } else {
            g.other += spent;
        }
    }
    return g;
}

} // namespace pm::bench
