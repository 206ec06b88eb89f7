#pragma once

#include "reallife/RealTrack.h"
#include "social/OnlineSocial.h"

#include <memory>
#include <vector>

namespace pm::test {

// A straight GPX route of `length` metres heading east, named `name`.
inline std::shared_ptr<const RealTrack> straightRoute(const QString &id, const QString &reverseID, const QString &name,
                                                      double length = 2000)
{
    std::vector<Double3> samples;
    const int steps = int(length / 4);
    for (int k = 0; k <= steps; ++k)
        samples.push_back({length * k / steps, 10, 0});
    return RealTrack::make(id, reverseID, name, QString(), length, TrackMap(53.5, 10), std::move(samples));
}

inline OnlineFriend friendEntry(const QString &username, const QString &status, bool live = false,
                                std::optional<QString> liveWorld = std::nullopt)
{
    OnlineFriend f;
    f.username = username;
    f.name = username.left(1).toUpper() + username.mid(1);
    f.status = status;
    f.live = live;
    f.liveWorld = liveWorld;
    return f;
}

inline ScheduledRide rideEntry(const QString &id, double startsAt, const QString &rsvp, bool live = false,
                               const QString &world = QStringLiteral("fjord"), const QString &routeName = QString())
{
    ScheduledRide r;
    r.id = id;
    r.title = QStringLiteral("Ride ") + id;
    r.host = QStringLiteral("ana_1");
    r.world = world;
    r.routeName = routeName;
    r.startsAt = startsAt;
    r.rsvp = rsvp;
    r.live = live;
    return r;
}

} // namespace pm::test
