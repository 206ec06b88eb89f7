#include "socialui/RideDetail.h"

#include "reallife/RealTrack.h"
#include "social/RouteTitle.h"
#include "social/SocialClient.h"
#include "socialui/FriendsRules.h"
#include "socialui/PlannerTimes.h"
#include "socialui/SocialUiTexts.h"

#include <QVariantMap>

namespace pm {

namespace {
QVariantMap line(const QString &text, const QString &style)
{
    return {{QStringLiteral("text"), text}, {QStringLiteral("style"), style}};
}
} // namespace

RideDetail::RideDetail(Multiplayer *online, const Target &target, RouteList *tracks, std::function<double()> clock,
                       QObject *parent)
    : QObject(parent), m_online(online), m_target(target), m_tracks(tracks), m_clock(std::move(clock))
{
    connect(online, &Multiplayer::changed, this, &RideDetail::changed);
}

QString RideDetail::courseID() const
{
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        return ride->world;
    return std::get<OnlineFriend>(m_target).liveWorld.value_or(QString());
}

QString RideDetail::title() const
{
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        return ride->title;
    return socialuitext::rideWith + std::get<OnlineFriend>(m_target).name;
}

bool RideDetail::resolves() const
{
    return std::holds_alternative<RideWorld>(resolveRouteWorld(courseID(), *m_tracks));
}

bool RideDetail::missingRoute() const
{
    return !resolves() && courseID().startsWith(QStringLiteral("gpx-"));
}

QString RideDetail::routeName() const
{
    const auto *ride = std::get_if<ScheduledRide>(&m_target);
    return ride ? ride->routeName : QString();
}

std::shared_ptr<const RealTrack> RideDetail::reverseCandidate() const
{
    for (const auto &track : *m_tracks) {
        if (QStringLiteral("gpx-") + track->reverseID() == courseID())
            return track;
    }
    return nullptr;
}

bool RideDetail::offersReverse() const
{
    return reverseCandidate() != nullptr;
}

QString RideDetail::courseTitle() const
{
    return routeTitle(courseID(), *m_tracks, routeName());
}

bool RideDetail::joinable() const
{
    if (const auto *ride = std::get_if<ScheduledRide>(&m_target))
        return friends::inJoinWindow(m_clock(), ride->startsAt);
    return std::get<OnlineFriend>(m_target).live;
}

QVariantList RideDetail::lines() const
{
    using namespace socialuitext;
    QVariantList out;
    if (const auto *f = std::get_if<OnlineFriend>(&m_target)) {
        out << line(f->live ? ridingNow : noActiveRide, f->live ? QStringLiteral("heading-mint") : QStringLiteral("heading"));
        out << line(QStringLiteral("@") + f->username, QStringLiteral("headline"));
        if (!f->live) {
            out << line(friendPaused, QStringLiteral("muted"));
            return out;
        }
        out << line(f->liveDemo ? demoRide : trainerRide, QStringLiteral("caption"));
        out << line(joinFriendNote, QStringLiteral("muted"));
        if ((m_source == RideInput::demo) != f->liveDemo)
            out << line(mixedInputs, QStringLiteral("amber"));
        return out;
    }
    const auto &ride = std::get<ScheduledRide>(m_target);
    out << line(plannertimes::startHeading(ride.startsAt), QStringLiteral("heading"));
    out << line(hostedBy + ride.host, QStringLiteral("muted"));
    QString badges = ride.live ? ridingNow : joinable() ? socialuitext::open : inviteOnlyCaption;
    if (ride.band)
        badges += QStringLiteral("  ·  ") + stayTogether;
    out << line(badges, QStringLiteral("mint"));
    const qsizetype goingCount = std::count_if(ride.guests.begin(), ride.guests.end(),
                                               [](const RideGuest &g) { return g.rsvp == QStringLiteral("going"); });
    out << line(QStringLiteral("GUESTS  ·  %1 GOING").arg(goingCount), QStringLiteral("caption"));
    if (ride.guests.isEmpty())
        out << line(noGuests, QStringLiteral("muted"));
    for (const RideGuest &g : ride.guests)
        out << line(QStringLiteral("@") + g.username + QStringLiteral(" · ") + friends::capitalized(g.rsvp),
                    g.rsvp == QStringLiteral("going") ? QStringLiteral("mint") : QStringLiteral("muted"));
    if (!joinable())
        out << line(joinWindowNote, QStringLiteral("muted"));
    return out;
}

QString RideDetail::joinTitle() const
{
    return friends::joinTitle(m_joining, m_canStart, m_source, m_mode);
}

QString RideDetail::joinSymbol() const
{
    return friends::joinSymbol(m_canStart);
}

void RideDetail::setSessionChanged(bool on)
{
    m_changed = on;
    emit changed();
}

void RideDetail::setSource(const QString &input)
{
    if (const auto source = rideInputFromRawValue(input)) {
        m_source = *source;
        emit changed();
    }
}

void RideDetail::useReverseRoute()
{
    const auto route = reverseCandidate();
    if (!route)
        return;
    try {
        m_tracks->append(route->reversed());
    } catch (const std::exception &e) {
        emit problem(QString::fromUtf8(e.what()));
        return;
    }
    emit changed();
}

void RideDetail::addRoute(const std::shared_ptr<const RealTrack> &route)
{
    if (!route || std::any_of(m_tracks->begin(), m_tracks->end(), [&](const auto &t) { return t->id() == route->id(); }))
        return;
    m_tracks->append(route);
    emit changed();
}

void RideDetail::startJoin()
{
    if (m_joining || !m_online)
        return;
    const QString course = courseID();
    const RideInput input = m_source;
    QPointer<RideDetail> self(this);
    // A checked join goes out through the session's joinReady, where the ride session starts it.
    const auto answer = [self, course, input](std::optional<RideJoin> join) {
        if (!self)
            return;
        self->m_joining = false;
        emit self->changed();
        if (!join)
            return;
        if (join->world.rawValue() != course || self->m_source != input) {
            self->setSessionChanged(true);
            self->m_online->refreshFriends();
            return;
        }
        self->m_online->offerJoin(*join);
    };
    m_joining = true;
    emit changed();
    if (const auto *f = std::get_if<OnlineFriend>(&m_target))
        m_online->joinFriend(f->username, *m_tracks, answer);
    else if (const auto *r = std::get_if<ScheduledRide>(&m_target))
        m_online->joinScheduledRide(*r, *m_tracks, answer);
    else
        answer(std::nullopt);
}

} // namespace pm
