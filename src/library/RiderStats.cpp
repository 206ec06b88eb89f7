/*
 * Sums up one rider's history for a period ending today, for the equally long period before it,
 * and for a row of equal day buckets. The constructor does all the work in order: it filters the
 * rides, fixes the number of days, picks a bucket width, lays out the buckets and then sorts each
 * ride in by its age in calendar days. Totals::add() does the summing for all three.
 */
#include "library/RiderStats.h"

#include "ride/Numeric.h"
#include "ride/RideWorld.h"
#include "ride/Saturating.h"

#include <QDateTime>
#include <QSet>

#include <cmath>

namespace pm {

namespace {

// The start of a bucket day as seconds since 2001 (the reference date itself for a day no
// calendar holds).
double startOf(QDate day, const QTimeZone &zone)
{
    return historycalendar::startOfDay(day, zone).value_or(0.0);
}

} // namespace

std::optional<RiderStats::Period> RiderStats::periodFromRaw(int raw)
{
    // The enum values double as day counts in the constructor, with 0 standing for the whole
    // history.
    switch (raw) {
    case 7: return Period::week;
    case 30: return Period::month;
    case 0: return Period::all;
    default: return std::nullopt;
    }
}

// Counts calendar days, not spans of 24 hours: 23:00 to 01:00 the next morning is 1. A date no
// calendar holds gives 0.
std::int64_t RiderStats::daysBetween(double a, double b, const QTimeZone &zone)
{
    const QDate from = historycalendar::dayOf(a, zone);
    const QDate to = historycalendar::dayOf(b, zone);
    if (!from.isValid() || !to.isValid())
        return 0;
    return from.daysTo(to);
}

bool RiderStats::countsRide(const RideSummary &ride, const QUuid &rider, double now)
{
    return ride.riderID == rider && ride.input == QLatin1String("Bluetooth") && ride.date <= now
           && ride.duration > 0 && std::isfinite(ride.distance) && ride.distance >= 0
           && std::isfinite(ride.ascent) && ride.ascent >= 0
           && (ride.distance > 0 || ride.average > 0 || ride.kilojoules > 0);
}

void RiderStats::Totals::add(const RideSummary &ride)
{
    count = saturating::add(count, 1);
    meters += ride.distance;
    climb += ride.ascent;
    seconds = saturating::add(seconds, ride.duration);
    work = saturating::add(work, ride.kilojoules);
    // Weights power by time, so that dividing by seconds gives a true mean: an hour at 200 W and
    // half an hour at 100 W make 900000 / 5400, about 167 W.
    wattSeconds += double(ride.duration) * double(ride.average);

    const double L = ride.routeLength ? *ride.routeLength
                                      : ride.course.value_or(RideWorld(RideWorld::Kind::vuraz)).lapLength();
    const double offset = ride.routeOffset.value_or(0.0);
    // A ride that starts partway round must first reach the line, and that stretch is no lap. With
    // L 10000, offset 4000 and distance 27000, first is 6000 and 21000 / 10000 gives 2 laps.
    const double first = (ride.routeOffset && *ride.routeOffset > 0) ? L - *ride.routeOffset : 0.0;
    if (std::isfinite(L) && L > 0 && offset >= 0 && L > offset) {
        const double whole = std::floor(std::max(ride.distance - first, 0.0) / L);
        laps = saturating::add(laps, numeric::floored(whole, 0, 0));
    }
}

RiderStats::RiderStats(const QList<RideSummary> &history, const QUuid &rider, Period period,
                       double now, const QTimeZone &timeZone)
{
    const QTimeZone zone = historycalendar::resolved(timeZone);
    const QDate today = historycalendar::dayOf(now, zone);

    QSet<QUuid> seen;
    for (const RideSummary &ride : history) {
        if (!countsRide(ride, rider, now) || seen.contains(ride.id))
            continue;
        seen.insert(ride.id);
        rides.append(ride);
    }

    std::int64_t days = static_cast<std::int64_t>(period);
    if (period == Period::all) {
        double earliest = now;
        bool any = false;
        for (const RideSummary &ride : rides)
            if (!any || ride.date < earliest) {
                earliest = ride.date;
                any = true;
            }
        // The added 1 counts both end days: a first ride 10 days ago makes 11 days. Shorter
        // histories are widened to 7.
        const std::int64_t span = any ? daysBetween(earliest, now, zone) : 0;
        days = std::max<std::int64_t>(span + 1, 7);
    }

    // Takes the narrowest width that needs at most 31 buckets: 30 days give 1, 100 days give 7 and
    // so 15 buckets. Beyond 365 * 31 days the width is computed, rounded up.
    std::int64_t g = 0;
    for (std::int64_t candidate : {1, 7, 28, 91, 365})
        if (candidate * 31 >= days) {
            g = candidate;
            break;
        }
    if (g == 0)
        g = (days + 30) / 31;
    const std::int64_t n = (days + g - 1) / g;
    daysPerBucket = g;

    buckets.reserve(n);
    for (std::int64_t i = 0; i < n; ++i) {
        Bucket bucket;
        // The last bucket ends today, so any surplus lies at the old end: 15 buckets of 7 days
        // reach back 104 days, although the period's oldest day is 99 days ago.
        const QDate first = today.addDays(g * (i - n) + 1);
        const QDate last = today.addDays(g * (i - n + 1));
        bucket.start = startOf(first.isValid() ? first : today, zone);
        bucket.lastDay = startOf(last.isValid() ? last : today, zone);
        buckets.append(bucket);
    }

    QSet<std::int64_t> active;
    for (const RideSummary &ride : rides) {
        const QDate day = historycalendar::dayOf(ride.date, zone);
        // k is the ride's age in days. With g 7 and n 15, ages 0 to 6 land in bucket 14 and age 99
        // in bucket 0.
        const std::int64_t k = (day.isValid() && today.isValid()) ? day.daysTo(today) : 0;
        if (k >= 0 && k < days) {
            active.insert(k);
            totals.add(ride);
            buckets[(n - 1) - k / g].totals.add(ride);
        } else if (k >= days && k < 2 * days) {
            previous.add(ride);
        }
    }
    activeDays = active.size();
}

} // namespace pm
