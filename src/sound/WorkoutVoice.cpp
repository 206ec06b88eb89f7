/*
 * Decides which coach line, if any, is due at this moment of the ride. cue() is meant to be asked
 * again and again as the ride advances; index and warned remember the block last seen, so a block
 * gets its start cue once and at most one warning before it ends.
 */
#include "sound/WorkoutVoice.h"

#include "base/TextRules.h"
#include "ride/Numeric.h"
#include "ride/Ride.h"
#include "sound/SpokenText.h"

#include <algorithm>

namespace pm::sound {

std::optional<QString> WorkoutVoice::cue(const pm::Ride &ride)
{
    // 1. Nothing after the end of a route.
    if (ride.world.isRoute() && ride.world.lapLength() - ride.routeOffset <= ride.distance)
        return std::nullopt;
    // 2. A valid block.
    if (ride.index < 0 || ride.index >= ride.blocks.size())
        return std::nullopt;
    // 3. Time left, possibly negative.
    const Interval &block = ride.blocks[ride.index];
    // The small addition lifts an elapsed time such as 29.99999999 over the whole second before it
    // is cut to an integer.
    const std::int64_t remaining = block.seconds - numeric::truncated(ride.blockElapsed + 0.0000001);
    const std::int64_t shown = std::max<std::int64_t>(remaining, 0);
    // 4. A new block: its start cue.
    if (!index || *index != ride.index) {
        index = ride.index;
        // A block entered with too little time left counts as warned already, so no warning
        // follows right after its start cue.
        warned = remaining < warningNeeds;
        if (remaining < 2)
            return std::nullopt;
        const QString d = spoken::spokenDuration(shown);
        const std::optional<std::int64_t> target = ride.currentTargetWatts();
        if (!target)
            return spoken::selfPacedStart(d);
        if (remaining > 9)
            return spoken::blockStart(textrules::leadingCharacters(block.name, 28), *target, d);
        return spoken::shortBlockStart(*target, d);
    }
    // 5. The same block: its warning, once.
    if (warned || remaining > 10)
        return std::nullopt;
    // Set before the check for lateness: when the first call inside the last 10 seconds finds only
    // 7 left, the warning is dropped for good.
    warned = true;
    if (remaining < 8)
        return std::nullopt;
    const QString d = spoken::spokenDuration(shown);
    if (ride.index + 1 < ride.blocks.size()) {
        const Interval &next = ride.blocks[ride.index + 1];
        // Below 1 percent the next block has no power target to announce.
        if (next.percent < 1)
            return spoken::selfPacedNext(d);
        return spoken::targetNext(d, next.targetWatts(ride.rider.ftp, ride.bias));
    }
    return spoken::workoutEnding(d);
}

} // namespace pm::sound
