#pragma once

#include "career/Progression.h"

#include <QList>
#include <QStringList>

#include <cstdint>

namespace pm {

struct RideSummary;

// What one saved ride earned: XP by source, the level before, badges and missions completed,
// kit items unlocked and personal records.
struct RideRewards {
    std::int64_t rideXP = 0;
    std::int64_t badgeXP = 0;
    std::int64_t missionXP = 0;
    std::int64_t oldLevel = 1;
    QList<Progression::Badge> badges;
    QList<Progression::Badge> missions;
    QStringList unlocks;
    QStringList records;

    friend bool operator==(const RideRewards &, const RideRewards &) = default;

    // `before` and `after` are the progressions built at the ride's date just before and just
    // after it was saved; `history` holds every saved ride, this one included.
    static RideRewards make(const Progression &before, const Progression &after, const RideSummary &ride,
                            const QList<RideSummary> &history);

    // The earned entries of `after` whose id is not among the earned entries of `before`.
    static QList<Progression::Badge> newlyEarned(const QList<Progression::Badge> &before,
                                                 const QList<Progression::Badge> &after);
};

} // namespace pm
