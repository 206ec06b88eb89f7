#include "app/StartupTrace.h"

#include "scene/gl/RideSceneView.h"

#include <QQuickWindow>

#include <atomic>
#include <cstdio>
#include <ctime>

namespace pm::app {

namespace {

bool traced()
{
    static const bool on = qEnvironmentVariableIsSet("PEDALMOOR_STARTUP_TRACE");
    return on;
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

} // namespace pm::app
