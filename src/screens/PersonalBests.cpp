/*
 * Builds the table of personal records from a list of rides, in a fixed row order: peak power,
 * four best efforts, best lap, distance, ride time and ascent. For each row, bestBy picks the
 * index of the winning ride through a score function, and the row helper formats that ride's value
 * and dates, or placeholders when there is none.
 */
#include "screens/PersonalBests.h"

#include "library/LibraryTexts.h"
#include "ride/LocaleDates.h"
#include "ride/Numeric.h"
#include "screens/StatsTexts.h"

#include <cmath>
#include <functional>

namespace pm::screens {

namespace {

// The first ride with the highest score; rides without a score are skipped.
std::optional<qsizetype> bestBy(const QList<RideSummary> &rides,
                                const std::function<std::optional<double>(const RideSummary &)> &score)
{
    std::optional<qsizetype> best;
    double top = 0;
    for (qsizetype i = 0; i < rides.size(); ++i) {
        const std::optional<double> s = score(rides[i]);
        if (!s)
            continue;
        // The strict comparison keeps the earlier ride on a tie: scores 250, 300, 300 give index
        // 1. Testing best first lets a negative score win, which the lap row depends on.
        if (!best || *s > top) {
            best = i;
            top = *s;
        }
    }
    return best;
}

// Missing analytics and a missing field both come back as nullopt, so callers need a single check.
std::optional<std::int64_t> analyticsValue(const RideSummary &ride, std::optional<std::int64_t> RideAnalytics::*field)
{
    return ride.analytics ? (*ride.analytics).*field : std::nullopt;
}

} // namespace

QString lapTitle(const RideWorld &world)
{
    return statstext::lapTitle.arg(numeric::truncated(world.lapLength() / 1000.0));
}

QList<BestRow> personalBests(const QList<RideSummary> &rides, const RideWorld &world, const QTimeZone &zone,
                             const QLocale &locale)
{
    // value is called only when a ride was found, so the formatters passed in may dereference
    // optionals that the selection has already checked.
    const auto row = [&](const QString &title, std::optional<qsizetype> ride,
                         const std::function<QString(const RideSummary &)> &value) {
        BestRow r;
        r.title = title;
        r.ride = ride;
        if (ride) {
            const RideSummary &s = rides[*ride];
            r.dateText = formatDate(s.date, DateStyle::monthDay, zone, locale);
            r.valueText = value(s);
            r.tooltip = s.title + library::texts::factSeparator + formatDate(s.date, DateStyle::dateTime, zone, locale);
        } else {
            r.valueText = statstext::noValue;
            r.tooltip = statstext::noRecord;
        }
        return r;
    };
    const auto watts = [](std::int64_t w) { return QString::number(w) + library::texts::wattsSuffix; };

    QList<BestRow> out;
    // Every ride has a score here, so this row is empty only when the list is.
    out.append(row(statstext::peakPower,
                   bestBy(rides, [](const RideSummary &s) { return std::optional<double>(double(s.peak)); }),
                   [&](const RideSummary &s) { return watts(s.peak); }));

    const struct {
        const QString &title;
        std::optional<std::int64_t> RideAnalytics::*field;
    } powers[] = {{statstext::best5s, &RideAnalytics::best5s},
                  {statstext::best1min, &RideAnalytics::best1min},
                  {statstext::best5min, &RideAnalytics::best5min},
                  {statstext::best20min, &RideAnalytics::best20min}};
    for (const auto &p : powers) {
        // A ride without the value scores −1, so a record exists only when some ride has it.
        std::optional<qsizetype> best = bestBy(rides, [&](const RideSummary &s) {
            const auto v = analyticsValue(s, p.field);
            return std::optional<double>(v ? double(*v) : -1.0);
        });
        // If no ride has the value, all score −1 and the first ride wins by default; that false
        // winner is dropped here. A real 0 beats −1 and stays a record.
        if (best && !analyticsValue(rides[*best], p.field))
            best.reset();
        out.append(row(p.title, best,
                       [&](const RideSummary &s) { return watts(*analyticsValue(s, p.field)); }));
    }

    const QString course = world.rawValue();
    const std::optional<qsizetype> lap = bestBy(rides, [&](const RideSummary &s) -> std::optional<double> {
        // Only unassisted rides on this world's course count, and an unset assisted flag is taken
        // as unassisted. The finite check matters because a NaN score in first place could never
        // be beaten.
        if (s.courseID() != course || s.assisted.value_or(false) || !s.analytics || !s.analytics->bestLap
            || !std::isfinite(*s.analytics->bestLap))
            return std::nullopt;
        // Laps of 62.5 and 60 score −62.5 and −60, so the second wins.
        return -*s.analytics->bestLap; // the lowest time is the best
    });
    out.append(row(lapTitle(world), lap,
                   [](const RideSummary &s) { return formatClock(numeric::rounded(*s.analytics->bestLap)); }));

    // The locale sets the decimal separator: 12340 becomes 12.34 or 12,34.
    out.append(row(statstext::distance,
                   bestBy(rides, [](const RideSummary &s) { return std::optional<double>(s.distance); }),
                   [&](const RideSummary &s) { return locale.toString(s.distance / 1000.0, 'f', 2) + library::texts::kilometresSuffix; }));
    out.append(row(statstext::rideTime,
                   bestBy(rides, [](const RideSummary &s) { return std::optional<double>(double(s.duration)); }),
                   [](const RideSummary &s) { return formatClock(s.duration); }));
    out.append(row(statstext::mostAscent,
                   bestBy(rides, [](const RideSummary &s) { return std::optional<double>(s.ascent); }),
                   [](const RideSummary &s) { return QString::number(numeric::rounded(s.ascent)) + library::texts::metresSuffix; }));
    return out;
}

} // namespace pm::screens
