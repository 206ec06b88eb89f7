/*
 * Turns live ride totals into badge toasts while a Bluetooth ride runs. Each new whole second adds
 * the ride so far to the badge values stored before it, queues the entries that reach their
 * target, then moves the queue on by ride time.
 */
#include "career/RideMilestones.h"

#include "ride/Mode.h"
#include "ride/Ride.h"

#include <algorithm>
#include <cmath>

namespace pm {

void RideMilestones::update(const Ride &ride, const Progression &progress)
{
    if (ride.source != RideInput::bluetooth)
        return;
    // Keeps the cast to a 64-bit integer in range, where an overflow would be undefined.
    if (!std::isfinite(ride.elapsed) || ride.elapsed >= 9.0e18 || ride.elapsed <= -9.0e18)
        return;
    const auto t = std::int64_t(std::trunc(ride.elapsed));
    if (t <= second)
        return;
    second = t;

    const auto consider = [&](const Progression::Badge &b) {
        if (b.isEarned() || seen.contains(b.id))
            return;
        double live;
        if (b.unit == QLatin1StringView("min"))
            live = double(t) / 60.0;
        else if (b.unit == QLatin1StringView("h"))
            live = double(t) / 3600.0;
        else if (b.unit == QLatin1StringView("km"))
            live = ride.distance / 1000.0;
        else if (b.unit == QLatin1StringView("m"))
            live = ride.ascent;
        else
            return; // counts, days, weeks and rides are known only once the ride is saved
        // With 40 km stored and a target of 50, the badge completes at 10,000 m ridden.
        const double reached = b.value + live;
        if (reached >= double(b.target)) {
            Progression::Badge done = b;
            done.value = std::min(double(b.target), reached);
            queue.append(done);
            seen.insert(b.id);
        }
    };
    for (const Progression::Badge &b : progress.badges)
        consider(b);
    for (const Progression::Badge &b : progress.challenges)
        consider(b);

    if (ride.elapsed < until)
        return;
    // Clearing before the lap check ends an expired toast even while a recent lap holds back the
    // next.
    current.reset();
    if (ride.previousLap && ride.elapsed - ride.lapStart < lapHoldSeconds)
        return;
    if (queue.isEmpty())
        return;
    current = queue.takeFirst();
    until = ride.elapsed + toastSeconds;
}

} // namespace pm
