// The 30 built-in achievements: 3 weekly missions, 3 monthly missions, 24 lifetime badges.
#include "career/Progression.h"

#include <cmath>
#include <iterator>

namespace pm {

namespace {

using Badge = Progression::Badge;

// Fixed description of a badge, using raw C strings so the tables below can be constexpr. The
// pointers need to stay valid only until make() returns, because make() converts each text into a
// QString of its own. target is counted in unit, so a distance badge holds kilometres and not
// metres.
struct Entry {
    const char *id;
    const char *name;
    const char *icon;
    const char *detail;
    std::int64_t xp;
    std::int64_t target;
    const char *unit;
};

// Joins an entry with the measured amount, which the caller must already have converted to the
// entry's unit.
Badge make(const Entry &e, const char *period, double amount)
{
    Badge b;
    b.id = QString::fromLatin1(e.id);
    b.name = QString::fromUtf8(e.name);
    b.icon = QString::fromLatin1(e.icon);
    b.detail = QString::fromUtf8(e.detail);
    b.period = QString::fromLatin1(period);
    b.xp = e.xp;
    b.target = e.target;
    const double target = double(e.target);
    // A measured amount that is not a number counts as nothing reached.
    if (std::isnan(amount))
        amount = 0;
    // Caps the amount from above only, so a badge can be full but not overfull: 37.5 km against a
    // target of 25 is stored as 25, while 12.5 stays 12.5 and keeps its fraction for the progress
    // bar. The NaN check has to come first, since a NaN fails this comparison and would be stored
    // as the value.
    b.value = amount > target ? target : amount;
    b.unit = QString::fromLatin1(e.unit);
    return b;
}

// monthlyMissions() picks these rows by index and pairs each with its own measure, so changing the
// order here means changing the order there.
constexpr Entry kMonthly[] = {
    {"month.time", "Time on the bike", "clock.fill", "Spend four hours riding.", 80, 4, "h"},
    {"month.climb", "Above the bay", "mountain.2.fill", "Climb 500 m in total.", 60, 500, "m"},
    {"month.custom", "Your own plan", "slider.horizontal.3", "Finish two custom workouts.", 50, 2, "rides"},
};

// The part of the id before the dot decides which measure lifetimeBadges() uses, so a new row
// needs an id that one of its branches matches. The returned list keeps this order.
constexpr Entry kLifetime[] = {
    {"rides.1", "First spin", "bicycle", "Save your first trainer ride.", 20, 1, ""},
    {"rides.10", "Regular", "checkmark.seal.fill", "Complete 10 rides.", 60, 10, ""},
    {"rides.50", "Fifty starts", "flag.fill", "Complete 50 rides.", 150, 50, ""},
    {"rides.100", "Century club", "trophy.fill", "Complete 100 rides.", 300, 100, ""},
    {"km.25", "Harbor tour", "sailboat.fill", "Ride 25 km in total.", 35, 25, "km"},
    {"km.100", "Coast to coast", "water.waves", "Ride 100 km in total.", 75, 100, "km"},
    {"km.500", "Open roads", "road.lanes", "Ride 500 km in total.", 160, 500, "km"},
    {"km.1000", "Grand tour", "globe.europe.africa.fill", "Ride 1,000 km in total.", 300, 1000, "km"},
    {"km.5000", "World traveler", "globe.americas.fill", "Ride 5,000 km in total.", 600, 5000, "km"},
    {"climb.250", "Overlook", "binoculars.fill", "Climb 250 m in total.", 35, 250, "m"},
    {"climb.1000", "Ridgeline", "mountain.2.fill", "Climb 1,000 m in total.", 80, 1000, "m"},
    {"climb.5000", "Cloud level", "cloud.fill", "Climb 5,000 m in total.", 200, 5000, "m"},
    {"climb.10000", "High country", "bird.fill", "Climb 10,000 m in total.", 360, 10000, "m"},
    {"hours.1", "Golden hour", "sun.max.fill", "Ride for one hour in total.", 35, 1, "h"},
    {"hours.10", "Clockwork", "clock.fill", "Ride for 10 hours in total.", 100, 10, "h"},
    {"hours.24", "Around the clock", "moon.stars.fill", "Ride for 24 hours in total.", 200, 24, "h"},
    {"hours.100", "Time traveler", "hourglass", "Ride for 100 hours in total.", 500, 100, "h"},
    {"weeks.2", "Return ticket", "ticket.fill", "Ride two weeks in a row.", 40, 2, "wk"},
    {"weeks.4", "In rhythm", "metronome.fill", "Ride four weeks in a row.", 80, 4, "wk"},
    {"weeks.12", "Full season", "calendar.badge.checkmark", "Ride 12 weeks in a row.", 250, 12, "wk"},
    {"workout.custom", "Made to measure", "slider.horizontal.3", "Finish a custom workout.", 40, 1, ""},
    {"workout.10", "Interval artist", "chart.bar.fill", "Finish 10 workouts.", 100, 10, ""},
    {"test.1", "Benchmark", "gauge.with.dots.needle.67percent", "Record an FTP test result.", 40, 1, ""},
    {"variety.3", "All-rounder", "square.grid.2x2.fill", "Try free ride, finish a workout and record an FTP test.", 80, 3, ""},
};

} // namespace

// Builds the missions from one week's volume. overview() in CareerScreens.cpp reads the first
// challenge as the weekly goal, so a challenge list that starts with this result needs the time
// mission first.
QList<Badge> Progression::weeklyMissions(std::int64_t goal, const Volume &week)
{
    // The text needs a named variable because time.detail points into its buffer. A temporary
    // would be gone before make() reads it.
    const QByteArray goalDetail = "Ride for " + QByteArray::number(qint64(goal)) + " minutes this week.";
    // The rider's own goal is the target and gives 0 XP, which missions() shows as a personal
    // reward instead of an XP amount.
    const Entry time{"week.time", "Your weekly goal", "timer", goalDetail.constData(), 0, goal, "min"};
    const Entry coast{"week.coast", "Coastal loop", "water.waves", "Cover 20 km across your rides.", 35, 20, "km"};
    const Entry days{"week.days", "Back in the saddle", "calendar", "Ride on two different days.", 25, 2, "days"};
    // Dividing as double keeps part units: 5,430 s become 90.5 min, which make() caps at 90 for a
    // 90-minute goal.
    return {
        make(time, "Weekly", double(week.seconds) / 60.0),
        make(coast, "Weekly", week.metres / 1000.0),
        make(days, "Weekly", double(week.days.size())),
    };
}

QList<Badge> Progression::monthlyMissions(std::int64_t seconds, std::int64_t custom, double climb)
{
    // Seconds are turned into hours to match the first row's target, so 9,000 s count as 2.5 of 4.
    // The climb is already in metres.
    return {
        make(kMonthly[0], "Monthly", double(seconds) / 3600.0),
        make(kMonthly[1], "Monthly", climb),
        make(kMonthly[2], "Monthly", double(custom)),
    };
}

// Gives each table row the measure its id asks for. Rows of one family share the same total: 120
// km fill km.25 and km.100 and leave km.500 at 120.
QList<Badge> Progression::lifetimeBadges(std::int64_t rides, std::int64_t workouts, std::int64_t tests,
                                         std::int64_t variety, std::int64_t bestStreak, const Volume &totals)
{
    QList<Badge> out;
    out.reserve(int(std::size(kLifetime)));
    for (const Entry &e : kLifetime) {
        const QLatin1StringView id(e.id);
        // Reset for each row, so an id that matches no branch ends with 0 instead of the previous
        // row's amount.
        double amount = 0;
        // Families that share one measure are matched by prefix. The two workout ids are compared
        // in full because they count different things: custom workouts from the totals, and the
        // separate workouts argument.
        if (id.startsWith(QLatin1StringView("rides.")))
            amount = double(rides);
        else if (id.startsWith(QLatin1StringView("km.")))
            amount = totals.metres / 1000.0;
        else if (id.startsWith(QLatin1StringView("climb.")))
            amount = totals.climb;
        else if (id.startsWith(QLatin1StringView("hours.")))
            amount = double(totals.seconds) / 3600.0;
        else if (id.startsWith(QLatin1StringView("weeks.")))
            amount = double(bestStreak);
        else if (id == QLatin1StringView("workout.custom"))
            amount = double(totals.custom);
        else if (id == QLatin1StringView("workout.10"))
            amount = double(workouts);
        else if (id == QLatin1StringView("test.1"))
            amount = double(tests);
        else if (id == QLatin1StringView("variety.3"))
            amount = double(variety);
        out.append(make(e, "Lifetime", amount));
    }
    return out;
}

} // namespace pm
