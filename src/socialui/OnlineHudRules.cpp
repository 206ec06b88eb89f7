/*
 * Computes the figures and wording of the group card as free functions without state. Course
 * position comes first: gap() measures riders against it, nearby() sorts by that gap, and
 * routeLeft() counts down from it. The other functions pick or format a text, an icon or a colour
 * from values passed in.
 */
#include "socialui/OnlineHudRules.h"

#include "ride/FixedText.h"
#include "socialui/SocialUiTexts.h"

#include <algorithm>
#include <cmath>

namespace pm::onlinehud {

namespace {
// Whole metres rounded up from a non-negative value.
qint64 ceilMetres(double metres)
{
    // The clamp keeps negative input at 0; 12.1 gives 13, so a distance reads 0 only once nothing
    // is left.
    return static_cast<qint64>(std::ceil(std::max(metres, 0.0)));
}
} // namespace

double coursePosition(double routeOffset, double distance, const RideWorld &world)
{
    const double position = routeOffset + distance;
    // A built-in world is ridden in laps, so its position is left to grow; gap() takes whole laps
    // out later.
    return world.isRoute() ? std::min(position, world.lapLength()) : position;
}

double gap(double riderDistance, double position, const RideWorld &world)
{
    const double raw = riderDistance - position;
    // On a 1000 m lap a raw 900 becomes -100, as the rider is nearer from behind, and 1900 also
    // gives -100. The result stays within half a lap either way, and the lap length must not be 0,
    // or it is NaN.
    return world.isRoute() ? raw : std::remainder(raw, world.lapLength());
}

bool closerRider(double gapA, double gapB)
{
    return std::abs(gapA) < std::abs(gapB);
}

QList<OnlineRider> nearby(const QList<OnlineRider> &riders, double position, const RideWorld &world)
{
    QList<OnlineRider> sorted = riders;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const OnlineRider &a, const OnlineRider &b) {
        return closerRider(gap(a.distance, position, world), gap(b.distance, position, world));
    });
    // mid() copes with a shorter list, so fewer than three riders all come back.
    return sorted.mid(0, 3);
}

QString headerIcon(bool banded, bool test)
{
    return banded && !test ? QStringLiteral("link") : QStringLiteral("person.2.fill");
}

QString title(bool privateRoom, const QString &roomLabel)
{
    return privateRoom ? socialuitext::privateRoomTitle : roomLabel.toUpper();
}

QString countText(qint64 count, bool route)
{
    return route ? QStringLiteral("%1 on route").arg(count) : QStringLiteral("%1 riding").arg(count);
}

QString waitingLine(bool reconnecting)
{
    return reconnecting ? socialuitext::reconnecting : socialuitext::joiningRoom;
}

QString routeLeft(double length, double position)
{
    // Past the end the distance stays at 0 instead of going negative.
    const double left = std::max(length - position, 0.0);
    if (left < 1000)
        return QStringLiteral("%1 m left").arg(ceilMetres(left));
    return fixedText(left / 1000, 1) + QStringLiteral(" km left");
}

QString mapLabel(bool mapAvailable, qint64 located)
{
    return mapAvailable ? QStringLiteral("%1 on map").arg(located) : socialuitext::mapUnavailable;
}

SprintRow sprintRow(double p, double lap, bool timerRunning)
{
    // Inside the gate the countdown needs the running timer: at 300 m it reads 150 m left. Without
    // the timer the same place falls through to the distance to the next gate.
    if (p >= 250 && p < 450 && timerRunning)
        return {QStringLiteral("Sprint · %1 m left").arg(ceilMetres(450 - p)), true};
    // Before the gate this is the way to 250 m; after it, the rest of the lap plus 250. On a 5000
    // m lap, p = 100 gives 150 m and p = 450 gives 4800 m. p must lie within the lap for this to
    // hold.
    const double d = p < 250 ? 250 - p : lap - p + 250;
    if (d < 1000)
        return {QStringLiteral("Sprint in %1 m").arg(ceilMetres(d)), false};
    return {QStringLiteral("Sprint in ") + fixedText(d / 1000, 1) + QStringLiteral(" km"), false};
}

QString jerseyTitle(bool green, const QString &leader)
{
    if (green)
        return socialuitext::youLead;
    return leader.isEmpty() ? socialuitext::sprint200 : leader;
}

QString bestText(double best)
{
    return best > 0 ? fixedText(best, 2) + QStringLiteral(" s") : QString();
}

QString lastText(double last)
{
    return last > 0 ? QStringLiteral("Last ") + fixedText(last, 2) + QStringLiteral(" s") : QString();
}

QString gapText(double gap)
{
    return signedFixedText(gap, 0) + QStringLiteral(" m");
}

QString wattsText(qint64 watts)
{
    return QStringLiteral("%1 W").arg(watts);
}

ui::Shade shirtColor(bool green, qint64 color)
{
    if (green)
        return ui::Tone::mint;
    // The mask keeps the low 24 bits, so a negative or larger number still yields a plain RGB
    // value.
    return std::uint32_t(color & 0xFFFFFF);
}

} // namespace pm::onlinehud
