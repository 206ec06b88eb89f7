#pragma once

#include <cstdint>
#include <optional>

namespace pm {

// The sprint timing of a ride: written by the ride step as the rider passes the segment's
// marks, and by the ride session when it cancels a sprint in progress.
struct SprintClock
{
    std::optional<double> startedAt;  // ride time (s) the current attempt began
    std::optional<double> finishedAt; // ride time (s) the last attempt ended
    std::optional<double> last;       // duration (s) of the last finished attempt
    std::optional<double> best;       // shortest finished attempt (s)
    std::int64_t attempts = 0;

    bool operator==(const SprintClock &) const = default;

    // True while an attempt is running.
    bool running() const { return startedAt.has_value(); }
    // Drops the attempt in progress; finished times stay.
    void cancel();
};

} // namespace pm
