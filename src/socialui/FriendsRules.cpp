/*
 * Turns friend entries and scheduled rides into the order, texts, colours and symbols of the
 * friends screens. The functions keep no state, and those that depend on the time take it as an
 * argument. Where several conditions can hold at once the first test wins, so the order of the
 * tests is part of the rule. The badge and the calendar status share inJoinWindow and so agree on
 * when a ride is open.
 */
#include "socialui/FriendsRules.h"

#include "screens/SetupTexts.h"
#include "social/RouteTitle.h"
#include "social/SocialTexts.h"
#include "socialui/SocialUiTexts.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <variant>

namespace pm::friends {

bool inJoinWindow(double now, double startsAt)
{
    const double d = now - startsAt;
    // The lower end is included and the upper is not: a ride starting at 10000 is open from 9100
    // until just before 53200.
    return d >= -900 && d < 43200;
}

int rank(const OnlineFriend &entry)
{
    // Tested before live, so a request from someone who is riding still ranks 0.
    if (entry.status == QStringLiteral("incoming"))
        return 0;
    if (entry.live)
        return 1;
    if (entry.status == QStringLiteral("friend"))
        return 2;
    return 3;
}

QList<OnlineFriend> ranked(const QList<OnlineFriend> &friends)
{
    QList<OnlineFriend> out = friends;
    // Stability matters for equal ranks: friend A, live B, incoming C and friend D come out as C,
    // B, A, D.
    std::stable_sort(out.begin(), out.end(),
                     [](const OnlineFriend &a, const OnlineFriend &b) { return rank(a) < rank(b); });
    return out;
}

QString cleanHandle(const QString &handle)
{
    // Trimming first puts the "@" at the start even after blanks. One sign is removed, so "
    // @@rider" becomes "@rider".
    QString out = handle.trimmed();
    if (out.startsWith(QLatin1Char('@')))
        out.remove(0, 1);
    return out;
}

ui::Tone friendTint(const OnlineFriend &entry)
{
    // Live comes before incoming here, the reverse of rank: a live request sorts with the requests
    // but is mint.
    if (entry.live)
        return ui::Tone::mint;
    return entry.status == QStringLiteral("incoming") ? ui::Tone::gold : ui::Tone::muted;
}

QString rowTitle(const OnlineFriend &entry)
{
    return entry.status == QStringLiteral("incoming") ? QLatin1Char('@') + entry.username : entry.name;
}

Subtitle rowSubtitle(const OnlineFriend &entry, const RouteList &tracks)
{
    // A live entry without a world falls through to the texts below and keeps its mint tint
    // through friendTint.
    if (entry.live && entry.liveWorld)
        return {routeTitle(*entry.liveWorld, tracks, QString()), ui::Tone::mint};
    if (entry.status == QStringLiteral("incoming"))
        return {socialuitext::friendRequest, friendTint(entry)};
    return {QLatin1Char('@') + entry.username, friendTint(entry)};
}

QString avatarLetter(const QString &name)
{
    // Cuts at a grapheme boundary, so a letter with a combining accent or a character of two
    // UTF-16 units stays whole. An empty name has no boundary ahead and gives an empty string.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    const qsizetype end = finder.toNextBoundary();
    return end > 0 ? name.left(end).toUpper() : QString();
}

JoinSwitch joinSwitch(bool participate, bool privateRoom)
{
    // A private room disables the switch whatever the value of participate.
    if (privateRoom)
        return {false, socialuitext::privateCaption};
    if (participate)
        return {true, socialuitext::shareCaption};
    return {false, socialuitext::offlineCaption};
}

Dot badgeDot(const std::optional<OnlineSocial> &social, bool watched, double now)
{
    if (!social || !watched)
        return Dot::None;
    const auto incoming = [](const OnlineFriend &f) { return f.status == QStringLiteral("incoming"); };
    const auto pendingRide = [](const ScheduledRide &r) { return r.rsvp == QStringLiteral("pending"); };
    // What waits for an answer comes before what can be joined, so one pending ride gives amber
    // even while friends are live.
    if (std::any_of(social->friends.begin(), social->friends.end(), incoming)
        || std::any_of(social->rides.begin(), social->rides.end(), pendingRide))
        return Dot::Amber;
    if (std::any_of(social->friends.begin(), social->friends.end(), [](const OnlineFriend &f) { return f.live; }))
        return Dot::Mint;
    const auto joinable = [now](const ScheduledRide &r) {
        // Pending rides have already returned amber, so declined is the one reply left to exclude
        // by name.
        return inJoinWindow(now, r.startsAt) && r.rsvp != QStringLiteral("declined");
    };
    if (std::any_of(social->rides.begin(), social->rides.end(), joinable))
        return Dot::Mint;
    return Dot::None;
}

QString badgeTooltip(Dot dot)
{
    switch (dot) {
    case Dot::Amber:
        return socialuitext::pending;
    case Dot::Mint:
        return socialuitext::available;
    case Dot::None:
        break;
    }
    return {};
}

Status rideStatus(const ScheduledRide &ride, double now)
{
    if (ride.live)
        return {socialuitext::live, ui::Tone::mint};
    // The window is tested before the reply: a pending ride 600 s before its start reads as open,
    // not as invited.
    if (inJoinWindow(now, ride.startsAt))
        return {socialuitext::open, ui::Tone::mint};
    if (ride.rsvp == QStringLiteral("pending"))
        return {socialuitext::invited, ui::Tone::gold};
    return {capitalized(ride.rsvp), ui::Tone::muted};
}

QString capitalized(const QString &text)
{
    QString out = text.toLower();
    bool wordStart = true;
    for (QChar &c : out) {
        if (wordStart)
            c = c.toUpper();
        // Only white space starts a new word: "NOT GOING" becomes "Not Going", but "no-show"
        // becomes "No-show".
        wordStart = c.isSpace();
    }
    return out;
}

QString courseLabel(const ScheduledRide &ride, const RouteList &tracks)
{
    return routeTitle(ride.world, tracks, ride.routeName);
}

QString courseSymbol(const QString &courseID)
{
    return courseID.startsWith(QStringLiteral("gpx-")) ? QStringLiteral("map.fill") : QStringLiteral("mountain.2.fill");
}

std::optional<quint32> courseTint(const QString &courseID, const RouteList &tracks)
{
    const auto course = resolveRouteWorld(courseID, tracks);
    // A course that does not resolve to a world has no tint of its own.
    if (const auto *world = std::get_if<RideWorld>(&course))
        return world->tint();
    return std::nullopt;
}

QString joinTitle(bool waiting, bool canStart, RideInput source, Mode mode)
{
    if (waiting)
        return multiplayertext::joining;
    // Tested before the input, so the demo title too needs canStart.
    if (!canStart)
        return pm::screens::setuptext::pairDevices;
    if (source == RideInput::demo)
        return socialuitext::joinDemo;
    return mode == Mode::free ? socialuitext::joinFree : socialuitext::joinErg;
}

QString joinSymbol(bool canStart)
{
    return canStart ? QStringLiteral("play.fill") : QStringLiteral("antenna.radiowaves.left.and.right");
}

} // namespace pm::friends
