#pragma once

#include <QString>

#include <cstdint>
#include <optional>

namespace pm {
struct Ride;
}

namespace pm::sound {

// The per-ride memory of spoken interval cues: each block's start cue once, and its warning
// before the next block once.
struct WorkoutVoice
{
    std::optional<std::int64_t> index; // the block whose start cue was last made
    bool warned = false;               // that block's warning was given or ruled out

    // Blocks entered with fewer seconds left get no warning.
    static constexpr std::int64_t warningNeeds = 19;

    // The cue to speak at this tick of the ride, if any.
    std::optional<QString> cue(const pm::Ride &ride);
};

} // namespace pm::sound
