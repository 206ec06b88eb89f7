#pragma once

#include <memory>

class QQuickWindow;

namespace pm {
struct SceneDrawStats;
}

namespace pm::app {

// Start-up milestones for the start-up benchmark, and those of later starts (what a start handed
// over to the running app made it do, the quit's end of hand-overs) for the tests of a single
// instance. With PEDALMOOR_STARTUP_TRACE set in the environment each milestone writes one line
// "pedalmoor startup <milestone> <seconds>" to stderr, the seconds read from the monotonic clock
// (CLOCK_MONOTONIC, as the benchmark reads it before it starts the process); without it nothing
// is written. Safe on any thread.
void traceStartup(const char *milestone);

// Traces the window's first frame on screen and the first one that shows the scene.
void traceFirstFrames(QQuickWindow *window, std::shared_ptr<const pm::SceneDrawStats> scene);

} // namespace pm::app
