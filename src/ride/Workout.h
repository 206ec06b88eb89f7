#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace pm {

// One block of a workout. `percent` is percent of FTP, or watts when `absolute`; below 1 the
// block has no target.
struct Interval
{
    QUuid id;
    QString name;
    std::int64_t seconds = 0;
    std::int64_t percent = 0;
    bool absolute = false;

    bool operator==(const Interval &) const = default;

    bool isValid() const;
    // The block's target for a rider FTP and an ERG bias in percent, clamped to 30 … 800 W.
    // Ask only for blocks with percent ≥ 1.
    std::int64_t targetWatts(std::int64_t ftp, std::int64_t bias) const;

    static Interval make(const QString &name, std::int64_t seconds, std::int64_t percent,
                         bool absolute = false);

    QJsonObject toJson() const;
    static std::optional<Interval> fromJson(const QJsonValue &value);
};

// A structured workout.
struct Workout
{
    QUuid id;
    QString name;
    QList<Interval> blocks;

    bool operator==(const Workout &) const = default;

    bool isValid() const;
    // Sum of the blocks' seconds, each first clamped to 0 … 10800.
    std::int64_t totalSeconds() const;

    QJsonObject toJson() const;
    static std::optional<Workout> fromJson(const QJsonValue &value);

    // The three built-in workouts in order; their ids are made once per process.
    static const QList<Workout> &builtIn();
    static const Workout &sweetSpot();
    static const Workout &steadyEndurance();
    static const Workout &quickSpins();
    // True when the id is one of the built-in workouts' ids.
    static bool isBuiltIn(const QUuid &id);
};

// The limits the editors name to the user.
namespace workouttext {
inline const QString nameRule = QStringLiteral("Use a workout name of 1–40 characters.");
inline const QString blockRule =
    QStringLiteral(". Use a name up to 28 characters, 5–10,800 s and 20–250% FTP or 30–800 W.");
} // namespace workouttext

} // namespace pm
