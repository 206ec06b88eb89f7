/*
 * Offers the calls of a rider library over plain lists that last as long as the object. Loading
 * ignores its folder and gives the default library, saving drops what it is given, and of the ride
 * calls only saveRide leaves a trace, in the history.
 */
#pragma once

#include "ride/RidePoint.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"
#include "ride/Workout.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <exception>
#include <memory>

namespace pm {
class RealTrack;
}

// Stand-in for the rider library until it lands: riders, the active rider, workouts and
// history in memory only. Nothing is read or written.
namespace pm::app {

class LibraryStandInError : public std::exception
{
public:
    const QString &message() const { return m_message; }

private:
    QString m_message = QStringLiteral("The library is not available in this build.");
};

struct ActivityFilesStandIn
{
};

struct LibraryStandIn
{
    QList<pm::Rider> riders;
    QUuid active;
    QList<pm::Workout> workouts;
    QList<pm::RideSummary> history;

    static LibraryStandIn makeDefault()
    {
        LibraryStandIn l;
        l.riders.append(pm::Rider::makeDefault());
        // The active id is copied from the rider just added, so it names an entry of the list from
        // the start.
        l.active = l.riders.first().id;
        return l;
    }
    static LibraryStandIn load(const QString &) { return makeDefault(); }
    static QString defaultFolder() { return {}; }
    void save(const QString &) const {}
    void recordRide(const pm::RideSummary &, const QList<pm::RidePoint> &) {}
    void saveRide(const pm::RideSummary &summary, const QList<pm::RidePoint> &, std::shared_ptr<const pm::RealTrack>,
                  const QString &, const ActivityFilesStandIn &)
    {
        // Newest first: after rides A and B the history reads B, A. Points, track and files are
        // ignored.
        history.prepend(summary);
    }
    static QString saveRideFiles(const pm::RideSummary &, const QList<pm::RidePoint> &,
                                 std::shared_ptr<const pm::RealTrack>, const QString &, const ActivityFilesStandIn &)
    {
        return {};
    }
};

} // namespace pm::app
