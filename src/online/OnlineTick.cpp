/*
 * Takes a snapshot of a ride as a stream message and writes it as JSON. fromRide clamps the values
 * and leaves the optional fields for the caller to fill in before encode, which checks that the
 * numbers are finite and then serialises through toJson.
 */
#include "online/OnlineTick.h"

#include "reallife/RealTrack.h"
#include "ride/Ride.h"

#include <QJsonDocument>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

constexpr double speedCap = 45;
constexpr std::int64_t wattsCap = 4000;
constexpr std::int64_t rpmCap = 255;

// The smaller of the value and 45; a value that is not a number yields 45.
double cappedSpeed(double v)
{
    // std::min(v, speedCap) would return a NaN v unchanged, and encode would then reject the whole
    // tick. Negative speeds pass as they are.
    return std::isnan(v) ? speedCap : std::min(v, speedCap);
}

} // namespace

OnlineTick OnlineTick::fromRide(const Ride &ride, bool paused)
{
    const RiderKit kit = ride.rider.kit.value_or(RiderKit());
    OnlineTick t;
    if (ride.world.isRoute() && ride.world.track()) {
        const double length = ride.world.track()->length();
        // On a 1000 m route with an offset of 200, a ridden distance of 700 gives 900, while 850
        // passes the remaining 800 and gives 1000.
        t.distance = length - ride.routeOffset <= ride.distance ? length : ride.distance + ride.routeOffset;
    } else {
        t.distance = ride.distance + ride.routeOffset;
    }
    // When paused, these four fields keep their zero defaults.
    if (!paused) {
        t.speed = cappedSpeed(ride.speed);
        t.soloSpeed = cappedSpeed(ride.soloSpeed.value_or(ride.speed));
        t.watts = std::min(ride.watts, wattsCap);
        t.rpm = ride.rpm ? std::min(*ride.rpm, rpmCap) : 0;
    }
    t.ascent = ride.ascent;
    t.bike = kit.clubBikeOrDefault().key();
    t.color = RiderKit::customColor(u"jerseyColor", kit.design).value_or(RiderKit::finishRGB(kit.jersey));
    t.paused = paused;
    return t;
}

QJsonObject OnlineTick::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("type"), QStringLiteral("tick"));
    o.insert(QStringLiteral("distance"), distance);
    o.insert(QStringLiteral("speed"), speed);
    o.insert(QStringLiteral("soloSpeed"), soloSpeed);
    o.insert(QStringLiteral("ascent"), ascent);
    // std::int64_t may be long, which matches no QJsonValue constructor exactly; the cast avoids
    // an ambiguous call.
    o.insert(QStringLiteral("watts"), qint64(watts));
    o.insert(QStringLiteral("rpm"), qint64(rpm));
    o.insert(QStringLiteral("bike"), bike);
    o.insert(QStringLiteral("color"), qint64(color));
    o.insert(QStringLiteral("paused"), paused);
    // Presence decides here, not the value, so an empty design or a false friends flag is still
    // written.
    if (design)
        o.insert(QStringLiteral("design"), *design);
    // A coordinate without its partner is left out, though encode still requires it to be finite.
    if (latitude && longitude) {
        o.insert(QStringLiteral("latitude"), *latitude);
        o.insert(QStringLiteral("longitude"), *longitude);
    }
    if (friends)
        o.insert(QStringLiteral("friends"), *friends);
    return o;
}

std::optional<QByteArray> OnlineTick::encode() const
{
    // The JSON writer would put null for NaN and ∞; such a tick does not encode.
    const auto finite = [](std::optional<double> v) { return !v || std::isfinite(*v); };
    if (!finite(distance) || !finite(speed) || !finite(soloSpeed) || !finite(ascent) || !finite(latitude)
        || !finite(longitude))
        return std::nullopt;
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

} // namespace pm
