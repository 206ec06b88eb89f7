/*
 * Turns the latest rider readings into smoothed poses around the local rider. Each update filters
 * the list, predicts every remaining rider from their last change, eases the stored position
 * towards that prediction and picks a free lane. The tracks kept between calls hold this state by
 * rider id and are replaced on each update, so calls should come in time order.
 */
#include "online/RiderPack.h"

#include "base/TextRules.h"
#include "ride/RideWorld.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace pm {

bool RiderPack::isDrawable(const OnlineRider &r)
{
    const qsizetype idBytes = r.id.toUtf8().size();
    // Written so that a value that is not a number fails every test.
    return idBytes >= 1 && idBytes <= 128 && r.distance >= 0 && r.distance <= 10000000 && r.speed >= 0
        && r.speed <= 100 && r.watts >= 0 && r.watts <= 5000 && r.rpm >= 0 && r.rpm <= 300
        && r.bike.toUtf8().size() <= 48 && r.color >= 0 && r.color < 0x1000000 && !r.name.isEmpty()
        && textrules::characterCount(r.name) <= 30;
}

std::vector<PackPose> RiderPack::update(const QList<OnlineRider> &riders, const RideWorld &world, double position,
                                        double now)
{
    constexpr double twoPi = 2 * std::numbers::pi;
    double dt = m_lastTime ? now - *m_lastTime : 0;
    if (!(dt >= 0))
        dt = 0; // backwards or not a number
    // A long pause between calls counts as one step of maxStep, which limits how far riders and
    // cranks move at once.
    dt = std::min(dt, maxStep);
    m_lastTime = now;
    // The share of the error to close depends on elapsed time: two half steps leave the same
    // remainder as one full step, and a dt of 0 closes nothing.
    const double w = 1 - std::exp(-smoothingRate * dt);

    std::vector<PackPose> poses;
    if (riders.isEmpty()) {
        m_tracks.clear();
        return poses;
    }
    const bool lapped = !world.isRoute();
    const double lap = lapped ? world.lapLength() : 0;

    QHash<QString, Track> next;
    for (const OnlineRider &r : riders) {
        if (!isDrawable(r))
            continue;
        double gap = r.distance - position;
        // Takes the shorter way round. On a 400 m lap, 1010 against 390 differs by 620, which
        // becomes -180: the rider is 180 m behind. A lap of 0 gives NaN, which the window test
        // rejects.
        if (lapped)
            gap = std::remainder(gap, lap);
        if (!(gap >= windowBehind && gap <= windowAhead))
            continue;
        if (next.contains(r.id))
            continue;
        const ClubBike model = ClubBike::fromKey(r.bike).value_or(ClubBike::terraRace);

        Track t;
        double age = 0;
        if (const auto known = m_tracks.constFind(r.id); known != m_tracks.constEnd()) {
            t = *known;
            // Age runs from the last change in distance, not from the last call, so repeated
            // readings keep extrapolating.
            if (r.distance != t.reading) {
                t.stamp = now;
                t.reading = r.distance;
            }
            age = now - t.stamp;
        } else {
            const auto k = poses.size();
            t.stamp = now;
            t.reading = r.distance;
            t.position = r.distance;
            // New riders are spread by the number of poses already placed, so a group appearing
            // together does not share one lane or pedal in step.
            t.phase = crankSpacing * double(k);
            t.lane = lanes[k % 5];
        }
        // Past the limit the target stands still, and the pose only eases towards it.
        bool moving = age < maxExtrapolation;
        if (!moving)
            age = maxExtrapolation;

        const double target = r.distance + r.speed * age;
        const double advanced = moving ? t.position + dt * r.speed : t.position;
        // Moves by speed first, then closes part of the remaining error: 100 advanced, 104 target
        // and a share of 0.25 give 101. Large errors jump straight to the target.
        const double p = std::abs(target - t.position) > snapDistance ? target : advanced + w * (target - advanced);
        // Revolutions per minute times pi/30 is radians per second, so 60 rpm is one full turn
        // each second.
        const double phase = std::fmod(t.phase + dt * double(r.rpm) * std::numbers::pi / 30, twoPi);
        // Shifts the wrapped gap by the smoothing offset: a gap of 12 with 500 reported and 498
        // smoothed gives 10.
        const float g = float(gap + p - r.distance);

        // Lanes of the poses already placed close by.
        bool taken[5] = {};
        for (const PackPose &placed : poses)
            if (std::abs(placed.gap - g) < clashDistance)
                for (int i = 0; i < 5; ++i)
                    if (placed.lane == lanes[i])
                        taken[i] = true;
        float lane = t.lane;
        const auto laneIndex = std::find(std::begin(lanes), std::end(lanes), lane) - std::begin(lanes);
        if (laneIndex < 5 && taken[laneIndex]) {
            const auto free = std::find(std::begin(taken), std::end(taken), false) - std::begin(taken);
            // With all five lanes taken the rider is skipped and their track is lost, so they
            // later start as new.
            if (free == 5)
                continue;
            lane = lanes[free];
        }

        t.position = p;
        t.phase = phase;
        t.lane = lane;
        next.insert(r.id, t);

        const double radius = model.frameGeometry().wheelRadius;
        PackPose pose;
        pose.id = r.id;
        pose.name = r.name;
        pose.model = model;
        pose.color = r.green ? greenColor : std::uint32_t(r.color);
        pose.kit = r.sharedKit;
        pose.green = r.green;
        pose.gap = g;
        pose.lane = lane;
        pose.phase = float(phase);
        // Reduced as a double first, since a float would lose the fraction of a turn at large
        // distances.
        pose.roll = float(std::fmod(p / radius, twoPi));
        // 90 rpm gives 1, and the cap is reached at 144 rpm.
        pose.activity = float(std::min(double(r.rpm) / 90, 1.6));
        pose.effort = float(double(r.watts) / 245);
        pose.speed = float(r.speed);
        poses.push_back(std::move(pose));
        if (int(poses.size()) == maxPoses)
            break;
    }
    // Riders not placed this time are forgotten, including those after the maxPoses break.
    m_tracks = std::move(next);
    return poses;
}

} // namespace pm
