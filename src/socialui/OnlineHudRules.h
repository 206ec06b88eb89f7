#pragma once

#include "online/OnlineEvent.h"
#include "ride/RideWorld.h"
#include "ui/Tone.h"

#include <QList>
#include <QString>

// The rules of the group card over an online ride: the rider gaps and their order, the header,
// the route row and the sprint rows. The card shows these values and computes nothing itself.
namespace pm::onlinehud {

// The rider's place on the course: route offset plus distance, limited to the route's length on
// a GPX world.
double coursePosition(double routeOffset, double distance, const RideWorld &world);
// Rider distance minus the course position; on a built-in world the IEEE remainder by its lap,
// so a rider just behind on the lap counts as behind.
double gap(double riderDistance, double position, const RideWorld &world);
// True when |gap a| < |gap b|: the order of the rider list.
bool closerRider(double gapA, double gapB);
// The three riders with the smallest |gap|, riders at the same |gap| in the server's order.
QList<OnlineRider> nearby(const QList<OnlineRider> &riders, double position, const RideWorld &world);

// "link" with stay-together on outside the tests, else "person.2.fill".
QString headerIcon(bool banded, bool test);
// "GROUP RIDE" for a private generated room, else the room label upper-cased.
QString title(bool privateRoom, const QString &roomLabel);
// "%lld riding" on a built-in world, "%lld on route" on a GPX world.
QString countText(qint64 count, bool route);
// The line shown before the first room state.
QString waitingLine(bool reconnecting);

// The route row's distance left: whole metres rounded up under 1000 m, else "%.1f km left".
QString routeLeft(double length, double position);
// "%lld on map" when the map is available, else "Map unavailable" (in accent).
QString mapLabel(bool mapAvailable, qint64 located);

struct SprintRow
{
    QString text;
    bool inGate = false; // shown in mint
};
// The sprint row at course position p on a lap of `lap` metres; the gate runs from 250 to 450 m.
SprintRow sprintRow(double p, double lap, bool timerRunning);
// "You lead", the leader's name, or "200 m sprint".
QString jerseyTitle(bool green, const QString &leader);
// "%.2f s" for a best time above 0, else empty.
QString bestText(double best);
// "Last %.2f s" for a last time above 0, else empty.
QString lastText(double last);

// A row's figures: "%+.0f m" and "%lld W".
QString gapText(double gap);
QString wattsText(qint64 watts);
// The shirt colour: mint for the green jersey, else the rider's 0xRRGGBB colour.
ui::Shade shirtColor(bool green, qint64 color);

} // namespace pm::onlinehud
