#pragma once

#include <memory>

class QObject;
class QQuickWindow;

namespace pm {
struct SceneDrawStats;
}

namespace pm::app {

// Start-up milestones for the start-up benchmark, and those of later starts (what a start handed
// over to the running app made it do, the quit's end of hand-overs, how a later start fared) for
// the tests of a single instance. With PEDALMOOR_STARTUP_TRACE set in the environment each
// milestone writes one line "pedalmoor startup <milestone> <seconds>" to stderr, the seconds read
// from the monotonic clock (CLOCK_MONOTONIC, as the benchmark reads it before it starts the
// process); without it nothing is written. Safe on any thread.
void traceStartup(const char *milestone);

// Traces the window's first frame on screen and the first one that shows the scene.
void traceFirstFrames(QQuickWindow *window, std::shared_ptr<const pm::SceneDrawStats> scene);

// A test run's switch that keeps the main thread busy, as a long frame on a loaded machine keeps
// it: with PEDALMOOR_TEST set and PEDALMOOR_TEST_HOLD naming a FIFO, each byte 'h' read from it
// makes the main thread report the milestone "test-held" and then wait, doing nothing else, until
// the next byte comes (or every writer has closed it); a signal whose handler runs after the
// report, before the wait or during it, is reported as "test-signalled". A byte 's' holds it in
// the same way, but it first stops between its report and its wait until the next byte, reporting
// no signal: a signal sent then lands where the hold has begun and its wait has not. Without both
// variables nothing is done.
// The notifier it needs is `owner`'s child.
void installTestHold(QObject *owner);

// Tells the test hold that a signal was handled; nothing without a hold. Safe in a signal
// handler, on any thread.
void noteSignal();

} // namespace pm::app
