/*
 * Simulates one ride, from its setup through timed updates to the summary. advance() cuts elapsed
 * time into sub-steps; for each it settles power, cadence and heart rate, lets integrate() work
 * out the motion, then updates distance, sprint, laps, traffic, climb and energy. recordSecond()
 * stores a point at whole seconds and feeds the test totals that testFTP() reads. The order inside
 * a sub-step matters, because later stages use the position, speed and time left by earlier ones.
 */
#include "ride/Ride.h"

#include "ride/JsonFields.h"
#include "ride/Numeric.h"
#include "ride/RouteAccess.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pm {

namespace {
// Tolerance in seconds for rounding errors in summed times: it ends the loop in advance(), snaps
// elapsed to whole seconds and settles when a block is over.
constexpr double tiny = 1e-8;
constexpr double inf = std::numeric_limits<double>::infinity();
} // namespace

Ride Ride::make(const Rider &rider, const RideWorld &world, double offset, RideInput source, Mode mode,
                const Workout &workout, std::optional<std::uint64_t> seed)
{
    Ride ride;
    ride.rider = rider;
    ride.world = world;
    ride.physics = SpeedModel::make(rider, source);
    ride.source = source;
    ride.mode = mode;
    // A negative or non-finite offset counts as 0. On a lap world the offset wraps, so 2500 m on a
    // 2000 m lap starts at 500 m.
    double start = std::isfinite(offset) && offset >= 0 ? offset : 0.0;
    // A start at or past a route's end would be complete before it began: it starts at 0.
    if (world.isRoute())
        start = start >= world.lapLength() ? 0.0 : start;
    else
        start = std::fmod(start, world.lapLength());
    ride.routeOffset = start;
    ride.title = mode == Mode::workout ? workout.name : rawValue(mode);
    ride.blocks = modeBlocks(mode, workout);
    ride.customWorkout = mode == Mode::workout && !Workout::isBuiltIn(workout.id);
    // The shift clears the top bit, so a generated seed stays below 2^63. A given seed is used as
    // it is.
    const std::uint64_t r = seed ? *seed : (QRandomGenerator::global()->generate64() >> 1);
    ride.traffic = TrafficFlow::seeded(r);
    return ride;
}

double Ride::maxStep() const
{
    return world.isRoute() ? maxStepRoute : maxStepWorld;
}

// On a lap world this keeps growing from lap to lap, which lets advance() detect crossed lines by
// comparing positions. coursePosition() is the wrapped counterpart.
double Ride::stepPosition() const
{
    const double p = distance + routeOffset;
    return world.isRoute() ? std::min(p, world.lapLength()) : p;
}

double Ride::coursePosition() const
{
    const double p = distance + routeOffset;
    if (world.isRoute()) {
        const double length = world.lapLength();
        // The test has the same form as the one in isComplete(), so a finished route reports
        // exactly its length, whatever rounding the sum p carries.
        return distance >= length - routeOffset ? length : p;
    }
    const double L = world.lapLength();
    double a = std::fmod(p, L);
    if (a < 0)
        a += L;
    return a;
}

std::int64_t Ride::lapCount() const
{
    if (world.isRoute())
        return 0;
    // Counts lap lines crossed, not full laps ridden: from an offset of 1500 m, 600 m of riding on
    // a 2000 m lap gives 1.
    return numeric::truncated((routeOffset + distance) / world.lapLength());
}

bool Ride::isComplete() const
{
    // On a route only the distance ends the ride, even when the blocks have run out. On a lap
    // world the blocks end it, so a free ride, which has none, does not complete.
    if (world.isRoute())
        return distance >= world.lapLength() - routeOffset;
    return !blocks.isEmpty() && index >= blocks.size();
}

std::int64_t Ride::averageWatts() const
{
    if (!(elapsed > 0))
        return 0;
    return numeric::rounded(joules / elapsed);
}

std::optional<std::int64_t> Ride::currentTargetWatts() const
{
    if (index < 0 || index >= blocks.size())
        return std::nullopt;
    const Interval &block = blocks[index];
    // A block of 0 percent has no target. The rider then works by gear, as in a free ride or after
    // the last block.
    if (block.percent < 1)
        return std::nullopt;
    return block.targetWatts(rider.ftp, bias);
}

void Ride::shift(std::int64_t steps)
{
    // With a target in force the shift changes the workout's bias and not the gear: from 20, three
    // steps up reach 35 and are held at 30. A test with a target ignores shifting, so its load
    // stays fixed.
    if (currentTargetWatts()) {
        if (mode == Mode::workout)
            bias = std::clamp<std::int64_t>(bias + 5 * steps, -30, 30);
        return;
    }
    gear = std::clamp<std::int64_t>(gear + steps, 1, 24);
}

void Ride::skipBlock()
{
    if (mode != Mode::workout || isComplete())
        return;
    // Remembered so that summary() does not report the workout as completed, even though the index
    // gets past the last block.
    skipped = true;
    index += 1;
    blockElapsed = 0;
}

bool Ride::inTestEffort() const
{
    switch (mode) {
    case Mode::twenty:
        // The block without a target is the measured effort of this test.
        return index >= 0 && index < blocks.size() && blocks[index].percent == 0;
    case Mode::ramp:
        // Block 0 of the ramp plan is the warm-up, so sampling starts at index 1.
        return index >= 1 && !isComplete();
    case Mode::free:
    case Mode::workout:
        return false;
    }
    return false;
}

std::optional<std::int64_t> Ride::testFTP() const
{
    // Simulated power gives no test result.
    if (source != RideInput::bluetooth || invalidTest)
        return std::nullopt;
    if (mode == Mode::ramp) {
        // bestMinute is a sum of 60 one-second samples and exists only once the window is full. A
        // best minute of 300 W sums to 18000 and gives 300 * 0.75 = 225.
        if (window.size() != 60)
            return std::nullopt;
        return numeric::rounded(static_cast<double>(bestMinute) / 60.0 * 0.75);
    }
    if (mode == Mode::twenty) {
        // Only a full effort counts. An average of 200 W over the 1200 samples gives 190.
        if (twentySamples != 1200)
            return std::nullopt;
        return numeric::rounded(static_cast<double>(twentyTotal) / 1200.0 * 0.95);
    }
    return std::nullopt;
}

double Ride::demoInput(double h)
{
    const double t = elapsed;
    const double waves = 6 * std::sin(0.87 * t) + 8 * std::sin(0.13 * t);
    const auto F = rider.ftp;
    double p = 0;
    if (const auto target = currentTargetWatts()) {
        // Under a target the waves shrink to about a third, so the simulated power stays near it.
        p = 0.35 * waves + static_cast<double>(*target);
    } else {
        const double g = world.grade(stepPosition()).grade;
        // Gear 12 is neutral and each gear adds 10 W: with an FTP of 200, gear 14 on the flat
        // gives 168 + 20 = 188 W before waves and effort.
        p = waves + 0.84 * static_cast<double>(F) + 10.0 * static_cast<double>(gear - 12)
            + static_cast<double>(effort) + 2 * g;
    }
    watts = numeric::rounded(p, 0, 0, demoPowerLimit);
    rpm = watts < 1 ? 0 : numeric::truncated(88 + 3 * std::sin(t / 6));
    // Without an FTP to divide by, the heart heads for its ceiling.
    const double target = F > 0 ? std::min(static_cast<double>(watts) / static_cast<double>(F) * 77 + 78, 199.0) : 199.0;
    // The heart closes the gap at 17 percent per second: 50 beats short, a full second adds 8.5.
    // simulatedHeart keeps the fraction that the shown value drops, so short steps still add up.
    simulatedHeart += h * (target - simulatedHeart) * 0.17;
    heart = numeric::truncated(simulatedHeart);
    return p;
}

// The same reading holds for the whole of dt. A non-finite dt is ignored, since an infinite one
// would not run down.
void Ride::advance(const RideReading &reading, bool drafting, bool trafficOn, double dt, double bandPace)
{
    if (!std::isfinite(dt))
        return;
    const bool route = world.isRoute();
    const double L = world.lapLength();
    while (dt > tiny) {
        // 1. A complete ride does not move.
        if (isComplete())
            return;
        // 2–3. The sub-step never crosses a whole second, a block end or the route end.
        const double blockLeft =
            index >= 0 && index < blocks.size() ? static_cast<double>(blocks[index].seconds) - blockElapsed : inf;
        // At 12.7 s with dt = 0.5 the first step is at most 0.3 s, ending on second 13, and the
        // rest follows in later rounds. A block with no time left gives h = 0; the block-end check
        // below then moves to the next block.
        double h = std::max(0.0, std::min({std::floor(elapsed) + 1 - elapsed, maxStep(), dt, blockLeft}));
        // 4. Input before the move.
        if (source == RideInput::bluetooth) {
            // Missing power counts as 0 W, while missing cadence and heart rate stay absent.
            watts = reading.watts ? std::clamp<std::int64_t>(*reading.watts, 0, bluetoothPowerLimit) : 0;
            rpm = reading.cadence;
            heart = reading.heart;
        } else {
            demoInput(h);
        }
        // 5. Before moving.
        const double t0 = stepPosition();
        // Taken before the move, like t0, because the crossing tests below compare the state
        // before and after it.
        const std::int64_t n = lapCount();
        // A ride that starts partway round has no full first lap, so its first crossing sets no
        // lap time.
        const bool firstPartialLap = !route && routeOffset > 0 && n == 0;
        // 6. Move.
        const double c = integrate(h, drafting, bandPace);
        // 7. Distance, sprint and lap line.
        if (route) {
            const double length = L;
            // The distance is set to the exact end instead of summed, so the comparison in
            // isComplete() holds without a tolerance.
            if (c >= length - routeOffset - distance)
                distance = length - routeOffset;
            else
                distance += c;
        } else {
            distance += c;
            const double t1 = distance + routeOffset;
            if (t0 < t1 && h > 0) {
                // Start of the lap that holds t0; the sprint lines are placed from there.
                const double b = L * std::floor(t0 / L);
                // The crossing time is interpolated: with the line halfway between t0 and t1 and h
                // = 0.1, the sprint starts at elapsed + 0.05. elapsed still holds the start of the
                // sub-step here.
                if (t0 < b + sprintStart && b + sprintStart <= t1)
                    sprint.startedAt = elapsed + h * (b + sprintStart - t0) / (t1 - t0);
                // A finish counts only after a start, so a ride that begins inside the segment
                // records no attempt there.
                if (t0 < b + sprintFinish && b + sprintFinish <= t1 && sprint.startedAt) {
                    const double f = elapsed + h * (b + sprintFinish - t0) / (t1 - t0);
                    sprint.finishedAt = f;
                    sprint.last = f - *sprint.startedAt;
                    sprint.best = std::min(*sprint.last, sprint.best.value_or(inf));
                    sprint.attempts += 1;
                    sprint.startedAt.reset();
                }
            }
            const double line = L * static_cast<double>(n + 1);
            if (t1 >= line && c > 0) {
                const double x = elapsed + (line - t0) * h / c;
                // The first partial lap still sets lapStart, so the next lap is timed from the
                // line.
                if (!firstPartialLap)
                    previousLap = x - lapStart;
                lapStart = x;
            }
        }
        // 8. Traffic.
        if (trafficOn && rider.trafficEnabled.value_or(false))
            traffic.advance(source == RideInput::demo, speed > 0.5 && watts > 0, h);
        // 9. Climb.
        const double p1 = stepPosition();
        // Only gains count; a descent adds nothing and takes nothing away.
        ascent += std::max(world.elevation(p1) - world.elevation(t0), 0.0);
        // 10. Energy and time.
        joules += h * static_cast<double>(watts);
        peak = std::max(peak, watts);
        // h is the time really used, which integrate() may have shortened at a route's end.
        elapsed += h;
        blockElapsed += h;
        // 11. Whole second.
        const double whole = std::round(elapsed);
        if (std::abs(elapsed - whole) <= tiny) {
            // Snapping removes the error of summed steps, such as 12.9999999999 for 13, before it
            // can build up.
            elapsed = whole;
            // Prevents a second point for the same second when a zero-length step leaves elapsed
            // unchanged.
            if (static_cast<double>(points.size()) < whole)
                recordSecond();
        }
        // 12. Block end, after the sample.
        if (index >= 0 && index < blocks.size()
            && blockElapsed + tiny >= static_cast<double>(blocks[index].seconds)) {
            // The sample on the boundary was taken with the old index, so it belongs to the block
            // that ends. This is how a 1200 s effort yields 1200 samples.
            blockElapsed = 0;
            index += 1;
        }
        // 13.
        dt -= h;
    }
}

void Ride::recordSecond()
{
    RidePoint p;
    p.second = numeric::rounded(elapsed);
    p.watts = watts;
    p.cadence = rpm;
    p.heart = heart;
    p.distance = distance;
    p.speed = speed;
    p.grade = world.grade(stepPosition()).grade;
    // A point carries either the target watts or the gear, whichever governed that second.
    p.erg = currentTargetWatts();
    if (!p.erg)
        p.gear = gear;
    points.append(p);
    if (!inTestEffort())
        return;
    if (mode == Mode::twenty) {
        twentySamples += 1;
        twentyTotal += watts;
    } else if (mode == Mode::ramp) {
        window.append(watts);
        windowSum += watts;
        // The 61st sample pushes out the oldest, so windowSum covers the last 60 and needs no
        // fresh summing.
        if (window.size() > 60)
            windowSum -= window.takeFirst();
        if (window.size() == 60)
            bestMinute = std::max(bestMinute, windowSum);
    }
}

SpeedModel::Forces Ride::forces(double position, bool drafting) const
{
    const RideWorld::Grade g = world.grade(position);
    // Weather acts on routes only; lap worlds pass a null pointer and a heading of 0.
    const RideWeather *w = world.isRoute() && weather ? &*weather : nullptr;
    double heading = 0;
    if (w) {
        const Vec3f t = world.pose(static_cast<float>(position)).tangent;
        // The heading is 0 toward negative z and grows toward positive x, so a tangent along x
        // gives a quarter turn.
        heading = std::atan2(static_cast<double>(t.x), -static_cast<double>(t.z));
    }
    return physics.forces(drafting, g.grade, SpeedModel::air(w, g.elevation, heading));
}

// Works out one sub-step and returns the metres covered; the caller adds them to distance. h is in
// and out, shortened when the route ends within the step. While a band or draft helps, an unaided
// solo speed is carried along next to the real one.
double Ride::integrate(double &h, bool drafting, double bandPace)
{
    const bool route = world.isRoute();
    const double p0 = stepPosition();
    const double v = speed;
    // 1. Sprint zone.
    bool sprintZone = false;
    if (!route) {
        const double c = coursePosition();
        sprintZone = c >= sprintZoneStart && c <= sprintZoneEnd;
    }
    // 2. Help allowed.
    const bool test = isTest(mode);
    // Help needs pedalling with both power and cadence, and is barred in tests and in the sprint
    // zone, so those results stay the rider's own. A band takes precedence over a draft.
    const bool allowed = !sprintZone && !test && watts >= 1 && rpm && *rpm >= 1;
    const bool band = allowed && std::isfinite(bandPace) && bandPace > 0;
    const bool draft = allowed && !band && drafting;
    // 3. Solo start speed.
    double vs = soloSpeed.value_or(v);
    // When a draft simply ends, the rider keeps the speed gained. After a band, or on entering the
    // sprint zone, the step starts from the stored solo speed instead.
    if (assistance == Assistance::draft && !band && !draft && !sprintZone && !test)
        vs = v;
    // 4. Corner limits on a route.
    double remaining = inf;
    if (route) {
        remaining = world.lapLength() - routeOffset - distance;
        double wet = 0;
        if (weather && weather->precipitation > 0) {
            const int code = weather->code;
            const bool snow = (code >= 71 && code <= 77) || (code >= 85 && code <= 86);
            wet = snow ? snowWetness : rainWetness;
        }
        bends.update(*world.track(), physics.surface, p0, wet);
    }
    const double power = physics.efficiency * static_cast<double>(watts);

    struct Result
    {
        double v1 = 0, d1 = 0, b1 = 0; // solo
        double v2 = 0, d2 = 0, b2 = 0; // helped (or solo)
    };
    // Caps a step's end speed for bends and rewrites its distance and braking power to match. a is
    // the speed at the start of the step and k its length.
    const auto cornerLimit = [&](double a, double &v1, double &d1, double &b1, double k, double inertia) {
        if (!(bends.lateral > 0) || !(k > 0))
            return;
        // Limits are held as squared speeds, since braking over a distance changes the square
        // evenly. Before the bend's centre the distance term is negative and raises the allowance;
        // beyond it the drop stops growing after 4 m.
        const double allowedSquare =
            std::min(bends.local, bends.upcoming - brakingDistanceFactor * bends.lateral * std::min(p0 + d1 - bends.center, 4.0));
        if (allowedSquare < v1 * v1) {
            // Braking is limited per step, so the speed may stay above the allowance for a while.
            const double c = std::max(std::sqrt(std::max(allowedSquare, 0.0)), v1 - brakingLimit * bends.lateral * k);
            const double m = (a + c) / 2;
            // Must come before v1 is replaced. With inertia 80, slowing from 10 to 9.8 in 0.1 s at
            // a mean speed of 9.9 takes 80 * 0.2 * 9.9 / 0.1 = 1584 W.
            b1 = inertia * (v1 - c) * m / k;
            d1 = k * m;
            v1 = c;
        }
    };
    // Changes no member, so the search for the route's end can try several step lengths.
    const auto compute = [&](double k) {
        Result r;
        // 5. Midpoint.
        const double u = band || draft ? v : vs;
        // Forces are taken at the expected middle of the step, which follows a changing grade
        // better than its start would.
        const double mid = p0 + u * k / 2;
        // 6–7. Solo step with its corner limit.
        const SpeedModel::Forces solo = forces(mid, false);
        const SpeedModel::Step s = SpeedModel::step(vs, power, k, solo);
        r.v1 = s.speed;
        r.d1 = s.distance;
        r.b1 = s.braking;
        cornerLimit(vs, r.v1, r.d1, r.b1, k, solo.inertia);
        // 8. The helped step.
        if (band) {
            const double target = std::min(bandPace, bandPaceCap);
            // The band steers speed toward the pace in proportion to the difference, within an
            // acceleration limit. Grade and air play no part here.
            const double acceleration = std::clamp(bandGain * (target - v), -bandAccelerationLimit, bandAccelerationLimit);
            r.v2 = std::max(v + acceleration * k, 0.0);
            r.d2 = k * (v + r.v2) / 2;
            r.b2 = 0;
        } else if (draft) {
            const SpeedModel::Forces helped = forces(mid, true);
            const SpeedModel::Step s2 = SpeedModel::step(v, power, k, helped);
            r.v2 = s2.speed;
            r.d2 = s2.distance;
            r.b2 = s2.braking;
            cornerLimit(v, r.v2, r.d2, r.b2, k, helped.inertia);
        } else {
            r.v2 = r.v1;
            r.d2 = r.d1;
            r.b2 = r.b1;
        }
        return r;
    };

    Result r = compute(h);
    double covered = r.d2;
    // 9. Route end: shorten the sub-step so that it ends exactly there.
    if (route && r.d2 >= remaining) {
        // Halves the bracket each round. hi keeps to a length that reaches the end, so the
        // shortened step does not fall short.
        double lo = 0;
        double hi = h;
        for (int round = 0; round < routeEndRounds; ++round) {
            const double k = (lo + hi) / 2;
            if (compute(k).d2 < remaining)
                lo = k;
            else
                hi = k;
        }
        h = hi;
        r = compute(h);
        // The exact remainder replaces the computed distance, which may overshoot slightly.
        covered = remaining;
    }
    // 10. Results.
    speed = r.v2;
    brakeWatts = r.b2;
    if (band || draft) {
        assistance = band ? Assistance::band : Assistance::draft;
        // Stays set once help was used, and summary() reports it for the whole ride.
        assisted = true;
        soloSpeed = r.v1;
    } else {
        assistance = Assistance::none;
        // Without help the real speed is the solo speed, so no separate one is kept.
        soloSpeed.reset();
    }
    return covered;
}

RideSummary Ride::summary(std::optional<double> date) const
{
    RideSummary s;
    s.id = QUuid::createUuid();
    s.date = date ? *date : referencedate::now();
    s.riderID = rider.id;
    s.title = title;
    // Part of a second at the end is dropped: 59.9 s is stored as 59.
    s.duration = numeric::truncated(elapsed);
    s.distance = distance;
    s.ascent = ascent;
    s.peak = peak;
    s.average = averageWatts();
    s.kilojoules = numeric::rounded(joules / 1000);
    s.ftp = testFTP();
    s.input = rawValue(source);
    s.mode = rawValue(mode);
    // Needs the index past the last block with none skipped, so stopping early or skipping ahead
    // does not count.
    s.workoutCompleted = mode == Mode::workout && index >= blocks.size() && !skipped;
    s.customWorkout = customWorkout;
    s.analytics = RideAnalytics::make(points, world.lapLength(), routeOffset);
    // A route is stored by id, name and length, a lap world as the course itself.
    if (world.isRoute()) {
        const RealTrack &track = *world.track();
        s.routeID = routeaccess::id(track);
        s.routeName = routeaccess::name(track);
        s.routeLength = routeaccess::length(track);
    } else {
        s.course = world;
    }
    // A start at 0 leaves the field unset.
    if (routeOffset > 0)
        s.routeOffset = routeOffset;
    s.bestSprint = sprint.best;
    s.assisted = assisted;
    if (traffic.reports >= 1)
        s.trafficReports = traffic.reports;
    return s;
}

} // namespace pm
