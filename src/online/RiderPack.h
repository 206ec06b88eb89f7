#pragma once

#include "online/OnlineEvent.h"
#include "kit/PackPose.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace pm {

class RideWorld;

// Places the room's riders around the user once per frame: which riders are drawn (record
// checks, a window of −8 … +120 m, one pose per id, at most 12), where (gap and one of five
// lanes, clashes resolved) and how they move between reports (bounded extrapolation,
// exponential smoothing, a snap beyond 5 m).
class RiderPack
{
public:
    static constexpr float lanes[5] = {0.42f, -0.65f, 2.52f, -1.70f, -2.68f};
    static constexpr double maxStep = 0.15;        // s
    static constexpr double smoothingRate = 9;     // per second
    static constexpr double maxExtrapolation = 0.33; // s
    static constexpr double snapDistance = 5;      // m
    static constexpr double windowBehind = -8;     // m
    static constexpr double windowAhead = 120;     // m
    static constexpr float clashDistance = 1.94f;  // m
    static constexpr double crankSpacing = 1.76;   // rad per pose already placed
    static constexpr int maxPoses = 12;
    static constexpr std::uint32_t greenColor = 0x11DF63;

    // The poses to draw, in placement order. `position` is the user's course distance (m),
    // `now` seconds of a monotonic clock.
    std::vector<PackPose> update(const QList<OnlineRider> &riders, const RideWorld &world, double position,
                                 double now);

    // Whether a rider record passes the pack's checks (a value that is not a number fails).
    static bool isDrawable(const OnlineRider &rider);

    struct Track
    {
        double stamp = 0;    // clock value at which the reported distance last changed
        double reading = 0;  // last reported distance
        double position = 0; // smoothed course distance at which the rider is drawn
        double phase = 0;    // crank angle
        float lane = 0;
    };
    const QHash<QString, Track> &tracks() const { return m_tracks; }
    std::optional<double> lastTime() const { return m_lastTime; }

private:
    QHash<QString, Track> m_tracks;
    std::optional<double> m_lastTime;
};

} // namespace pm
