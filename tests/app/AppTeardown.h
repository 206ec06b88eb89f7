#pragma once

// The end of a test's in-process app: its window, its QML and its engine go with the QML lines
// of the program's log collected, so a warning they give while they go (a binding error, a
// TypeError, an engine destroyed with a creation unfinished, which says so only in the log)
// fails the test function running then, or, after the last one, the program.

#include "app/RideApp.h"
#include "support/QuickWarnings.h"

#include <memory>

namespace pm::app::test {

// Destroys `app` (nothing when it is already gone); false, with the test failed naming the
// warnings, when its destruction gave any.
inline bool destroyApp(std::unique_ptr<RideApp> &app, const char *file, int line)
{
    pm::test::QuickWarnings warnings;
    return warnings.teardown([&app] { app.reset(); }, file, line);
}

} // namespace pm::app::test

// Destroys the app and returns from the calling test function when its destruction warned.
#define PM_DESTROY_APP(owner)                                                                       \
    do {                                                                                           \
        if (!::pm::app::test::destroyApp((owner), __FILE__, __LINE__))                             \
            return;                                                                                \
    } while (false)
