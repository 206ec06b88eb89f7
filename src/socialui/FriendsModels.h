#pragma once

#include "base/RowListModel.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"

namespace pm {

// The friends list's rows: the entries of the social data in rank order, by username. Roles:
// username, title, subtitle, subtitleColor, tint, avatar, live, incoming, outgoing, help, and
// isFriend (neither request) and joinable (a friend riding now).
class FriendsListModel : public pm::RowListModel
{
    Q_OBJECT

public:
    explicit FriendsListModel(QObject *parent = nullptr);

    void setEntries(const QList<OnlineFriend> &friends, const RouteList &tracks);
};

// The ride calendar's rows: the scheduled rides in the server's order, by rideId. Roles: rideId,
// title, month, day, time, host, course, courseSymbol, courseTint, status, statusColor.
class RideCalendarModel : public pm::RowListModel
{
    Q_OBJECT

public:
    explicit RideCalendarModel(QObject *parent = nullptr);

    void setRides(const QList<ScheduledRide> &rides, const RouteList &tracks, double now);
};

} // namespace pm
