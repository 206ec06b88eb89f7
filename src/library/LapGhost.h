#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pm {

struct RidePoint;
class RideWorld;

// Where the lap ghost is at a moment of the lap.
struct LapGhostPose {
    double distance = 0;  // m along the course, counting the rider's completed laps
    double speed = 0;     // m/s between the two marks around it
    double cadence = 0;   // rpm, interpolated
    double phase = 0;     // crank angle, 0 ≤ phase < 2π
    friend bool operator==(const LapGhostPose &, const LapGhostPose &) = default;
};

// The rider's fastest complete lap of a built-in world, as a mark every 40 m.
class LapGhost
{
public:
    struct Mark {
        double t = 0;      // s since the lap began
        double d = 0;      // m since the lap began
        int rpm = 0;       // 0 … 300
        double phase = 0;  // rad from the lap start; rebuilt on acceptance, never stored
        friend bool operator==(const Mark &, const Mark &) = default;
    };

    const std::vector<Mark> &marks() const { return m_marks; }
    double lapTime() const { return m_marks.back().t; }
    double lapLength() const { return m_marks.back().d; }

    // Accepts a mark list that keeps the invariants and rebuilds its phases; nothing otherwise.
    static std::optional<LapGhost> validated(std::vector<Mark> marks);

    // The fastest complete lap of a ride on a built-in world; nothing on a route, without a
    // complete lap, or when the marks fail acceptance.
    static std::optional<LapGhost> fromRide(const QList<RidePoint> &samples, const RideWorld &world,
                                            double startOffset);

    // The ghost after `laps` completed laps and `lapTime` seconds into the current one.
    std::optional<LapGhostPose> pose(std::int64_t laps, double lapTime) const;

    // The rider's time into the lap minus the ghost's time at the rider's lap position:
    // positive when the rider is behind.
    double timeGap(double position, double lapTime) const;

    QJsonArray toJson() const;
    // Requires "t", "d" and an integral "rpm" in every mark, then acceptance. On failure `error`
    // holds the reason ("Invalid lap checkpoints" for a list that breaks an invariant).
    static std::optional<LapGhost> fromJson(const QJsonValue &value, QString *error = nullptr);

    friend bool operator==(const LapGhost &a, const LapGhost &b) { return a.m_marks == b.m_marks; }

    // The lap lengths of the eight built-in worlds.
    static bool isBuiltInLapLength(double d);

    static inline const QString invalidText = QStringLiteral("Invalid lap checkpoints");

private:
    std::vector<Mark> m_marks;
};

} // namespace pm
