#pragma once

#include "base/TextList.h"

// The statistics page's words: its header and period picker, the trend card and chart, and the
// personal bests (see base/TextList.h). The metrics' names are their raw values
// (TrainingMetric.h); a count of rides and the figures' units are the library's.
#define PM_STATS_TEXTS(X) \
    /* The header, the period picker and the metric cards. */ \
    X(oneActiveDay, "1 active day") \
    X(activeDays, "%1 active days") \
    X(oneLap, "1 lap") \
    X(laps, "%1 laps") \
    X(lapsTooltip, "Complete laps across all worlds") \
    X(allTime, "All time") \
    X(periodDays, "%1 days") \
    X(metricTooltip, "Chart %1 over time") \
    X(bestsHeading, "Personal bests") \
    X(allTimeCaption, "ALL TIME") \
    /* The trend card: "Distance by day · km", "+12% vs prior 7d", the empty states. */ \
    X(byDay, " by day") \
    X(byPeriod, " by %1-day period") \
    X(versusPrior, "% vs prior %1d") \
    X(previousDays, "Previous %1 days \u00b7 ") \
    X(firstRideTitle, "Your first ride starts the chart") \
    X(firstRideLine, "Finish a Bluetooth ride to see your progress.") \
    X(noRidesTitle, "No rides in this period") \
    X(noRidesLine, "Choose All time to see your earlier rides.") \
    X(trendSuffix, " trend") \
    /* The chart's footer: "Jan 5 – Jan 11, 2026", "·  3 rides", and its accessible value. */ \
    X(dateRange, "%1 \u2013 %2") \
    X(oneRideFooter, "\u00b7  1 ride") \
    X(ridesFooter, "\u00b7  %1 rides") \
    X(valueSeparator, ", ") \
    /* The personal bests. */ \
    X(noValue, "\u2014") \
    X(peakPower, "Peak power") \
    X(best5s, "5 sec") \
    X(best1min, "1 min") \
    X(best5min, "5 min") \
    X(best20min, "20 min") \
    X(lapTitle, "%1 km lap") \
    X(distance, "Distance") \
    X(rideTime, "Ride time") \
    X(mostAscent, "Most ascent") \
    X(noRecord, "Complete this effort during a Bluetooth ride to set a record.")

namespace pm::screens::statstext {
PM_STATS_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::screens::statstext
