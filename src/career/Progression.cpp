/*
 * Computes a rider's whole career state from the ride history in one pass. build filters and sorts
 * the rides, drops repeated ids, and adds each ride to the lifetime, week and month volumes.
 * Streaks come from the week table, missions and badges from the volumes, and both give XP on top
 * of the rides' own. The XP total then sets level and title, so those steps have to come last.
 * Counters and XP sums saturate instead of wrapping. The query methods read the finished badges
 * and challenges and change nothing.
 */
#include "career/Progression.h"

#include "career/CareerTexts.h"
#include "library/LibraryTexts.h"
#include "ride/FixedText.h"
#include "ride/HistoryCalendar.h"
#include "ride/Mode.h"
#include "ride/Numeric.h"
#include "ride/Ride.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"
#include "ride/Saturating.h"
#include "ride/Workout.h"

#include <QDateTime>
#include <QMap>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pm {

namespace {

// ⌊max(x, 0) / step⌋, 0 for NaN and for results no 64-bit integer holds.
std::int64_t fullSteps(double x, double step)
{
    // Written as a negated comparison because NaN fails every comparison and so leaves here as
    // well.
    if (!(x > 0))
        return 0;
    const double q = std::floor(x / step);
    // The bound is 2^63. Converting a double at or above it to a 64-bit integer is undefined, so
    // such a value and infinity give 0, not the largest integer.
    if (!(q < 9223372036854775808.0))
        return 0;
    return std::int64_t(q);
}

QString wholeNumber(double v)
{
    return QString::number(qint64(numeric::truncated(v, 0)));
}

} // namespace

// Badge ------------------------------------------------------------------------------------

QString Progression::Badge::progressText() const
{
    double shown;
    // Rounding down keeps the text from showing a target as reached too early: 19.97 of 20 km
    // reads 19.9, where ordinary rounding would give 20.0.
    if (unit == QLatin1StringView("km") || unit == QLatin1StringView("h"))
        shown = std::floor(value * 10.0) / 10.0;
    else
        shown = std::floor(value);
    QString text;
    // The decimal appears only when it isn't zero, so 12.04 km is cut to 12.0 and printed as 12.
    if (std::isfinite(shown) && shown != std::floor(shown))
        text = fixedText(shown, 1);
    else
        text = wholeNumber(shown);
    text += career::countSeparator + QString::number(qint64(target));
    if (!unit.isEmpty())
        text += QLatin1Char(' ') + unit;
    return text;
}

void Progression::Volume::add(std::int64_t duration, double ridden, double climbed, bool isCustom, QDate day)
{
    seconds = saturating::add(seconds, duration);
    metres += ridden;
    climb += climbed;
    if (isCustom)
        custom = saturating::add(custom, 1);
    // The set counts two rides on one day once. A ride without a valid day still adds its amounts
    // above.
    if (day.isValid())
        days.insert(day);
}

// Level curve ------------------------------------------------------------------------------

std::int64_t Progression::xpForRide(std::int64_t seconds, double metres, double climb)
{
    // Each part is rounded down by itself and leftovers are lost: 3600 s, 25 km and 210 m climbed
    // give 120 + 50 + 10 = 180 XP.
    const std::int64_t time = seconds < 0 ? 0 : seconds / 30;
    return saturating::add(saturating::add(time, fullSteps(metres, 500.0)), fullSteps(climb, 20.0));
}

std::int64_t Progression::levelStartXP(std::int64_t level)
{
    if (level <= 1)
        return 0;
    // n is the number of levels completed. The first costs 100 XP and each later one 25 more, so
    // level 4 (n = 3) starts at 300 + 75 = 375. n * (n - 1) is always even, which keeps the
    // halving exact.
    const __int128 n = level - 1;
    const __int128 start = 100 * n + 25 * n * (n - 1) / 2;
    return start > std::numeric_limits<std::int64_t>::max() ? std::numeric_limits<std::int64_t>::max()
                                                            : std::int64_t(start);
}

Progression::LevelInfo Progression::levelFor(std::int64_t xp)
{
    if (xp < 0)
        xp = 0;
    // Level n + 1 starts at 12.5 n² + 87.5 n; solve for n, then settle it exactly.
    const long double x = (long double)xp;
    // This is the positive root of the quadratic. For 225 XP the square root is 137.5, so n = 50 /
    // 25 = 2, which is level 3 with 0 XP into it.
    std::int64_t n = std::int64_t((std::sqrt(87.5L * 87.5L + 50.0L * x) - 87.5L) / 25.0L);
    if (n < 0)
        n = 0;
    // Near the largest 64-bit XP the product before halving no longer fits 64 bits, hence the
    // wider type.
    const auto start = [](std::int64_t k) {
        const __int128 m = k;
        return 100 * m + 25 * m * (m - 1) / 2;
    };
    // The root may be slightly off through rounding. After both loops start(n) <= xp < start(n +
    // 1) holds, so levelXP is never negative and stays below nextXP.
    while (n > 0 && start(n) > xp)
        --n;
    while (start(n + 1) <= xp)
        ++n;
    LevelInfo info;
    info.level = n + 1;
    info.levelXP = std::int64_t(xp - start(n));
    // This is the full width of the current level, start(n + 1) - start(n), not the XP still to
    // go.
    info.nextXP = 100 + 25 * n;
    return info;
}

QString Progression::titleFor(std::int64_t level)
{
    // The thresholds have to run from high to low, since the first match wins: level 25 fails 60,
    // 40 and 30 and stops at 20.
    if (level >= 60)
        return career::coastalLegendTitle;
    if (level >= 40)
        return career::tourVeteranTitle;
    if (level >= 30)
        return career::stageRacerTitle;
    if (level >= 20)
        return career::roadCaptainTitle;
    if (level >= 15)
        return career::hillClimberTitle;
    if (level >= 10)
        return career::rouleurTitle;
    if (level >= 5)
        return career::clubRiderTitle;
    if (level >= 2)
        return career::coastExplorerTitle;
    return library::texts::newRider;
}

// Queries ----------------------------------------------------------------------------------

QList<Progression::Badge> Progression::earnedBadges() const
{
    QList<Badge> out;
    for (const Badge &b : badges)
        if (b.isEarned())
            out.append(b);
    return out;
}

std::optional<Progression::Badge> Progression::featuredBadge(const Rider &rider) const
{
    const QList<Badge> earned = earnedBadges();
    if (rider.featuredBadgeID) {
        // Only earned badges are searched, so a pinned badge that isn't earned falls through to
        // the default below.
        for (const Badge &b : earned)
            if (b.id == *rider.featuredBadgeID)
                return b;
    }
    if (earned.isEmpty())
        return std::nullopt;
    // Last means last in catalogue order, not the most recently earned.
    return earned.last();
}

std::optional<Progression::Badge> Progression::liveTrackedMission(const Rider &rider, const Ride *ride) const
{
    if (!rider.trackedChallengeID)
        return std::nullopt;
    const auto it = std::find_if(challenges.cbegin(), challenges.cend(),
                                 [&](const Badge &b) { return b.id == *rider.trackedChallengeID; });
    if (it == challenges.cend())
        return std::nullopt;
    // Works on a copy, so the stored challenges never include the running ride.
    Badge mission = *it;
    if (!ride || ride->source != RideInput::bluetooth || ride->rider.id != rider.id)
        return mission;
    double live = 0;
    // Each branch converts the ride's figure to the unit its mission counts in: minutes,
    // kilometres, hours or metres. Missions with other ids are returned with their saved value
    // alone.
    if (mission.id == QLatin1StringView("week.time"))
        live = std::floor(ride->elapsed) / 60.0;
    else if (mission.id == QLatin1StringView("week.coast"))
        live = ride->distance / 1000.0;
    else if (mission.id == QLatin1StringView("month.time"))
        live = std::floor(ride->elapsed) / 3600.0;
    else if (mission.id == QLatin1StringView("month.climb"))
        live = ride->ascent;
    else
        return mission;
    // With 85 of 90 min saved and 10 min ridden the value becomes 90, not 95, and the mission
    // counts as earned. A NaN or infinite figure adds nothing.
    if (std::isfinite(live) && live > 0)
        mission.value = std::min(mission.value + live, double(mission.target));
    return mission;
}

std::int64_t Progression::weeklyGoal(const Rider &rider)
{
    if (!rider.weeklyMinutes)
        return 90;
    // The upper limit is the number of minutes in a week, 7 * 1440. A stored zero or negative goal
    // becomes 1.
    return std::clamp<std::int64_t>(*rider.weeklyMinutes, 1, 10080);
}

QDate Progression::periodStart(Period period, QDate day)
{
    if (!day.isValid())
        return day;
    if (period == Period::month)
        return QDate(day.year(), day.month(), 1);
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a Thursday goes back 1 - 4 = -3 days.
    return day.addDays(1 - day.dayOfWeek()); // ISO weeks begin on Monday
}

bool Progression::historyOrder(const RideSummary &a, const RideSummary &b)
{
    if (a.date != b.date)
        return a.date > b.date;
    if (a.duration != b.duration)
        return a.duration > b.duration;
    return a.id.toString(QUuid::WithoutBraces).toUpper() < b.id.toString(QUuid::WithoutBraces).toUpper();
}

// Builder ----------------------------------------------------------------------------------

Progression Progression::build(const Rider &rider, const QList<RideSummary> &history, double now,
                               const QTimeZone &timeZone)
{
    const QTimeZone zone = historycalendar::resolved(timeZone);
    const QDate today = historycalendar::dayOf(now, zone);
    const QDate currentWeek = periodStart(Period::weekOfYear, today);
    const QDate currentMonth = periodStart(Period::month, today);

    // The rides that count, newest first (the sort key's id text made once per ride). Records
    // that tie in that order keep their order in the history, so of two copies of one ride the
    // one stored first counts, as in the statistics.
    struct Kept {
        // Points into the caller's history, which has to stay unchanged while kept is in use.
        const RideSummary *ride;
        QString idText;
    };
    std::vector<Kept> kept;
    kept.reserve(size_t(history.size()));
    for (const RideSummary &r : history) {
        if (r.countsTowardProgress(rider.id, now))
            kept.push_back({&r, r.id.toString(QUuid::WithoutBraces).toUpper()});
    }
    // Uses the same keys as historyOrder with the id text already made; a change to one order has
    // to be made in the other too.
    std::stable_sort(kept.begin(), kept.end(), [](const Kept &a, const Kept &b) {
        if (a.ride->date != b.ride->date)
            return a.ride->date > b.ride->date;
        if (a.ride->duration != b.ride->duration)
            return a.ride->duration > b.ride->duration;
        return a.idText < b.idText;
    });

    const QList<Workout> &builtIn = Workout::builtIn();
    QSet<QUuid> seen;
    seen.reserve(qsizetype(kept.size()));
    std::int64_t workouts = 0, freeRides = 0, tests = 0;
    std::int64_t rideXP = 0;
    Volume totals;
    QMap<QDate, Volume> weeks;
    QMap<QDate, Volume> months;
    Progression p;

    for (const Kept &k : kept) {
        const RideSummary &r = *k.ride;
        // The first record of an id in sorted order wins, so of two records with one id and
        // different dates the newer counts.
        if (seen.contains(r.id))
            continue;
        seen.insert(r.id);

        // A record without a mode is judged by its title, and text that names no mode counts as a
        // workout.
        const Mode mode = modeFromRawValue(r.mode.value_or(r.title)).value_or(Mode::workout);
        bool isCustom = false;
        if (mode == Mode::workout) {
            // Without a completion flag, a workout counts as completed only if the record has no
            // mode either.
            const bool completed = r.workoutCompleted ? *r.workoutCompleted : !r.mode.has_value();
            if (completed) {
                workouts = saturating::add(workouts, 1);
                if (r.customWorkout)
                    isCustom = *r.customWorkout;
                else
                    isCustom = std::none_of(builtIn.cbegin(), builtIn.cend(),
                                            [&](const Workout &w) { return w.name == r.title; });
            }
        }
        if (mode == Mode::free)
            freeRides = saturating::add(freeRides, 1);
        // A test that yielded no FTP of at least 1 doesn't count as a test, though its time and
        // distance still do.
        if (isTest(mode) && r.ftp && *r.ftp >= 1) {
            tests = saturating::add(tests, 1);
            p.bestFTP = std::max(p.bestFTP, *r.ftp);
        }

        // The old record goes first on purpose: std::max returns its first argument when the
        // comparison fails, so a NaN distance can't replace it.
        p.longestSeconds = std::max(p.longestSeconds, r.duration);
        p.peakWatts = std::max(p.peakWatts, r.peak);
        p.longestDistance = std::max(p.longestDistance, r.distance);
        p.mostAscent = std::max(p.mostAscent, r.ascent);

        std::int64_t xp = xpForRide(r.duration, r.distance, r.ascent);
        if (rideInputFromRawValue(r.input) == RideInput::bluetooth) {
            const std::int64_t reports = std::max<std::int64_t>(r.trafficReports.value_or(0), 0);
            // Reports earn 5 XP each, but at most one per full two minutes. Eight reports in 600 s
            // count as min(8, 5) = 5 and give 25 XP.
            const std::int64_t spans = r.duration < 0 ? 0 : r.duration / 120;
            xp = saturating::add(xp, saturating::mul(5, std::min(reports, spans)));
        }
        rideXP = saturating::add(rideXP, xp);

        const QDate day = historycalendar::dayOf(r.date, zone);
        totals.add(r.duration, r.distance, r.ascent, isCustom, day);
        if (day.isValid()) {
            weeks[periodStart(Period::weekOfYear, day)].add(r.duration, r.distance, r.ascent, isCustom, day);
            months[periodStart(Period::month, day)].add(r.duration, r.distance, r.ascent, isCustom, day);
        }
    }

    p.rides = std::int64_t(seen.size());

    // Streaks over consecutive calendar weeks.
    std::int64_t run = 0, best = 0;
    std::optional<QDate> previous;
    // QMap iterates by ascending key and each key is a Monday, so neighbouring weeks lie exactly 7
    // days apart. Weeks starting on the 1st, 8th and 22nd give runs of 1, 2 and 1, and a best of
    // 2.
    for (auto it = weeks.cbegin(); it != weeks.cend(); ++it) {
        const QDate w = it.key();
        run = (previous && *previous == w.addDays(-7)) ? run + 1 : 1;
        best = std::max(best, run);
        previous = w;
    }
    p.bestStreak = best;
    // run now belongs to the latest week ridden. Last week is accepted too, so a streak isn't lost
    // before the first ride of the new week.
    p.streak = previous && (*previous == currentWeek || *previous == currentWeek.addDays(-7)) ? run : 0;

    const std::int64_t goal = weeklyGoal(rider);
    // value gives an empty Volume for a week without rides and, unlike operator[], adds no entry
    // that the XP loops below would visit.
    const Volume thisWeek = weeks.value(currentWeek);
    const Volume thisMonth = months.value(currentMonth);
    p.challenges = weeklyMissions(goal, thisWeek) + monthlyMissions(thisMonth.seconds, thisMonth.custom, thisMonth.climb);

    std::int64_t challengeXP = 0;
    // Past weeks are measured against the present goal, so changing the goal can raise or lower XP
    // already shown.
    for (const Volume &v : weeks)
        for (const Badge &b : weeklyMissions(goal, v))
            if (b.isEarned())
                challengeXP = saturating::add(challengeXP, b.xp);
    for (const Volume &v : months)
        for (const Badge &b : monthlyMissions(v.seconds, v.custom, v.climb))
            if (b.isEarned())
                challengeXP = saturating::add(challengeXP, b.xp);

    // Each comparison adds 0 or 1, so variety runs from 0 to 3.
    const std::int64_t variety = (freeRides >= 1) + (workouts >= 1) + (tests >= 1);
    p.badges = lifetimeBadges(p.rides, workouts, tests, variety, p.bestStreak, totals);
    std::int64_t badgeXP = 0;
    for (const Badge &b : p.badges)
        if (b.isEarned())
            badgeXP = saturating::add(badgeXP, b.xp);

    p.rideXP = rideXP;
    p.badgeXP = badgeXP;
    p.challengeXP = challengeXP;
    p.xp = saturating::add(saturating::add(rideXP, badgeXP), challengeXP);
    const LevelInfo info = levelFor(p.xp);
    p.level = info.level;
    p.levelXP = info.levelXP;
    p.nextXP = info.nextXP;
    p.title = titleFor(p.level);
    p.seconds = totals.seconds;
    p.distance = totals.metres;
    p.ascent = totals.climb;
    p.weeklySeconds = thisWeek.seconds;
    p.weeklyDistance = thisWeek.metres;
    p.weeklyAscent = thisWeek.climb;
    return p;
}

} // namespace pm
