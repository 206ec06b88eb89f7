/*
 * Works out what one saved ride changed by comparing the progression before it with the one after.
 * XP, badges, missions and unlocks come from the two progressions alone. Records also need the
 * ride itself: some are measured against totals in the earlier progression, others against
 * qualifying rides picked from the history. The record checks run in a fixed order with early
 * returns between them, so their position decides which rides can reach them.
 */
#include "career/RideRewards.h"

#include "kit/RiderKit.h"
#include "ride/FixedText.h"
#include "ride/Numeric.h"
#include "ride/RideSummary.h"
#include "ride/Saturating.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pm {

namespace {

// Two blanks, a middle dot and two blanks.
const QString kSeparator = QStringLiteral("  \u00B7  ");

} // namespace

// Collects the earned ids of the first list in a set, then keeps the order of the second list for
// the result. An id missing from the first list counts as not earned before.
QList<Progression::Badge> RideRewards::newlyEarned(const QList<Progression::Badge> &before,
                                                   const QList<Progression::Badge> &after)
{
    QSet<QString> had;
    for (const Progression::Badge &b : before)
        if (b.isEarned())
            had.insert(b.id);
    QList<Progression::Badge> out;
    for (const Progression::Badge &b : after)
        if (b.isEarned() && !had.contains(b.id))
            out.append(b);
    return out;
}

RideRewards RideRewards::make(const Progression &before, const Progression &after, const RideSummary &ride,
                              const QList<RideSummary> &history)
{
    RideRewards r;
    r.rideXP = saturating::sub(after.rideXP, before.rideXP);
    r.badgeXP = saturating::sub(after.badgeXP, before.badgeXP);
    r.missionXP = saturating::sub(after.challengeXP, before.challengeXP);
    r.oldLevel = before.level;
    r.badges = newlyEarned(before.badges, after.badges);
    r.missions = newlyEarned(before.challenges, after.challenges);

    // Levels above the last unlock level unlock nothing, so the walk stops there.
    constexpr std::int64_t lastUnlockLevel = 20;
    if (after.level > before.level) {
        const std::int64_t last = std::min(after.level, lastUnlockLevel);
        // Going from level 18 to 23 collects the unlocks of levels 19 and 20. The lower bound of 1
        // skips zero and negative levels.
        for (std::int64_t level = std::max<std::int64_t>(before.level + 1, 1); level <= last; ++level)
            r.unlocks += RiderKit::unlocks(int(level));
    }

    // Comparison sets.
    QList<const RideSummary *> earlier, sameCourse;
    const QString course = ride.courseID();
    for (const RideSummary &other : history) {
        // The history includes the ride being judged, which would otherwise tie with its own
        // values and never beat them.
        if (other.id == ride.id || !other.countsTowardProgress(ride.riderID, ride.date))
            continue;
        // The pointers refer to elements of the caller's list, so they are valid only while that
        // list stays unchanged.
        earlier.append(&other);
        if (other.courseID() == course)
            sameCourse.append(&other);
    }

    // Sprint.
    if (ride.bestSprint) {
        std::optional<double> fastest;
        for (const RideSummary *o : sameCourse)
            if (o->bestSprint)
                fastest = fastest ? std::min(*fastest, *o->bestSprint) : *o->bestSprint;
        const double sprint = *ride.bestSprint;
        // Lower is better. With no earlier sprint on this course a finite time is a record at
        // once, unlike laps and power bests, which need something to beat.
        const bool record = fastest ? sprint < *fastest : std::isfinite(sprint);
        if (record)
            r.records << QStringLiteral("Sprint") + kSeparator + fixedText(sprint, 2) + QStringLiteral(" s");
    }

    // The sprint check stands above this return, so a first ride can still earn that one record.
    if (before.rides < 1)
        return r; // a first ride sets no further records

    if (ride.distance > before.longestDistance)
        r.records << QStringLiteral("Distance") + kSeparator + fixedText(ride.distance / 1000.0, 2) + QStringLiteral(" km");
    // The one metre minimum keeps a tiny climb from being listed as 0 m.
    if (ride.ascent >= 1 && ride.ascent > before.mostAscent)
        r.records << QStringLiteral("Climbing") + kSeparator
                         + QString::number(qint64(numeric::truncated(ride.ascent))) + QStringLiteral(" m");
    if (ride.duration > before.longestSeconds)
        r.records << QStringLiteral("Time") + kSeparator + formatClock(ride.duration);
    if (ride.peak > before.peakWatts)
        r.records << QStringLiteral("Peak") + kSeparator + QString::number(qint64(ride.peak)) + QStringLiteral(" W");

    // Laps and power bests exist only in the analytics, so nothing below applies without them.
    if (!ride.analytics)
        return r;
    const RideAnalytics &mine = *ride.analytics;

    // Lap: only unassisted rides make or hold a lap record.
    if (!ride.assisted.value_or(false) && mine.bestLap) {
        std::optional<double> fastest;
        for (const RideSummary *o : sameCourse) {
            if (o->assisted.value_or(false) || !o->analytics || !o->analytics->bestLap)
                continue;
            const double lap = *o->analytics->bestLap;
            fastest = fastest ? std::min(*fastest, lap) : lap;
        }
        // Comparison uses the unrounded times, so a lap faster by a fraction of a second counts
        // even if both print alike.
        if (fastest && *mine.bestLap < *fastest)
            r.records << QStringLiteral("Lap") + kSeparator + formatClock(numeric::rounded(*mine.bestLap));
    }

    // Power bests against earlier rides on any course.
    using Field = std::optional<std::int64_t> RideAnalytics::*;
    // Pairs each label with a pointer to the member it reads, so one loop serves all four
    // durations.
    const struct {
        const char *label;
        Field field;
    } bests[] = {{"5 sec", &RideAnalytics::best5s},
                 {"1 min", &RideAnalytics::best1min},
                 {"5 min", &RideAnalytics::best5min},
                 {"20 min", &RideAnalytics::best20min}};
    for (const auto &best : bests) {
        const std::optional<std::int64_t> value = mine.*best.field;
        if (!value)
            continue;
        std::optional<std::int64_t> top;
        for (const RideSummary *o : earlier) {
            if (!o->analytics || !((*o->analytics).*best.field))
                continue;
            const std::int64_t v = *((*o->analytics).*best.field);
            top = top ? std::max(*top, v) : v;
        }
        // A tie is no record, nor is a first value: 300 W needs an earlier best of 299 W or less.
        if (top && *value > *top)
            r.records << QString::fromLatin1(best.label) + kSeparator + QString::number(qint64(*value))
                             + QStringLiteral(" W");
    }
    return r;
}

} // namespace pm
