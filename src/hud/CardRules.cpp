/*
 * Derives the texts, flags and numbers of the in-ride cards from a ride that is only read. Nothing
 * is kept between calls, so the same ride and flags give the same readout. Each function converts
 * units, picks a rounding and chooses the wording; where a card may have nothing to show, the
 * result is an empty optional or an empty state. Lap numbering follows one rule in both the
 * progress label and the lap toast: a start part-way round the lap makes the first crossing not
 * count as a full lap.
 */
#include "hud/CardRules.h"

#include "hud/HudTexts.h"
#include "library/LapGhost.h"
#include "library/LibraryTexts.h"
#include "ride/FixedText.h"
#include "ride/Numeric.h"
#include "ride/Ride.h"
#include "ride/RideSummary.h"
#include "ui/PowerZone.h"

#include <algorithm>
#include <cmath>

namespace pm::hud {

namespace {

// The lap or route length a ride's course position is measured against.
double courseLength(const Ride &ride) { return ride.world.lapLength(); }

} // namespace

QString vitalText(std::optional<std::int64_t> value)
{
    // Only a missing value gives the dash; a reading of 0 is shown as 0.
    return value ? QString::number(*value) : library::texts::missingValue;
}

PowerReadout powerReadout(const Ride &ride)
{
    PowerReadout out;
    const double watts = static_cast<double>(ride.watts);
    out.watts = QString::number(ride.watts);
    out.perKg = pm::fixedText(watts / ride.rider.weight, 1) + QLatin1Char(' ') + texts::wattsPerKg;
    // The zone is chosen from power as a fraction of FTP, so 200 W at an FTP of 250 is looked up
    // as 0.8. It counts from 0, hence the + 1 in the label.
    out.zone = ui::powerZone(watts / static_cast<double>(ride.rider.ftp));
    out.zoneText = QStringLiteral("Z") + QString::number(out.zone + 1);
    out.heart = vitalText(ride.heart);
    out.cadence = vitalText(ride.rpm);
    return out;
}

StatsReadout statsReadout(const Ride &ride)
{
    StatsReadout out;
    out.speedLabel = ride.assistance == Ride::Assistance::band ? texts::group : texts::speed;
    // Metres per second to km/h: 10 m/s reads 36.0.
    out.speed = pm::fixedText(ride.speed * 3.6, 1);
    out.distance = pm::fixedText(ride.distance / 1000, 2);
    // Truncated, as is the time below, so a metre or second appears only once it is complete.
    out.climb = QString::number(numeric::truncated(ride.ascent));
    out.time = formatClock(numeric::truncated(ride.elapsed));
    return out;
}

QString progressText(const Ride &ride)
{
    const double L = courseLength(ride);
    // Metres left to the end of the lap or route. The unit is chosen before rounding, so 999.2
    // reads as 1000 M while exactly 1000 reads as 1.00 KM.
    const double r = L - ride.coursePosition();
    const QString d = r < 1000
        ? QString::number(*numeric::toInteger(r, numeric::Rounding::up, 0)) + QStringLiteral(" M")
        : pm::fixedText(r / 1000, 2) + QStringLiteral(" KM");
    if (ride.world.isRoute())
        return d + QStringLiteral(" TO GO");
    const std::int64_t laps = ride.lapCount();
    // After a start part-way round, the stretch up to the first crossing is a lead-in, and the
    // label counts down to where lap 1 begins.
    if (ride.routeOffset > 0 && laps == 0)
        return QStringLiteral("LAP 1 IN ") + d;
    // The lead-in crossing is subtracted before adding 1 for the lap under way. With an offset,
    // one crossing gives lap 1; without one, no crossings give lap 1 and one crossing gives lap 2.
    const std::int64_t n = std::max<std::int64_t>(laps - (ride.routeOffset > 0 ? 1 : 0), 0) + 1;
    return QStringLiteral("LAP ") + QString::number(n) + QStringLiteral("  /  ")
        + QString::number(numeric::truncated(L / 1000)) + QStringLiteral(" KM");
}

double profilePosition(const Ride &ride)
{
    const double q = ride.routeOffset + ride.distance;
    // On a lap course the value is not wrapped and keeps growing past the lap length; on a route
    // it stops at the end, however far the ride goes on.
    return ride.world.isRoute() ? std::min(q, ride.world.lapLength()) : q;
}

GradeBadge gradeBadge(double grade)
{
    const double g = std::isfinite(grade) ? grade : 0;
    GradeBadge out;
    // Decided on the unrounded grade, and the text drops the sign, so the arrow alone tells the
    // direction: -0.04 reads 0.0% with the down arrow. Flat and non-finite grades take the up
    // arrow.
    out.down = g < 0;
    out.symbol = out.down ? QStringLiteral("arrow.down.right") : QStringLiteral("arrow.up.right");
    out.text = pm::fixedText(std::abs(g), 1) + QLatin1Char('%');
    return out;
}

GhostGap ghostGap(double gap)
{
    const double g = std::isfinite(gap) ? gap : 0;
    GhostGap out;
    // The colour follows the exact sign, while the text treats gaps under 0.1 s as even. A gap of
    // 0.05 therefore reads as even without mint, and -0.05 reads the same with mint.
    out.mint = g <= 0;
    if (std::abs(g) < 0.1)
        out.text = texts::even;
    else
        out.text = pm::fixedText(std::abs(g), 1) + QStringLiteral(" s") + (g < 0 ? texts::ahead : texts::behind);
    return out;
}

QString ghostLapTime(const LapGhost &ghost)
{
    // A ghost without marks shows a zero clock and its lap time is not asked for.
    return ghost.marks().empty() ? formatClock(0) : formatClock(numeric::rounded(ghost.lapTime()));
}

double ghostGapSeconds(const LapGhost &ghost, const Ride &ride)
{
    // Position and time are both taken within the current lap, so the lap's start is subtracted
    // from the elapsed time. A non-finite gap becomes 0, which ghostGap words as even.
    const double gap = ghost.timeGap(ride.coursePosition(), ride.elapsed - ride.lapStart);
    return std::isfinite(gap) ? gap : 0;
}

bool canShift(bool spinningUp, const Ride &ride)
{
    if (spinningUp)
        return false;
    // A held power target leaves nothing to shift, except in a workout, where shifting stays
    // available with a target set. Spinning up rules it out in every mode.
    return !ride.currentTargetWatts() || ride.mode == Mode::workout;
}

QString intensityText(std::int64_t bias)
{
    // The bias is an offset in percentage points from 100: 5 reads 105% and -10 reads 90%.
    return texts::intensity + QString::number(bias + 100) + QLatin1Char('%');
}

std::optional<WorkoutReadout> workoutReadout(const Ride &ride)
{
    const qsizetype count = ride.blocks.size();
    // Covers an empty block list as well as an index before the first or past the last block, so
    // the access below is in range.
    if (ride.index < 0 || ride.index >= count)
        return std::nullopt;
    const Interval &b = ride.blocks[ride.index];
    WorkoutReadout out;
    // The small addition lets a time such as 29.99999999, left just short by rounding, count as 30
    // whole seconds. Flooring keeps a 60 s block at 60 until a full second has passed.
    const std::int64_t spent = numeric::floored(ride.blockElapsed + 1e-7);
    out.remainingSeconds = std::max<std::int64_t>(0, b.seconds - spent);
    out.totalSeconds = out.remainingSeconds;
    // Later blocks count in full. With blocks of 60, 120 and 30 s and 12.3 s spent in the first,
    // 48 s remain in the block and 198 s in total.
    for (qsizetype i = ride.index + 1; i < count; ++i)
        out.totalSeconds += ride.blocks[i].seconds;
    out.position = QString::number(ride.index + 1) + QLatin1Char('/') + QString::number(count);
    out.name = b.name;
    const auto target = ride.currentTargetWatts();
    out.selfPaced = !target;
    if (target)
        out.target = QString::number(*target) + QStringLiteral(" W");
    out.remaining = formatClock(out.remainingSeconds);
    out.totalLeft = formatClock(out.totalSeconds) + texts::left;
    if (ride.index + 1 < count) {
        const Interval &n = ride.blocks[ride.index + 1];
        out.hasNext = true;
        out.nextName = n.name;
        // The ride's target belongs to the current block, so the next one is judged by its own
        // percentage: below 1 means self-paced. Its watts include the present bias, so the preview
        // follows changes of intensity.
        out.nextSelfPaced = n.percent < 1;
        out.nextTarget = out.nextSelfPaced ? texts::selfPacedNext
                                           : QString::number(n.targetWatts(ride.rider.ftp, ride.bias)) + QStringLiteral(" W");
        out.nextClock = formatClock(n.seconds);
    }
    return out;
}

SprintReadout sprintReadout(const Ride &ride, const SprintFlags &flags)
{
    SprintReadout out;
    const double p = ride.coursePosition();
    // Distance to the next sprint start. Past the start it wraps around the lap: with a start at
    // 1000 m on a 5000 m lap, position 4900 gives 100 + 1000 = 1100.
    const double g = p < Ride::sprintStart ? Ride::sprintStart - p : courseLength(ride) - p + Ride::sprintStart;
    // Without a finish time, minus infinity makes the time since the finish infinite, so the
    // result row's 9 s test fails.
    const double f = ride.sprint.finishedAt.value_or(-std::numeric_limits<double>::infinity());
    const auto up = [](double v) { return *numeric::toInteger(v, numeric::Rounding::up, 0); };
    // The branches are in order of priority and the first match wins: a running sprint hides
    // everything else, and a fresh result hides the approach, drafting and the record. If none
    // matches, the state stays empty.
    if (ride.sprint.startedAt) {
        out.state = SprintState::Racing;
        out.metresLeft = QString::number(up(Ride::sprintFinish - p)) + QStringLiteral(" m");
        // Clamped because the position can lie outside the sprint stretch while the sprint still
        // counts as running.
        out.progress = std::clamp((p - Ride::sprintStart) / (Ride::sprintFinish - Ride::sprintStart), 0.0, 1.0);
        out.running = pm::fixedText(ride.elapsed - *ride.sprint.startedAt, 1) + QStringLiteral(" s");
        out.hint = ride.currentTargetWatts() ? texts::keepErg : texts::toTheLine;
        out.title = texts::sprint200;
        out.symbol = QStringLiteral("flag.checkered");
    } else if (ride.sprint.last && ride.elapsed - f < 9) {
        out.state = SprintState::Result;
        out.title = flags.beatsRecord ? texts::greenJersey : texts::sprintTime;
        out.symbol = QStringLiteral("tshirt.fill");
        out.value = pm::fixedText(*ride.sprint.last, 2) + QStringLiteral(" s");
    } else if (g <= 150) {
        // The limit is inclusive, so the countdown can begin at 150 m, and metres are rounded up.
        out.state = SprintState::Approach;
        out.title = texts::sprintAhead;
        out.symbol = QStringLiteral("flag.checkered");
        out.value = QString::number(up(g)) + QStringLiteral(" m");
    } else if (flags.drafting) {
        out.state = SprintState::Drafting;
        out.title = texts::drafting;
        out.symbol = QStringLiteral("wind");
        out.value = texts::draftingValue;
    } else if (!flags.onlineRiding && flags.beatsRecord && ride.sprint.best) {
        // Shown only outside online rooms and when a best time exists, which also makes reading it
        // here valid. The input source decides whether it is titled as a personal best or a demo
        // best.
        out.state = SprintState::Record;
        out.title = ride.source == RideInput::bluetooth ? texts::sprintPB : texts::demoBest;
        out.symbol = QStringLiteral("tshirt.fill");
        out.value = pm::fixedText(*ride.sprint.best, 2) + QStringLiteral(" s");
    }
    return out;
}

std::optional<LapToast> lapToast(const Ride &ride)
{
    // The time test is negated so that a NaN gives no toast either; at exactly 7 s the toast is
    // gone.
    if (!ride.previousLap || !(ride.elapsed - ride.lapStart < 7))
        return std::nullopt;
    // Leaves out the lead-in crossing as progressText does, but adds no 1, since this names the
    // lap just finished: three crossings after a start with an offset read as lap 2 complete.
    const std::int64_t n = std::max<std::int64_t>(ride.lapCount() - (ride.routeOffset > 0 ? 1 : 0), 0);
    return LapToast{QStringLiteral("Lap ") + QString::number(n) + QStringLiteral(" complete"),
                    formatClock(numeric::rounded(*ride.previousLap))};
}

double trafficPromptBottom(bool usesControl, bool minimal)
{
    // The control raises the prompt by 58 points in the minimal layout but by 37 with the cards,
    // so the four values are separate and do not share one offset.
    if (usesControl)
        return minimal ? 82 : 144;
    return minimal ? 24 : 107;
}

} // namespace pm::hud
