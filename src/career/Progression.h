#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <cstdint>
#include <optional>

namespace pm {

struct Ride;
struct Rider;
struct RideSummary;

// The career state of one rider at one moment, rebuilt from the saved history whenever it is
// needed; nothing of it is stored.
struct Progression {
    // One lifetime badge or one weekly or monthly mission.
    struct Badge {
        QString id;     // stable key ("km.100", "week.time")
        QString name;
        QString icon;   // symbol name
        QString detail;
        QString period; // "Lifetime", "Weekly" or "Monthly"
        std::int64_t xp = 0;
        std::int64_t target = 0;
        double value = 0; // never above target
        QString unit;     // "", "km", "m", "h", "min", "days", "wk" or "rides"

        friend bool operator==(const Badge &, const Badge &) = default;

        // value ≥ target: the one rule for earned badges and completed missions.
        bool isEarned() const { return value >= double(target); }
        // "12.5 / 20 km", "7 / 10", "45 / 90 min".
        QString progressText() const;
    };

    // Riding of one calendar period, or of the whole history.
    struct Volume {
        std::int64_t seconds = 0;
        std::int64_t custom = 0; // finished custom workouts
        double metres = 0;
        double climb = 0;
        QSet<QDate> days; // calendar days with a counted ride

        void add(std::int64_t duration, double distance, double ascent, bool isCustom, QDate day);
    };

    enum class Period { weekOfYear, month };

    std::int64_t level = 1;
    std::int64_t xp = 0;
    std::int64_t levelXP = 0;
    std::int64_t nextXP = 100;
    QString title = titleFor(1);
    QList<Badge> badges;     // the 24 lifetime badges in catalogue order
    QList<Badge> challenges; // this week's 3 missions, then this month's 3
    std::int64_t rideXP = 0;
    std::int64_t badgeXP = 0;
    std::int64_t challengeXP = 0;
    std::int64_t rides = 0;
    std::int64_t seconds = 0;
    std::int64_t streak = 0;
    std::int64_t bestStreak = 0;
    std::int64_t longestSeconds = 0;
    std::int64_t peakWatts = 0;
    std::int64_t bestFTP = 0;
    double distance = 0;
    double ascent = 0;
    double longestDistance = 0;
    double mostAscent = 0;
    std::int64_t weeklySeconds = 0;
    double weeklyDistance = 0;
    double weeklyAscent = 0;

    friend bool operator==(const Progression &, const Progression &) = default;

    // The career of `rider` from `history` as of `now` (seconds since 2001-01-01 UTC, the
    // history's date form), with weeks and months taken in `timeZone` (UTC when that zone is
    // unusable). The ride session passes historycalendar::systemZone(); tests fix a zone.
    static Progression build(const Rider &rider, const QList<RideSummary> &history, double now,
                             const QTimeZone &timeZone);

    // XP of one ride: 1 per full 30 s, per full 500 m and per full 20 m climbed.
    static std::int64_t xpForRide(std::int64_t seconds, double metres, double climb);

    struct LevelInfo {
        std::int64_t level = 1, levelXP = 0, nextXP = 100;
        friend bool operator==(const LevelInfo &, const LevelInfo &) = default;
    };
    static LevelInfo levelFor(std::int64_t xp);
    // Total XP at which a level starts.
    static std::int64_t levelStartXP(std::int64_t level);
    static QString titleFor(std::int64_t level);

    // The catalogue: all entries in their fixed order, value = measured amount clamped to target.
    static QList<Badge> weeklyMissions(std::int64_t goal, const Volume &week);
    static QList<Badge> monthlyMissions(std::int64_t seconds, std::int64_t custom, double climb);
    static QList<Badge> lifetimeBadges(std::int64_t rides, std::int64_t workouts, std::int64_t tests,
                                       std::int64_t variety, std::int64_t bestStreak, const Volume &totals);

    // The earned lifetime badges in catalogue order.
    QList<Badge> earnedBadges() const;
    // The earned badge the rider pinned, else the last earned one, else absent.
    std::optional<Badge> featuredBadge(const Rider &rider) const;

    // The rider's tracked mission with the running Bluetooth ride's amount added (capped at the
    // target); absent when the rider tracks none of the six current missions.
    std::optional<Badge> liveTrackedMission(const Rider &rider, const Ride *ride) const;

    // The rider's weekly goal in minutes: weeklyMinutes clamped to 1…10080, or 90.
    static std::int64_t weeklyGoal(const Rider &rider);
    // Start day of the ISO week (Monday) or calendar month that holds `day`.
    static QDate periodStart(Period period, QDate day);
    // Newest first; equal dates: longer first; then the smaller id text.
    static bool historyOrder(const RideSummary &a, const RideSummary &b);
};

} // namespace pm
