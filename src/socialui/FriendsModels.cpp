/*
 * Turns friends and scheduled rides into rows that hold finished texts and colours, so a view
 * needs no rules of its own. Each setter rebuilds the full list and passes it to setRows. The map
 * keys must match the role names in the constructors.
 */
#include "socialui/FriendsModels.h"

#include "socialui/FriendsRules.h"
#include "socialui/PlannerTimes.h"
#include "ui/Palette.h"

namespace pm {

FriendsListModel::FriendsListModel(QObject *parent)
    : RowListModel({"username", "title", "subtitle", "subtitleColor", "tint", "avatar", "live", "incoming", "outgoing",
                    "help", "isFriend", "joinable"},
                   "username", parent)
{
}

void FriendsListModel::setEntries(const QList<OnlineFriend> &friends, const RouteList &tracks)
{
    QList<QVariantMap> rows;
    // The order of the rows comes from ranked, not from the order of the list passed in.
    for (const OnlineFriend &f : friends::ranked(friends)) {
        // Any status other than these two counts as a friend. A live entry with status "incoming"
        // gets isFriend false and joinable false; the same entry as a friend gets true for both.
        const bool incoming = f.status == QStringLiteral("incoming"), outgoing = f.status == QStringLiteral("outgoing");
        const auto subtitle = friends::rowSubtitle(f, tracks);
        rows << QVariantMap{{QStringLiteral("username"), f.username},
                            {QStringLiteral("title"), friends::rowTitle(f)},
                            {QStringLiteral("subtitle"), subtitle.text},
                            {QStringLiteral("subtitleColor"), ui::Palette::colour(subtitle.tint)},
                            {QStringLiteral("tint"), ui::Palette::colour(friends::friendTint(f))},
                            {QStringLiteral("avatar"), friends::avatarLetter(f.name)},
                            {QStringLiteral("live"), f.live},
                            {QStringLiteral("incoming"), incoming},
                            {QStringLiteral("outgoing"), outgoing},
                            {QStringLiteral("help"), f.name + QStringLiteral(" · @") + f.username},
                            {QStringLiteral("isFriend"), !incoming && !outgoing},
                            {QStringLiteral("joinable"), !incoming && !outgoing && f.live}};
    }
    setRows(rows);
}

RideCalendarModel::RideCalendarModel(QObject *parent)
    : RowListModel({"rideId", "title", "month", "day", "time", "host", "course", "courseSymbol", "courseTint", "status",
                    "statusColor"},
                   "rideId", parent)
{
}

// The status label and colour are worked out for the given time and stored in the row. They do not
// move on by themselves, so call this again as time passes.
void RideCalendarModel::setRides(const QList<ScheduledRide> &rides, const RouteList &tracks, double now)
{
    QList<QVariantMap> rows;
    for (const ScheduledRide &r : rides) {
        // The tint can be empty, in which case the row takes mint; test it before reading the
        // value.
        const auto tint = friends::courseTint(r.world, tracks);
        const auto status = friends::rideStatus(r, now);
        // Month, day and time are three texts made from the same startsAt, so a view can lay them
        // out separately.
        rows << QVariantMap{{QStringLiteral("rideId"), r.id},
                            {QStringLiteral("title"), r.title},
                            {QStringLiteral("month"), plannertimes::monthAbbreviation(r.startsAt)},
                            {QStringLiteral("day"), plannertimes::dayOfMonth(r.startsAt)},
                            {QStringLiteral("time"), plannertimes::timeOfDay(r.startsAt)},
                            {QStringLiteral("host"), QStringLiteral("@") + r.host},
                            {QStringLiteral("course"), friends::courseLabel(r, tracks)},
                            {QStringLiteral("courseSymbol"), friends::courseSymbol(r.world)},
                            {QStringLiteral("courseTint"), tint ? ui::Palette::opaque(*tint) : ui::Palette::mint()},
                            {QStringLiteral("status"), status.label},
                            {QStringLiteral("statusColor"), ui::Palette::colour(status.tint)}};
    }
    setRows(rows);
}

} // namespace pm
