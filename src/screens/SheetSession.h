#pragma once

#include "library/Library.h"
#include "library/Sheet.h"
#include "ride/Ride.h"

#include <QObject>
#include <QString>

namespace pm::screens {

// What the setup screens (speed model, world picker, the setup sheet's shortcuts, the traffic
// prompt and controls) read from the ride session and ask it to do. The host announces every
// change of what it reports with `changed`.
class SheetSession : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual const Library &library() const = 0;
    // The input chosen for the next ride.
    virtual RideInput source() const = 0;
    // True while no ride is in progress (the idle preview runs).
    virtual bool preview() const = 0;
    // The world chosen for the next ride.
    virtual RideWorld world() const = 0;
    // The ride in progress (or the preview ride).
    virtual const Ride &ride() const = 0;
    // The ride is on screen: no sheet, no result, not paused, not the preview, not held by the
    // start gate.
    virtual bool rideShowing() const = 0;
    virtual bool trafficEnabled() const = 0;
    virtual bool hornMuted() const = 0;
    virtual bool startOnDesktop() const = 0;

    // Stores the active rider's speed settings; false when refused.
    virtual bool saveSpeedSettings(const SpeedSettings &settings) = 0;
    virtual void selectWorld(const RideWorld &world) = 0;
    // Sets the session's sheet, with the change hook.
    virtual void setPanel(Sheet panel) = 0;
    // Opens a sheet the full way (the ride's preparations first).
    virtual void openPanel(Sheet panel) = 0;
    virtual void setTraffic(bool on) = 0;
    virtual void toggleHornMuted() = 0;
    virtual void reportTraffic(int passId) = 0;

signals:
    void changed();
};

// The active rider of a library: the one it marks active, else the first; none when empty.
const Rider *activeRider(const Library &library);

} // namespace pm::screens
