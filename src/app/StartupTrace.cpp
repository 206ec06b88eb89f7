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

// One byte from `fd`, waiting for it: false at the end of the file (no writer is left). A signal
// handled meanwhile (its handler ran on this thread) is reported as "test-signalled".
bool waitForByte(int fd, char &byte)
{
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        if (::poll(&entry, 1, -1) < 0) {
            if (errno != EINTR)
                return false;
            traceStartup("test-signalled");
            continue;
        }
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

void installTestHold(QObject *owner)
{
    if (!qEnvironmentVariableIsSet("PEDALMOOR_TEST") || !qEnvironmentVariableIsSet("PEDALMOOR_TEST_HOLD"))
        return;
    const int fd = ::open(QFile::encodeName(qEnvironmentVariable("PEDALMOOR_TEST_HOLD")).constData(),
                          O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    auto *notifier = new QSocketNotifier(fd, QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QObject::destroyed, [fd] { ::close(fd); });
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd] {
        char byte = 0;
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
            notifier->setEnabled(false);
            return;
        }
        if (n == 1 && byte == 'h') {
            traceStartup("test-held");
            if (!waitForByte(fd, byte))
                notifier->setEnabled(false);
        }
    });
}

} // namespace pm::app
