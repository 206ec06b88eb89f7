#pragma once

#include "ride/Mode.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "ui/Tone.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The derived values of the friends screens: the friends list's order, texts and tints, the
// badge dot, the calendar's status pill and course label, and the join button's title.
namespace pm::friends {

// Join window of a scheduled ride: −900 ≤ now − start < 43200 seconds.
bool inJoinWindow(double now, double startsAt);

// The sort key of a friend row: 0 incoming, 1 other live, 2 friend, 3 the rest.
int rank(const OnlineFriend &entry);
// The entries in rank order; equal ranks keep the server's order.
QList<OnlineFriend> ranked(const QList<OnlineFriend> &friends);
// The add field's text trimmed, then one leading "@" removed.
QString cleanHandle(const QString &handle);
// Mint when live, gold for a received request, else muted.
ui::Tone friendTint(const OnlineFriend &entry);
// The row's bold line, and its second line with its colour.
QString rowTitle(const OnlineFriend &entry);
struct Subtitle
{
    QString text;
    ui::Tone tint = ui::Tone::muted;
};
Subtitle rowSubtitle(const OnlineFriend &entry, const RouteList &tracks);
// The avatar letter: the first character of the name, upper-cased.
QString avatarLetter(const QString &name);

// The "Let friends join my ride" switch: enabled state and caption.
struct JoinSwitch
{
    bool enabled = false;
    QString caption;
};
JoinSwitch joinSwitch(bool participate, bool privateRoom);

namespace badgedot {
Q_NAMESPACE
// The friends badge's dot: none without data or a watched account, else the first rule. QML
// has the values from FriendsBadgeModel (`FriendsBadgeModel.Amber`).
enum class Dot { None, Amber, Mint };
Q_ENUM_NS(Dot)
} // namespace badgedot
using badgedot::Dot;
Dot badgeDot(const std::optional<OnlineSocial> &social, bool watched, double now);
QString badgeTooltip(Dot dot);

// The calendar's status pill of a ride at `now`.
struct Status
{
    QString label;
    ui::Tone tint = ui::Tone::muted;
};
Status rideStatus(const ScheduledRide &ride, double now);
// Each word's first letter upper case, the others lower case ("going" → "Going").
QString capitalized(const QString &text);
// The course label of a ride (routeTitle with the ride's route name as fallback) and its symbol.
QString courseLabel(const ScheduledRide &ride, const RouteList &tracks);
QString courseSymbol(const QString &courseID);
// The course tint: the world's tint, the GPX tint, or none (mint) when the course is not known.
std::optional<quint32> courseTint(const QString &courseID, const RouteList &tracks);

// The join button: its title and symbol.
QString joinTitle(bool waiting, bool canStart, RideInput source, Mode mode);
QString joinSymbol(bool canStart);

} // namespace pm::friends
