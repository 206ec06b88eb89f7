#pragma once

#include "ride/HistoryCalendar.h"
#include "ride/RideSummary.h"

#include <QDate>
#include <QList>
#include <QTimeZone>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace pm {

// One rider's history condensed for the statistics screen: totals of the chosen period, the
// period before it, active days and equal trend buckets ending today. Days are calendar days
// in the given time zone (UTC when that zone is unusable, as in the career). Times are seconds
// since 2001-01-01T00:00:00Z.
struct RiderStats
{
    enum class Period { week = 7, month = 30, all = 0 };
    static std::optional<Period> periodFromRaw(int raw);

    struct Totals
    {
        std::int64_t count = 0;
        double meters = 0;
        double climb = 0;
        std::int64_t seconds = 0;
        std::int64_t work = 0; // kJ
        std::int64_t laps = 0;
        double wattSeconds = 0;

        void add(const RideSummary &ride);
        bool operator==(const Totals &) const = default;
    };

    struct Bucket
    {
        double start = 0;   // the start of the bucket's first day
        double lastDay = 0; // the start of its last day
        Totals totals;
        bool operator==(const Bucket &) const = default;
    };

    QList<RideSummary> rides; // counted rides, in history order
    std::int64_t daysPerBucket = 1;
    std::int64_t activeDays = 0;
    Totals totals;
    Totals previous;
    QList<Bucket> buckets; // oldest first; the last one ends today

    RiderStats() = default;
    RiderStats(const QList<RideSummary> &history, const QUuid &rider, Period period, double now,
               const QTimeZone &zone = historycalendar::systemZone());

    // Is a summary counted for the rider at `now` (ignoring duplicate ids).
    static bool countsRide(const RideSummary &ride, const QUuid &rider, double now);
    // Whole calendar days from the start of a's day to b's day.
    static std::int64_t daysBetween(double a, double b, const QTimeZone &zone);
};

} // namespace pm
