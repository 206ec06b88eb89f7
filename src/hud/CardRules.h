#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm {
struct Ride;
class LapGhost;
class RideWorld;
} // namespace pm

// The rules behind what the in-ride cards show, as plain functions of a ride copy and a few
// session flags. The cards only lay these values out.
namespace pm::hud {

// ---- Power card -------------------------------------------------------------------------
struct PowerReadout
{
    QString watts;    // plain decimal, no grouping
    QString perKg;    // "3.3 W/kg"
    int zone = 0;     // 0 … 6
    QString zoneText; // "Z1" … "Z7"
    QString heart;    // value or "–"
    QString cadence;  // value or "–"
};
PowerReadout powerReadout(const Ride &ride);
// A sensor value as a decimal integer, or an en dash when absent.
QString vitalText(std::optional<std::int64_t> value);

// ---- Ride-stats card --------------------------------------------------------------------
struct StatsReadout
{
    QString speedLabel; // "SPEED" or "GROUP"
    QString speed;      // km/h, one decimal
    QString distance;   // km, two decimals
    QString climb;      // whole metres, truncated
    QString time;       // formatClock of whole seconds, truncated
};
StatsReadout statsReadout(const Ride &ride);

// ---- Progress label ---------------------------------------------------------------------
// "LAP 2  /  8 KM", "LAP 1 IN 1.50 KM" or "500 M TO GO".
QString progressText(const Ride &ride);

// ---- Elevation card ---------------------------------------------------------------------
// The course position the card marks: routeOffset + distance, capped at a route's length.
double profilePosition(const Ride &ride);
struct GradeBadge
{
    QString text;    // "%.1f%%" of |grade|
    QString symbol;  // "arrow.down.right" below 0, else "arrow.up.right"
    bool down = false; // mint when true, white otherwise
};
GradeBadge gradeBadge(double grade);
struct GhostGap
{
    QString text; // "Even", "2.3 s behind", "12.0 s ahead"
    bool mint = false;
};
// The gap text of a gap in seconds (positive: the rider is behind); non-finite reads as 0.
GhostGap ghostGap(double gap);
// The ghost's lap time, rounded to whole seconds.
QString ghostLapTime(const LapGhost &ghost);
// The gap of the ride to the ghost at its current lap position and lap time.
double ghostGapSeconds(const LapGhost &ghost, const Ride &ride);

// ---- Gear card --------------------------------------------------------------------------
// Whether the easier and harder buttons and the intensity line show.
bool canShift(bool spinningUp, const Ride &ride);
// "INTENSITY  ·  105%".
QString intensityText(std::int64_t bias);

// ---- Workout card -----------------------------------------------------------------------
struct WorkoutReadout
{
    QString position;   // "3/8"
    QString name;       // the block's own name (outside text)
    bool selfPaced = false;
    QString target;     // "250 W" when not self-paced
    QString remaining;  // clock of the whole seconds left in the block
    bool hasNext = false;
    QString nextName;
    bool nextSelfPaced = false;
    QString nextTarget; // "Self-paced" or "220 W"
    QString nextClock;  // clock of the next block's seconds
    QString totalLeft;  // clock of the workout's seconds left + " left"
    std::int64_t remainingSeconds = 0;
    std::int64_t totalSeconds = 0;
};
// None when the ride has no current block.
std::optional<WorkoutReadout> workoutReadout(const Ride &ride);

// ---- Sprint card ------------------------------------------------------------------------
namespace sprintcard {
Q_NAMESPACE
// What the sprint card shows: nothing, the running sprint, or one row (the time set, the sprint
// ahead, drafting, the record). QML has the values from HudModel (`HudModel.Racing`).
enum class SprintState { Empty, Racing, Result, Approach, Drafting, Record };
Q_ENUM_NS(SprintState)
} // namespace sprintcard
using sprintcard::SprintState;
struct SprintReadout
{
    SprintState state = SprintState::Empty;
    // racing
    QString metresLeft; // "150 m"
    double progress = 0; // 0 … 1
    QString running;    // "12.3 s"
    QString hint;       // "Keep ERG target" or "To the line"
    // the one-row states
    QString title;
    QString symbol;
    QString value;
};
struct SprintFlags
{
    bool drafting = false;        // the session's drafting flag
    bool onlineRiding = false;    // riding in an online room
    bool beatsRecord = false;     // the session's verdict on this ride's best
};
SprintReadout sprintReadout(const Ride &ride, const SprintFlags &flags);

// ---- Toasts -----------------------------------------------------------------------------
struct LapToast
{
    QString title; // "Lap 3 complete"
    QString time;  // the lap time, rounded to whole seconds
};
// The lap toast for the first 7 s of each lap after the first completed one.
std::optional<LapToast> lapToast(const Ride &ride);

// The traffic prompt's bottom padding in canvas points: above the start gate's button while the
// trainer is held (82 minimal, 144 with the cards), else above the bottom row (24 minimal, 107).
double trafficPromptBottom(bool usesControl, bool minimal);

} // namespace pm::hud
