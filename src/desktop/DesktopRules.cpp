/*
 * Turns a ride, an active item set and a few session values into ready-to-draw text, tones, plots
 * and sizes for the HUD. The functions keep no changing state and only read the ride, so they can
 * be called in any order and again for each redraw. hasCurrentBlock guards the workout functions,
 * whose block lookups need a valid index. Recorded samples and the live reading pass the same rule
 * per metric before they enter a trace. An absent reading becomes the missing-value sign or a gap,
 * not a zero.
 */
#include "desktop/DesktopRules.h"

#include "desktop/DesktopTexts.h"
#include "hud/CardRules.h"
#include "hud/HudTexts.h"
#include "library/LibraryTexts.h"
#include "ride/FixedText.h"
#include "ride/Mode.h"
#include "ride/Ride.h"
#include "ride/RideSummary.h"
#include "ui/PowerZone.h"

#include <algorithm>
#include <cmath>

namespace pm::desktop {

namespace {

// Drops the fraction towards zero: 59.9 gives 59 and -0.5 gives 0. Metres climbed and kilojoules
// go through it too.
std::int64_t wholeSeconds(double v)
{
    // Converting NaN or an infinity to an integer is undefined in C++, so both read as 0.
    if (!std::isfinite(v))
        return 0;
    // The bounds lie well inside the 64-bit range, so the conversion cannot overflow.
    return std::int64_t(std::trunc(std::clamp(v, -9.0e15, 9.0e15)));
}

// Needs hasCurrentBlock to hold, since the index is not checked here. The result goes negative
// once blockElapsed passes the block's length; the callers raise it to 0.
std::int64_t blockLeftSeconds(const Ride &ride)
{
    const Interval &block = ride.blocks.at(int(ride.index));
    // The small addition absorbs rounding in the clock: 59.99999999 counts as 60 full seconds, so
    // a 300 s block has 240 left and not 241.
    return block.seconds - std::int64_t(std::floor(ride.blockElapsed + 0.0000001));
}

QString watts(std::int64_t w) { return QString::number(w) + library::texts::wattsSuffix; }

} // namespace

QString clockText(std::int64_t seconds) { return formatClock(std::max<std::int64_t>(seconds, 0)); }

// A negative index, an index past the last block and an empty list each mean no current block.
bool hasCurrentBlock(const Ride &ride) { return ride.index >= 0 && ride.index < ride.blocks.size(); }

std::int64_t workoutLeft(const Ride &ride)
{
    if (!hasCurrentBlock(ride))
        return 0;
    std::int64_t sum = 0;
    for (qsizetype i = ride.index; i < ride.blocks.size(); ++i)
        sum += ride.blocks.at(i).seconds;
    // Only the current block is partly ridden, so its elapsed seconds come off the whole sum:
    // blocks of 300 and 600 s, 60.5 s into the first, give 900 - 60 = 840.
    return sum - std::int64_t(std::floor(ride.blockElapsed + 0.0000001));
}

// The metric of every item. The switch names each item, without a default: an item added to the
// enumeration does not build until it has its case here (base/EnumTable.h).
#pragma GCC diagnostic push
#pragma GCC diagnostic error "-Wswitch"
DesktopMetric makeMetric(DesktopItem item, const Ride &ride)
{
    using I = DesktopItem;
    using T = ui::Tone;
    switch (item) {
    case I::power: return {texts::powerTitle, "bolt.fill", QString::number(ride.watts), hud::texts::wattUnit, T::accent};
    // A heart rate below 1 is shown as missing, whereas a cadence of 0 is a real reading and only
    // its absence is shown as missing.
    case I::heart:
        return {texts::heartTitle, "heart.fill", ride.heart && *ride.heart >= 1 ? QString::number(*ride.heart) : library::texts::missingValue, hud::texts::bpm,
                T::rose};
    case I::cadence:
        return {texts::cadenceTitle, "metronome.fill", ride.rpm ? QString::number(*ride.rpm) : library::texts::missingValue, hud::texts::rpm, T::mint};
    // One item with two faces: the target power while the ride has one, else the gear, each with
    // its own title and icon.
    case I::drive:
        if (const auto target = ride.currentTargetWatts())
            return {texts::targetTitle, "scope", QString::number(*target), hud::texts::wattUnit, T::gold};
        return {texts::gearTitle, "gearshape.fill", QString::number(ride.gear), {}, T::gold};
    case I::elapsed: return {texts::timeTitle, "stopwatch.fill", clockText(wholeSeconds(ride.elapsed)), {}, T::muted};
    case I::distance:
        return {texts::distanceTitle, "point.topleft.down.to.point.bottomright.curvepath", fixedText(ride.distance / 1000, 1), library::texts::kilometresUnit,
                T::muted};
    // The factor 3.6 turns metres per second into kilometres per hour: 10 becomes 36.
    case I::speed:
        return {ride.assistance == Ride::Assistance::band ? texts::groupSpeedTitle : texts::speedTitle, "speedometer",
                fixedText(ride.speed * 3.6, 1), texts::speedUnit, T::muted};
    case I::grade: {
        const double grade = ride.world.grade(pm::hud::profilePosition(ride)).grade;
        return {texts::gradeTitle, "mountain.2.fill", signedFixedText(grade, 1), texts::percentUnit, T::muted};
    }
    case I::zone: {
        // An FTP of 0 is raised to 1 so that the division stays finite. The zone index starts at
        // 0: the text adds 1 to it, while the tone takes it as it is.
        const int z = pm::ui::powerZone(double(ride.watts) / double(std::max<std::int64_t>(ride.rider.ftp, 1)));
        return {texts::zoneTitle, "chart.bar.fill", texts::zonePrefix + QString::number(z + 1), {}, ui::zoneTone(z)};
    }
    case I::ratio:
        return {texts::wattsPerKiloTitle, "bolt.fill", fixedText(double(ride.watts) / ride.rider.weight, 2), {}, T::muted};
    case I::average: return {texts::averageTitle, "waveform.path.ecg", QString::number(ride.averageWatts()), hud::texts::wattUnit, T::muted};
    case I::peak: return {texts::peakTitle, "arrow.up", QString::number(ride.peak), hud::texts::wattUnit, T::muted};
    case I::climb: return {texts::climbTitle, "mountain.2.fill", QString::number(wholeSeconds(ride.ascent)), library::texts::metresUnit, T::muted};
    case I::work:
        return {texts::workTitle, "flame.fill", QString::number(wholeSeconds(ride.joules / 1000)), library::texts::kilojoulesUnit, T::muted};
    case I::lap: {
        QString name;
        if (ride.world.isRoute()) {
            name = texts::routeLap;
        } else if (ride.routeOffset > 0 && ride.lapCount() == 0) {
            name = texts::leadIn;
        } else {
            // With a routeOffset the first counted lap is the lead-in, so it is taken off: a
            // lapCount of 1 gives lap 1, and 3 gives lap 3. Without an offset the first lap starts
            // at once: 0 gives lap 1, and 3 gives lap 4.
            const std::int64_t n = std::max<std::int64_t>(ride.lapCount() - (ride.routeOffset > 0 ? 1 : 0), 0) + 1;
            name = texts::lapPrefix + QString::number(n);
        }
        return {name, "flag.checkered", clockText(wholeSeconds(ride.elapsed - ride.lapStart)), {}, T::muted};
    }
    case I::remaining: return {texts::timeLeftTitle, "timer", clockText(workoutLeft(ride)), {}, T::muted};
    // Not numbers: each draws a block of its own; None is no item.
    case I::None:
    case I::powerGraph:
    case I::heartGraph:
    case I::cadenceGraph:
    case I::interval:
    case I::workout:
    case I::terrain:
    case I::mission:
    case I::coach: break;
    }
    // Items without a number and values outside the enumeration end here, so the caller gets a
    // drawable placeholder.
    return {{}, "circle", library::texts::missingValue, {}, T::muted};
}
#pragma GCC diagnostic pop

QList<DesktopItem> extraNumbers(const ItemSet &active, const Ride &ride)
{
    // Walks the group and not the set, because a QSet has no order of its own.
    QList<DesktopItem> out;
    for (DesktopItem item : groupItems(ItemGroup::extraNumber))
        if (active.contains(item) && (item != DesktopItem::remaining || hasCurrentBlock(ride)))
            out << item;
    return out;
}

// ---- Traces -----------------------------------------------------------------------------

namespace {

// Decides whether a recorded sample counts for a metric. Power has no missing state, so 0 W is a
// value like any other.
std::optional<double> sampleValue(const RidePoint &p, TraceMetric metric)
{
    switch (metric) {
    case TraceMetric::power: return double(p.watts);
    case TraceMetric::heart:
        if (p.heart && *p.heart >= 1)
            return double(*p.heart);
        return std::nullopt;
    case TraceMetric::cadence: break;
    }
    return p.cadence ? std::optional<double>(double(*p.cadence)) : std::nullopt;
}

// Mirrors sampleValue for the current reading. Change both together, or the live end of a trace
// would follow another rule than the samples before it.
std::optional<double> liveValue(const Ride &ride, TraceMetric metric)
{
    switch (metric) {
    case TraceMetric::power: return double(ride.watts);
    case TraceMetric::heart:
        if (ride.heart && *ride.heart >= 1)
            return double(*ride.heart);
        return std::nullopt;
    case TraceMetric::cadence: break;
    }
    return ride.rpm ? std::optional<double>(double(*ride.rpm)) : std::nullopt;
}

} // namespace

// The last field is the smallest span of the vertical scale in the metric's own unit, which
// tracePlot applies. The rows are static, so the returned reference stays valid after the call.
const TraceStyle &traceStyle(TraceMetric metric)
{
    using T = ui::Tone;
    static const TraceStyle power{texts::powerTitle, "bolt.fill", hud::texts::wattUnit, T::accent, 80};
    static const TraceStyle heart{texts::heartRateTitle, "heart.fill", hud::texts::bpm, T::rose, 24};
    static const TraceStyle cadence{texts::cadenceTitle, "metronome.fill", hud::texts::rpm, T::mint, 24};
    return metric == TraceMetric::power ? power : metric == TraceMetric::heart ? heart : cadence;
}

QString traceCaption(const Ride &ride)
{
    // The 180 matches the window of traceAverage; change them together. It counts samples with and
    // without a reading.
    return ride.points.size() >= 180 ? texts::threeMinuteAverage : texts::averageSoFar;
}

QString traceAverage(const Ride &ride, TraceMetric metric)
{
    double sum = 0;
    int n = 0;
    // Samples without a reading stay out of both the sum and the count: 150, none, 170 average to
    // 160, not 107.
    for (qsizetype i = std::max<qsizetype>(ride.points.size() - 180, 0); i < ride.points.size(); ++i)
        if (const auto v = sampleValue(ride.points.at(i), metric)) {
            sum += *v;
            ++n;
        }
    if (n == 0)
        return library::texts::missingValue;
    return QString::number(std::llround(sum / n));
}

// Gathers the last 180 seconds as points, adds the live reading at the right edge, then fits the
// vertical scale and marks which neighbours are joined.
TracePlot tracePlot(const Ride &ride, TraceMetric metric)
{
    TracePlot plot;
    plot.now = ride.elapsed;
    plot.start = plot.now - 180;
    // One sample more than the window is looked at, because the newest may fall on now and be
    // dropped below. With one sample a second and now = 200, seconds 20 to 199 still fill the
    // window.
    for (qsizetype i = std::max<qsizetype>(ride.points.size() - 181, 0); i < ride.points.size(); ++i) {
        const RidePoint &p = ride.points.at(i);
        const double t = double(p.second);
        // The place at now belongs to the live reading, so a sample there would double the point.
        if (t < plot.start || t >= plot.now)
            continue;
        if (const auto v = sampleValue(p, metric))
            plot.points.push_back({t, *v, false});
    }
    if (const auto v = liveValue(ride, metric)) {
        plot.points.push_back({plot.now, *v, false});
        plot.live = true;
    }
    // Without points the base and range keep their defaults, and front() below needs at least one.
    if (plot.points.empty())
        return plot;
    double lo = plot.points.front().v, hi = lo;
    for (auto &p : plot.points) {
        lo = std::min(lo, p.v);
        hi = std::max(hi, p.v);
    }
    // A narrow spread is widened around its middle: power from 200 to 220 W gets the minimum range
    // 80 and the base (420 - 80) / 2 = 170, so it spans 170 to 250. The base stops at 0: from 0 to
    // 20 W it would be -30, and the scale spans 0 to 80 instead.
    plot.range = std::max(hi - lo, traceStyle(metric).minimumRange);
    plot.base = std::max((lo + hi - plot.range) / 2, 0.0);
    // Only neighbours up to a second apart are joined, with a little room for rounding. A skipped
    // sample leaves a two-second step and so a break in the line. The first point has nothing
    // before it and stays unjoined.
    for (size_t i = 1; i < plot.points.size(); ++i)
        plot.points[i].joined = plot.points[i].t - plot.points[i - 1].t <= 1.00001;
    return plot;
}

// ---- Workout graph panel ----------------------------------------------------------------

std::optional<WorkoutPanel> workoutPanel(const Ride &ride)
{
    if (!hasCurrentBlock(ride))
        return std::nullopt;
    WorkoutPanel w;
    const Interval &block = ride.blocks.at(int(ride.index));
    w.count = QString::number(ride.index + 1) + QLatin1Char('/') + QString::number(ride.blocks.size());
    w.name = block.name;
    if (const auto target = ride.currentTargetWatts())
        w.target = watts(*target);
    else {
        w.target = texts::openTarget;
        w.open = true;
    }
    // Raised to 0 before the later blocks are added, so an overrun does not eat into them: 62 s
    // into a 60 s block with 300 s to follow leaves 300 here, while workoutLeft gives 298.
    const std::int64_t left = std::max<std::int64_t>(blockLeftSeconds(ride), 0);
    w.blockLeft = clockText(left);
    std::int64_t rest = 0;
    for (qsizetype i = ride.index + 1; i < ride.blocks.size(); ++i)
        rest += ride.blocks.at(i).seconds;
    w.workoutLeft = clockText(left + rest) + hud::texts::left;
    if (ride.index + 1 < ride.blocks.size()) {
        const Interval &next = ride.blocks.at(int(ride.index) + 1);
        w.hasNext = true;
        w.nextName = next.name;
        // A percentage below 1 marks a block without a target, so no watts are worked out for it.
        w.nextOpen = next.percent < 1;
        w.nextTarget = w.nextOpen ? texts::openNext : watts(next.targetWatts(ride.rider.ftp, ride.bias));
    }
    w.padGraph = std::max(ride.peak, ride.watts) > 950;
    return w;
}

QString intervalLeft(const Ride &ride)
{
    // Without a block the text is empty, which differs from the "00:00" of a block that has run
    // out.
    return hasCurrentBlock(ride) ? clockText(blockLeftSeconds(ride)) : QString();
}

// ---- Layout -----------------------------------------------------------------------------

double designWidth(const ItemSet &active, const Ride &ride)
{
    // The workout graph needs a current block, so its item alone does not widen the HUD without
    // one. The same holds for "Time left", which extraNumbers leaves out then.
    const bool graph = active.contains(DesktopItem::workout) && hasCurrentBlock(ride);
    const bool extras = !extraNumbers(active, ride).isEmpty() || active.contains(DesktopItem::terrain) ||
                        active.contains(DesktopItem::mission) || graph;
    return extras ? 820 : 398;
}

double hudScale(double preferred, double width, QSizeF offered)
{
    // The padding comes off both sides. The floor of 1 keeps the scale above zero when the offered
    // area is smaller than the padding.
    const double w = std::max(offered.width() - 2 * hudPadding, 1.0);
    const double h = std::max(offered.height() - 2 * hudPadding, 1.0);
    // The preferred scale is an upper limit: 856 by 571 leaves 820 by 535, so at width 820 a
    // preferred 1.6 is drawn at 1.0.
    return std::min({preferred, w / width, h / designHeight});
}

// ---- Status row -------------------------------------------------------------------------

std::optional<StatusLabel> stateLabel(const StatusSession &s)
{
    using T = ui::Tone;
    // The first match wins, so a paused demo ride reads as paused and not as a demo.
    if (s.paused)
        return StatusLabel{texts::pausedLabel, "pause.fill", T::gold};
    if (s.spinningUp)
        return StatusLabel{texts::easyStart, "metronome", T::mint};
    if (s.demo)
        return StatusLabel{texts::demoLabel, "play.fill", T::muted};
    return std::nullopt;
}

std::optional<StatusLabel> endLabel(const StatusSession &s)
{
    // endShortcut only picks the wording; without usesControl there is no label at all.
    if (!s.usesControl)
        return std::nullopt;
    return StatusLabel{s.endShortcut ? texts::endWithKey : texts::endViaPanel, "stop.fill", ui::Tone::light};
}

// ---- Screen choice ----------------------------------------------------------------------

std::optional<int> chooseScreen(std::optional<std::uint32_t> chosen, const QList<std::uint32_t> &ids,
                                std::optional<int> windowScreen)
{
    // A chosen display that is not connected is no error: the search finds nothing and the next
    // choices apply.
    if (chosen)
        if (const qsizetype i = ids.indexOf(*chosen); i >= 0)
            return int(i);
    if (ids.isEmpty())
        return std::nullopt;
    // The window's index is checked against the list, so an outdated one falls through to the
    // first screen.
    if (windowScreen && *windowScreen >= 0 && *windowScreen < ids.size())
        return *windowScreen;
    return 0;
}

// ---- Finish card ------------------------------------------------------------------------

QString finishTitle(const RideSummary &summary)
{
    return rideInputFromRawValue(summary.input) == RideInput::demo ? texts::demoFinished : texts::rideFinished;
}

QString finishLine(const RideSummary &summary)
{
    const QString sep = texts::summarySeparator;
    // The distance is divided into kilometres and gets two decimals, one more than the live tile
    // shows.
    return fixedText(summary.distance / 1000, 2) + library::texts::kilometresSuffix + sep + formatClock(summary.duration) + sep +
           QString::number(summary.average) + library::texts::wattsSuffix;
}

} // namespace pm::desktop
