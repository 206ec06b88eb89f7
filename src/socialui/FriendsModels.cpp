#include "socialui/FriendsModels.h"

#include "socialui/FriendsRules.h"
#include "socialui/PlannerTimes.h"
#include "ui/Palette.h"

namespace pm {

void FriendsListModel::setEntries(const QList<OnlineFriend> &friends, const RouteList &tracks)
{
    beginResetModel();
    m_rows = friends::ranked(friends);
    m_tracks = tracks;
    endResetModel();
}

int FriendsListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FriendsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const OnlineFriend &f = m_rows.at(index.row());
    switch (role) {
    case UsernameRole: return f.username;
    case TitleRole: return friends::rowTitle(f);
    case SubtitleRole: return friends::rowSubtitle(f, m_tracks).text;
    case SubtitleColorRole: return friends::tintColor(friends::rowSubtitle(f, m_tracks).tint);
    case TintRole: return friends::tintColor(friends::friendTint(f));
    case AvatarRole: return friends::avatarLetter(f.name);
    case LiveRole: return f.live;
    case IncomingRole: return f.status == QStringLiteral("incoming");
    case OutgoingRole: return f.status == QStringLiteral("outgoing");
    case HelpRole: return f.name + QStringLiteral(" · @") + f.username;
    default: return {};
    }
}

QHash<int, QByteArray> FriendsListModel::roleNames() const
{
    return {{UsernameRole, "username"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"},
            {SubtitleColorRole, "subtitleColor"}, {TintRole, "tint"}, {AvatarRole, "avatar"}, {LiveRole, "live"},
            {IncomingRole, "incoming"}, {OutgoingRole, "outgoing"}, {HelpRole, "help"}};
}

void RideCalendarModel::setRides(const QList<ScheduledRide> &rides, const RouteList &tracks, double now)
{
    beginResetModel();
    m_rows = rides;
    m_tracks = tracks;
    m_now = now;
    endResetModel();
}

int RideCalendarModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant RideCalendarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ScheduledRide &r = m_rows.at(index.row());
    switch (role) {
    case RideIdRole: return r.id;
    case TitleRole: return r.title;
    case MonthRole: return plannertimes::monthAbbreviation(r.startsAt);
    case DayRole: return plannertimes::dayOfMonth(r.startsAt);
    case TimeRole: return plannertimes::timeOfDay(r.startsAt);
    case HostRole: return QStringLiteral("@") + r.host;
    case CourseRole: return friends::courseLabel(r, m_tracks);
    case CourseSymbolRole: return friends::courseSymbol(r.world);
    case CourseTintRole: {
        const auto tint = friends::courseTint(r.world, m_tracks);
        return tint ? friends::rgbColor(*tint) : ui::Palette::mint();
    }
    case StatusRole: return friends::rideStatus(r, m_now).label;
    case StatusColorRole: return friends::tintColor(friends::rideStatus(r, m_now).tint);
    default: return {};
    }
}

QHash<int, QByteArray> RideCalendarModel::roleNames() const
{
    return {{RideIdRole, "rideId"}, {TitleRole, "title"}, {MonthRole, "month"}, {DayRole, "day"},
            {TimeRole, "time"}, {HostRole, "host"}, {CourseRole, "course"}, {CourseSymbolRole, "courseSymbol"},
            {CourseTintRole, "courseTint"}, {StatusRole, "status"}, {StatusColorRole, "statusColor"}};
}

} // namespace pm
