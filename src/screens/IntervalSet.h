#pragma once

namespace pm::screens {

// The builder's selected run of intervals: 1-based numbers of its first and last interval, and
// how many further copies of the run "Insert set" adds.
struct IntervalSet
{
    int first = 1;
    int last = 1;
    int copies = 1;

    bool operator==(const IntervalSet &) const = default;
};

} // namespace pm::screens
