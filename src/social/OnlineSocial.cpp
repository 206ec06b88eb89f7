/*
 * Turns the JSON reply about friends and rides into records and judges their content, in two
 * separate steps. The fromJson readers check only that keys are present and have the right type,
 * and OnlineSocial::decode runs them over both lists. The isValid methods then check ranges,
 * allowed words and uniqueness, working from the whole reply down to each friend, ride and guest.
 * A record that was read is therefore not yet a valid one. Nothing here keeps state between calls.
 */
#include "social/OnlineSocial.h"

#include "online/WireJson.h"
#include "social/SocialRules.h"

#include <QSet>

namespace pm {

namespace {

// Compares exactly and with case, so "Friend" does not match "friend", and an empty value matches
// only if the set lists an empty string.
bool isOneOf(const QString &value, std::initializer_list<const char *> set)
{
    for (const char *s : set)
        if (value == QLatin1String(s))
            return true;
    return false;
}

bool isRsvp(const QString &value) { return isOneOf(value, {"host", "going", "pending", "declined"}); }

// Key picks the text that must be unique in the list. An empty list or a single item passes.
template <class T, class Key>
bool allDistinct(const QList<T> &list, Key key)
{
    QSet<QString> seen;
    for (const T &item : list) {
        const QString k = key(item);
        // Stops at the first repeat: for keys a, b, a the third item finds a in the set and the
        // result is false.
        if (seen.contains(k))
            return false;
        seen.insert(k);
    }
    return true;
}

} // namespace

std::optional<OnlineFriend> OnlineFriend::fromJson(const QJsonObject &object)
{
    JsonIn in(object);
    OnlineFriend f;
    f.username = in.requiredString(QStringLiteral("username"));
    f.name = in.requiredString(QStringLiteral("name"));
    f.status = in.requiredString(QStringLiteral("status"));
    f.live = in.requiredBool(QStringLiteral("live"));
    f.liveWorld = in.optionalString(QStringLiteral("liveWorld"));
    f.liveDemo = in.requiredBool(QStringLiteral("liveDemo"));
    // Asked once, after the last read, so one bad field drops the whole friend instead of leaving
    // a half-filled one.
    if (!in.ok())
        return std::nullopt;
    return f;
}

// The fields are also checked against each other: live is allowed only with status "friend", so an
// "incoming" request marked live fails. An absent or empty liveWorld passes, and other text must
// be a well-formed route id. That id is not required to go with live.
bool OnlineFriend::isValid() const
{
    return socialrules::isValidUsername(username) && socialrules::isValidDisplayName(name)
        && isOneOf(status, {"incoming", "outgoing", "friend"}) && (!live || status == QLatin1String("friend"))
        && (!liveWorld || liveWorld->isEmpty() || socialrules::isValidRouteID(*liveWorld));
}

std::optional<RideGuest> RideGuest::fromJson(const QJsonObject &object)
{
    JsonIn in(object);
    RideGuest g;
    g.username = in.requiredString(QStringLiteral("username"));
    g.name = in.requiredString(QStringLiteral("name"));
    g.rsvp = in.requiredString(QStringLiteral("rsvp"));
    if (!in.ok())
        return std::nullopt;
    return g;
}

bool RideGuest::isValid() const
{
    return socialrules::isValidUsername(username) && socialrules::isValidDisplayName(name) && isRsvp(rsvp);
}

std::optional<ScheduledRide> ScheduledRide::fromJson(const QJsonObject &object)
{
    JsonIn in(object);
    ScheduledRide r;
    r.id = in.requiredString(QStringLiteral("id"));
    r.title = in.requiredString(QStringLiteral("title"));
    r.host = in.requiredString(QStringLiteral("host"));
    r.world = in.requiredString(QStringLiteral("world"));
    r.routeName = in.requiredString(QStringLiteral("routeName"));
    r.startsAt = in.requiredDouble(QStringLiteral("startsAt"));
    r.band = in.requiredBool(QStringLiteral("band"));
    r.rsvp = in.requiredString(QStringLiteral("rsvp"));
    // The guests are moved in only when the array was read. Otherwise the list stays empty, and
    // the ok() check below decides about the ride.
    if (auto guests = wirejson::readArray<RideGuest>(in, QStringLiteral("guests"), true,
                                                     [](const QJsonObject &o) { return RideGuest::fromJson(o); }))
        r.guests = std::move(*guests);
    r.live = in.requiredBool(QStringLiteral("live"));
    if (!in.ok())
        return std::nullopt;
    return r;
}

// Up to 33 guests pass and 34 fail. The size is tested before the loop, so an oversized list is
// refused without looking at its guests. One bad guest, or two guests with the same username,
// makes the whole ride invalid.
bool ScheduledRide::isValid() const
{
    if (!socialrules::isValidRideID(id) || !socialrules::isValidUsername(host) || !socialrules::isValidTitle(title)
        || !socialrules::isValidRouteID(world) || !socialrules::isValidRouteName(routeName)
        || !socialrules::isValidStart(startsAt) || !isRsvp(rsvp) || guests.size() > 33)
        return false;
    for (const RideGuest &g : guests)
        if (!g.isValid())
            return false;
    return allDistinct(guests, [](const RideGuest &g) { return g.username; });
}

std::optional<OnlineSocial> OnlineSocial::decode(const QByteArray &body)
{
    // The lambda returns whatever it has read and does not ask ok() itself, unlike the fromJson
    // readers. The verdict on the body is left to decodeRecord.
    return wirejson::decodeRecord(body, [](JsonIn &in) {
        OnlineSocial s;
        s.username = in.requiredString(QStringLiteral("username"));
        if (auto friends = wirejson::readArray<OnlineFriend>(in, QStringLiteral("friends"), true,
                                                             [](const QJsonObject &o) { return OnlineFriend::fromJson(o); }))
            s.friends = std::move(*friends);
        if (auto rides = wirejson::readArray<ScheduledRide>(in, QStringLiteral("rides"), true,
                                                            [](const QJsonObject &o) { return ScheduledRide::fromJson(o); }))
            s.rides = std::move(*rides);
        return s;
    });
}

// One invalid friend or ride rejects the whole reply. Uniqueness is checked last, over usernames
// for friends and ids for rides, so two rides may share a title.
bool OnlineSocial::isValid() const
{
    if (!socialrules::isValidUsername(username))
        return false;
    for (const OnlineFriend &f : friends)
        if (!f.isValid())
            return false;
    for (const ScheduledRide &r : rides)
        if (!r.isValid())
            return false;
    return allDistinct(friends, [](const OnlineFriend &f) { return f.username; })
        && allDistinct(rides, [](const ScheduledRide &r) { return r.id; });
}

} // namespace pm
