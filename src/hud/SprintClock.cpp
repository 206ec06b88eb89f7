/*
 * Cancelling clears the recorded start and touches nothing else here.
 */
#include "hud/SprintClock.h"

namespace pm {

void SprintClock::cancel()
{
    startedAt.reset();
}

} // namespace pm
