/*
 * Runs the traffic timeline: advance() ages the current pass, counts down to the next and starts
 * it when due, while report() marks the current pass once. The countdown runs only while the rider
 * moves, but a pass keeps ageing at a standstill.
 */
#include "ride/TrafficFlow.h"

#include <cmath>

namespace pm {

namespace {

// 120-240 s from one draw, in single precision.
double drawGap(LandscapeRandom &random)
{
    return double(random.next() * 120.0f + 120.0f);
}

} // namespace

TrafficFlow TrafficFlow::seeded(std::uint64_t r)
{
    TrafficFlow flow;
    flow.random.state = 117ULL + r * 0x9E3779B97F4A7C15ULL;
    return flow;
}

void TrafficFlow::advance(bool demo, bool moving, double dt)
{
    // A sub-step that is not a positive, finite time changes nothing.
    if (!(dt > 0) || !std::isfinite(dt))
        return;

    if (pass) {
        const double aged = pass->age + dt;
        // Testing the crossing rather than the age counts one honk per pass.
        if (pass->age < TrafficPass::honkAge && aged >= TrafficPass::honkAge)
            ++honks;
        if (aged < TrafficPass::endAge)
            pass->age = aged;
        else
            pass.reset();
    }
    if (!moving)
        return;

    double due;
    if (next)
        due = *next;
    else if (demo && serial == 0)
        due = 8.0;
    else
        due = drawGap(random);
    next = due - dt;
    if (due > dt || pass)
        return;

    TrafficPass started;
    started.car = TrafficCar::random(random);
    ++serial;
    started.id = serial;
    started.approach = double(random.next() * 1.5f + 5.8f);
    started.returnLane = double(random.next() * 0.55999994f + 1.34f);
    // The pass starts part-way into the step: due 0.02 s in a 0.05 s step gives age 0.03 s.
    started.age = dt - due;
    started.reportedAt.reset();
    pass = started;
    next = drawGap(random);
}

bool TrafficFlow::report(int passId)
{
    if (!pass || pass->id != passId || pass->reportedAt)
        return false;
    if (!(pass->age >= TrafficPass::reportFrom && pass->age < TrafficPass::reportUntil))
        return false;
    pass->reportedAt = pass->age;
    ++reports;
    return true;
}

} // namespace pm
