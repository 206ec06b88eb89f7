#pragma once

#include "social/OnlineSocial.h"
#include "social/RideJoin.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The friends list's rows: the entries of the social data in rank order.
class FriendsListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends pane")

public:
    enum Role {
        UsernameRole = Qt::UserRole + 1, TitleRole, SubtitleRole, SubtitleColorRole, TintRole, AvatarRole,
        LiveRole, IncomingRole, OutgoingRole, HelpRole
    };
    using QAbstractListModel::QAbstractListModel;

    void setEntries(const QList<OnlineFriend> &friends, const RouteList &tracks);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<OnlineFriend> m_rows;
    RouteList m_tracks;
};

// The ride calendar's rows: the scheduled rides in the server's order.
class RideCalendarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the friends pane")

public:
    enum Role {
        RideIdRole = Qt::UserRole + 1, TitleRole, MonthRole, DayRole, TimeRole, HostRole, CourseRole,
        CourseSymbolRole, CourseTintRole, StatusRole, StatusColorRole
    };
    using QAbstractListModel::QAbstractListModel;

    void setRides(const QList<ScheduledRide> &rides, const RouteList &tracks, double now);
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<ScheduledRide> m_rows;
    RouteList m_tracks;
    double m_now = 0;
};

} // namespace pm
