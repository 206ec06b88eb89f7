#include "app/StartupTrace.h"

#include "scene/gl/RideSceneView.h"

#include <QFile>
#include <QQuickWindow>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace pm::app {

namespace {

bool traced()
{
    static const bool on = qEnvironmentVariableIsSet("PEDALMOOR_STARTUP_TRACE");
    return on;
}

// The pipe on which the signal handlers tell a test hold that a signal was handled: its write end
// (-1 until a hold is installed) and its read end. It lives as long as the process, so that a
// handler never writes to a descriptor closed, or reused, under it.
std::atomic<int> signalNotesWrite{-1};
int signalNotesRead = -1;
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void drain(int fd)
{
    char bytes[64];
    while (::read(fd, bytes, sizeof bytes) > 0) {
    }
}

// One byte from `fd`, waiting for it: false at the end of the file (no writer is left). With
// `reportSignals`, each time signals were noted meanwhile (noteSignal) "test-signalled" is
// reported: a signal whose handler ran after the hold began and before this wait is seen as well
// as one that came during it, on whichever thread the handler ran.
bool waitForByte(int fd, char &byte, bool reportSignals)
{
    for (;;) {
        pollfd entries[2] = {{fd, POLLIN, 0}, {signalNotesRead, POLLIN, 0}};
        if (::poll(entries, reportSignals ? 2 : 1, -1) < 0) {
            if (errno != EINTR)
                return false;
            continue;
        }
        if (reportSignals && entries[1].revents != 0) {
            drain(signalNotesRead);
            traceStartup("test-signalled");
        }
        if (entries[0].revents == 0)
            continue;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1)
            return true;
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            return false;
    }
}

} // namespace

void traceStartup(const char *milestone)
{
    if (!traced())
        return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "pedalmoor startup %s %lld.%09ld\n", milestone, static_cast<long long>(now.tv_sec), now.tv_nsec);
    std::fflush(stderr);
}

void traceFirstFrames(QQuickWindow *window, std::shared_ptr<const pm::SceneDrawStats> scene)
{
    if (!traced() || !window)
        return;
    // Frames are swapped on the render thread.
    auto windowShown = std::make_shared<std::atomic<bool>>(false);
    auto sceneShown = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [windowShown, sceneShown, scene] {
        if (!windowShown->exchange(true))
            traceStartup("first-window-frame");
        if (scene && scene->frames.load() > 0 && !sceneShown->exchange(true))
            traceStartup("first-scene-frame");
    }, Qt::DirectConnection);
}

void noteSignal()
{
    const int fd = signalNotesWrite.load(std::memory_order_relaxed);
    if (fd < 0)
        return;
    const int saved = errno;
    const char note = 's';
    // Non-blocking: with notes already waiting in a full pipe this one adds nothing.
    [[maybe_unused]] const ssize_t n = ::write(fd, &note, 1);
    errno = saved;
}

void installTestHold(QObject *owner)
{
    if (!qEnvironmentVariableIsSet("PEDALMOOR_TEST") || !qEnvironmentVariableIsSet("PEDALMOOR_TEST_HOLD"))
        return;
    int notes[2];
    if (::pipe2(notes, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    const int fd = ::open(QFile::encodeName(qEnvironmentVariable("PEDALMOOR_TEST_HOLD")).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        ::close(notes[0]);
        ::close(notes[1]);
        return;
    }
    signalNotesRead = notes[0];
    signalNotesWrite.store(notes[1]);
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd] {
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            notifier->setEnabled(false);
            return;
        }
        if (n != 1 || (byte != 'h' && byte != 's'))
            return;
        // A signal handled before the hold is not reported by it.
        drain(signalNotesRead);
        traceStartup("test-held");
        // 's': the hold stops between its report and its wait until the next byte, unheeding any
        // signal handled meanwhile, then waits as for 'h'.
        if ((byte == 's' && !waitForByte(fd, byte, false)) || !waitForByte(fd, byte, true))
            notifier->setEnabled(false);
    });
}

} // namespace pm::app
