#pragma once

#include "desktop/DesktopPreferences.h"
#include "ui/Tone.h"

#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace pm {
struct Ride;
struct RideSummary;
} // namespace pm

// The rules behind what the floating HUD shows, as plain functions of a ride copy and a few
// session values. The views only lay these out.
namespace pm::desktop {

// ---- Tiles ------------------------------------------------------------------------------
struct DesktopMetric
{
    QString name;
    QString icon;
    QString value;
    QString unit;
    ui::Tone tint = ui::Tone::muted;
    bool operator==(const DesktopMetric &) const = default;
};
DesktopMetric makeMetric(DesktopItem item, const Ride &ride);
// "00:00" for a negative count.
QString clockText(std::int64_t seconds);
// The extra numbers of a set, in their group's order; "Time left" only while the ride has a
// current block.
QList<DesktopItem> extraNumbers(const ItemSet &active, const Ride &ride);
bool hasCurrentBlock(const Ride &ride);
// Seconds left in the workout from the current block on; negative reads as 0 in the clock text.
std::int64_t workoutLeft(const Ride &ride);

// ---- Traces -----------------------------------------------------------------------------
enum class TraceMetric { power, heart, cadence };
struct TraceStyle
{
    QString title, icon, unit;
    ui::Tone tone = ui::Tone::muted;
    double minimumRange = 0;
};
const TraceStyle &traceStyle(TraceMetric metric);
// "3 MIN AVG" from 180 samples on, else "AVG SO FAR".
QString traceCaption(const Ride &ride);
// The rounded average of the last 180 samples that pass the metric's rule, or "–".
QString traceAverage(const Ride &ride, TraceMetric metric);
struct TracePlot
{
    double start = 0, now = 0;
    double base = 0, range = 1;
    struct Point
    {
        double t = 0, v = 0;
        bool joined = false; // joined to the previous point by a line
        bool operator==(const Point &) const = default;
    };
    std::vector<Point> points;
    bool live = false; // the last point is the live reading
};
TracePlot tracePlot(const Ride &ride, TraceMetric metric);

// ---- Workout graph panel ----------------------------------------------------------------
struct WorkoutPanel
{
    QString count;       // "3/8"
    QString name;
    QString target;      // "263 W" or "OPEN"
    bool open = false;
    QString blockLeft;   // clock text
    bool hasNext = false;
    QString nextName;
    QString nextTarget;  // "250 W" or "Open"
    bool nextOpen = false; // the next block has no target
    QString workoutLeft; // "13:20 left"
    bool padGraph = false; // peak or watts above 950 W
};
std::optional<WorkoutPanel> workoutPanel(const Ride &ride);
// The interval bar's countdown: the current block's seconds − ⌊blockElapsed + 1e-7⌋.
QString intervalLeft(const Ride &ride);

// ---- Layout -----------------------------------------------------------------------------
// 820 when anything of the extras column can appear, else 398.
double designWidth(const ItemSet &active, const Ride &ride);
inline constexpr double designHeight = 535;
inline constexpr double hudPadding = 18;
// The drawn scale for the offered size.
double hudScale(double preferred, double designWidth, QSizeF offered);

// ---- Status row -------------------------------------------------------------------------
struct StatusLabel
{
    QString text, icon;
    ui::Tone tone = ui::Tone::muted;
    bool operator==(const StatusLabel &) const = default;
};
struct StatusSession
{
    bool paused = false;
    bool spinningUp = false;
    bool usesControl = false;
    bool endShortcut = false;
    bool demo = true;
};
std::optional<StatusLabel> stateLabel(const StatusSession &s);
std::optional<StatusLabel> endLabel(const StatusSession &s);

// ---- Screen choice ----------------------------------------------------------------------
// The screen for the HUD among `ids` (in the platform's order): the chosen display while it is
// connected, else the main window's screen, else the first; none without screens.
std::optional<int> chooseScreen(std::optional<std::uint32_t> chosen, const QList<std::uint32_t> &ids,
                                std::optional<int> windowScreen);

// ---- Finish card ------------------------------------------------------------------------
QString finishTitle(const RideSummary &summary);
QString finishLine(const RideSummary &summary);

} // namespace pm::desktop
