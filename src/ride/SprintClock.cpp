/*
 * Abandons a sprint by clearing the start time that running() tests.
 */
#include "ride/SprintClock.h"

namespace pm {

void SprintClock::cancel()
{
    startedAt.reset();
}

} // namespace pm
