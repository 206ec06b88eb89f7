#pragma once

#include "online/OnlineEvent.h"
#include "ride/RideWorld.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {
class RealTrack;
class RealTrackStore;
struct RealScenerySnapshot;
struct Ride;
}

namespace pm::earth {

// What the Real Life screens use of the ride session: the course, the live-scenery switch and
// the session's operations. The application implements it over its session; tests fake it.
class EarthSession : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The ride session provides it")
    Q_PROPERTY(bool liveEarth READ liveEarth WRITE setLiveEarth NOTIFY changed)
    Q_PROPERTY(bool preview READ preview NOTIFY changed)

public:
    using QObject::QObject;

    virtual pm::RideWorld world() const = 0;
    virtual bool preview() const = 0;      // no ride is under way
    virtual bool liveEarth() const = 0;
    virtual void setLiveEarth(bool on) = 0;
    virtual void selectWorld(const pm::RideWorld &world) = 0;
    virtual void routeRemoved(const pm::RealTrack &route) = 0;
    // The saved routes of this computer, which the Real Life pane lists, adds to and removes
    // from; none for a session that only renders preview images (it stores no route).
    virtual std::shared_ptr<const pm::RealTrackStore> routeStore() const = 0;
    // Switches the sheet to the world picker.
    Q_INVOKABLE virtual void showWorlds() = 0;
    // Opens the Real Life sheet, or the online sheet.
    Q_INVOKABLE virtual void openRoutes() = 0;
    Q_INVOKABLE virtual void openOnline() = 0;

    // The ride shown (the idle preview before a ride), and the live weather's status text.
    virtual const pm::Ride &ride() const = 0;
    virtual QString weatherStatus() const = 0;
    // The live scenery's status line and its latest snapshot (null while there is none).
    virtual QString sceneryStatus() const = 0;
    virtual std::shared_ptr<const pm::RealScenerySnapshot> scenerySnapshot() const = 0;
    // The online session: whether it can ride online, its room (empty: the public room) and the
    // room's label, and whether the rider's position is shared with the room.
    virtual bool canRideOnline() const = 0;
    virtual QString room() const = 0;
    virtual QString roomLabel() const = 0;
    virtual bool shareLocation() const = 0;
    virtual void setShareLocation(bool on) = 0;
    // The positions that the room's other riders share, in the order the session publishes them
    // (empty while the rider does not share).
    virtual QList<pm::RealLocation> locations() const = 0;
    // No sheet open, no result shown and not paused.
    virtual bool rideIsLive() const = 0;
    // The live map sheet is shown.
    virtual bool expandedMap() const = 0;
    Q_INVOKABLE virtual void setExpandedMap(bool on) = 0;

signals:
    void changed();
};

} // namespace pm::earth
