#pragma once

#include "garage/LookShelf.h"
#include "kit/RiderKit.h"
#include "ride/Rider.h"
#include "rider/RiderBody.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <optional>

namespace pm {

// What the garage reads from the ride session and the operations it calls there. The ride
// session implements it; tests use a fake.
class GarageHost
{
public:
    virtual ~GarageHost() = default;

    // The library's active rider (the first rider when no id matches).
    virtual const Rider &activeRider() const = 0;
    // The rider's career level.
    virtual int careerLevel() const = 0;
    // The session only renders previews: the design session is never started.
    virtual bool previewOnly() const = 0;
    // The career panel is open on its Garage tab and `rider` is still the active rider.
    virtual bool showsGarage(const QUuid &rider) const = 0;
    // Wears the kit (with the body of `bodySource` when given) when the career level allows it.
    virtual bool equipKit(const RiderKit &kit, const std::optional<Rider> &bodySource) = 0;
    // Stores the sharing flag on the active rider.
    virtual bool setShareDesign(bool share) = 0;
    // "Back to career" and "Close Garage".
    virtual void backToCareer() = 0;
    virtual void closeGarage() = 0;
    // The freehub audition: wheel revolutions per second (0 when none runs), its speed, stop.
    virtual double soundPreviewRPS() const = 0;
    virtual double soundPreviewKmh() const = 0;
    virtual void stopSound() = 0;
    // The studio's PNG still of a kit for "jersey", "rider" or "bike"; absent when it fails.
    virtual std::optional<QByteArray> still(const RiderKit &kit, const QString &view, const RiderBody &body) = 0;
    // The look shelf's saved looks on the active rider.
    virtual bool saveLooks(const lookshelf::Looks &) { return false; }
    virtual void removeLook(const QString &) {}
};

} // namespace pm
