#pragma once

#include <cstdint>

namespace pm::app {

// The beat of the ride loop. Ticks fall on a grid of fixed steps counted from the loop's start
// on the session clock, so the loop keeps its rate although a timer counts whole milliseconds
// and wakes late on a busy machine. A tick that runs late is followed by the next point of the
// grid, however close; points the loop missed entirely (late by a whole step or more) are
// dropped, never made up in a burst.
class TickSchedule
{
public:
    TickSchedule(double start, double step) : m_start(start), m_step(step) {}

    // Milliseconds from `now` (the time of the tick about to run) to the next tick.
    int delayAfter(double now);

private:
    double m_start;
    double m_step;
    std::int64_t m_index = 0; // the grid point of the next tick
};

} // namespace pm::app
