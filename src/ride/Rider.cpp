/*
 * Creates a rider with starting values, checks a rider against its allowed ranges, and converts it
 * to and from JSON. The two JSON directions must use the same keys, so a new field has to be added
 * to both. Reading is all or nothing: a part that fails to decode gives nullopt instead of a
 * half-filled rider. It does not apply the ranges, so a caller that needs them calls isValid() on
 * the result.
 */
#include "ride/Rider.h"

#include "base/TextRules.h"
#include "ride/JsonFields.h"

#include <cmath>

namespace pm {

// The id is random, so two default riders never count as the same one. A plain Rider{} has a null
// id and an empty name instead.
Rider Rider::makeDefault()
{
    Rider r;
    r.id = QUuid::createUuid();
    r.name = QStringLiteral("Rider");
    r.ftp = 220;
    r.weight = 75.0;
    return r;
}

bool Rider::isValid() const
{
    if (!textrules::isNameValid(name, 30))
        return false;
    if (ftp < 40 || ftp > 600)
        return false;
    // Written as a negated range so that NaN is rejected too; both ends, 25 and 250, are allowed.
    if (!(weight >= 25 && weight <= 250))
        return false;
    // An absent body profile passes, and so do an absent age or percentage within one.
    if (bodyProfile) {
        if (bodyProfile->height < 120 || bodyProfile->height > 225)
            return false;
        if (bodyProfile->age && (*bodyProfile->age < 18 || *bodyProfile->age > 83))
            return false;
        if (bodyProfile->percent && !(*bodyProfile->percent >= 1 && *bodyProfile->percent <= 75))
            return false;
    }
    if (speedSettings && !speedSettings->isValid())
        return false;
    return true;
}

QJsonObject Rider::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonout::uuidText(id));
    o.insert(QStringLiteral("name"), name);
    // The cast picks the 64-bit integer constructor of QJsonValue; where std::int64_t is `long`,
    // the call would be ambiguous without it.
    o.insert(QStringLiteral("ftp"), static_cast<qint64>(ftp));
    jsonout::putDouble(o, QStringLiteral("weight"), weight);
    if (bodyProfile)
        o.insert(QStringLiteral("bodyProfile"), bodyProfile->toJson());
    if (speedSettings)
        o.insert(QStringLiteral("speedSettings"), speedSettings->toJson());
    if (kit)
        o.insert(QStringLiteral("kit"), kit->toJson());
    // An empty map is still written, as an empty object, which keeps "no looks saved" apart from
    // an absent field.
    if (looks) {
        QJsonObject map;
        for (auto it = looks->constBegin(); it != looks->constEnd(); ++it)
            map.insert(it.key(), it.value().toJson());
        o.insert(QStringLiteral("looks"), map);
    }
    jsonout::putOptionalBool(o, QStringLiteral("shareDesign"), shareDesign);
    jsonout::putOptionalInt(o, QStringLiteral("weeklyMinutes"), weeklyMinutes);
    jsonout::putOptionalString(o, QStringLiteral("featuredBadgeID"), featuredBadgeID);
    jsonout::putOptionalString(o, QStringLiteral("trackedChallengeID"), trackedChallengeID);
    jsonout::putOptionalBool(o, QStringLiteral("showGhost"), showGhost);
    jsonout::putOptionalBool(o, QStringLiteral("trafficEnabled"), trafficEnabled);
    jsonout::putOptionalBool(o, QStringLiteral("hornMuted"), hornMuted);
    if (preferredWorld)
        o.insert(QStringLiteral("preferredWorld"), preferredWorld->toJson());
    return o;
}

std::optional<Rider> Rider::fromJson(const QJsonValue &value, const RideWorld::RouteLoader &routes)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    // Filled step by step, and handed out only if in.ok() holds after the last field has been
    // read.
    Rider r;
    r.id = in.requiredUuid(QStringLiteral("id"));
    r.name = in.requiredString(QStringLiteral("name"));
    r.ftp = in.requiredInt(QStringLiteral("ftp"));
    r.weight = in.requiredDouble(QStringLiteral("weight"));
    if (in.has(QStringLiteral("bodyProfile"))) {
        r.bodyProfile = BodyProfile::fromJson(object.value(QStringLiteral("bodyProfile")));
        // The key is there but its value did not decode. Going on would turn bad data into an
        // absent profile, so the whole rider fails; the other nested values follow the same rule.
        if (!r.bodyProfile)
            return std::nullopt;
    }
    if (in.has(QStringLiteral("speedSettings"))) {
        r.speedSettings = SpeedSettings::fromJson(object.value(QStringLiteral("speedSettings")));
        if (!r.speedSettings)
            return std::nullopt;
    }
    if (in.has(QStringLiteral("kit"))) {
        r.kit = RiderKit::fromJson(object.value(QStringLiteral("kit")));
        if (!r.kit)
            return std::nullopt;
    }
    if (const auto looks = in.optionalObject(QStringLiteral("looks"))) {
        QMap<QString, RiderKit> map;
        for (auto it = looks->constBegin(); it != looks->constEnd(); ++it) {
            auto kit = RiderKit::fromJson(it.value());
            // One look that does not decode rejects the whole rider, not just that look.
            if (!kit)
                return std::nullopt;
            map.insert(it.key(), *kit);
        }
        r.looks = map;
    }
    r.shareDesign = in.optionalBool(QStringLiteral("shareDesign"));
    r.weeklyMinutes = in.optionalInt(QStringLiteral("weeklyMinutes"));
    r.featuredBadgeID = in.optionalString(QStringLiteral("featuredBadgeID"));
    r.trackedChallengeID = in.optionalString(QStringLiteral("trackedChallengeID"));
    r.showGhost = in.optionalBool(QStringLiteral("showGhost"));
    r.trafficEnabled = in.optionalBool(QStringLiteral("trafficEnabled"));
    r.hornMuted = in.optionalBool(QStringLiteral("hornMuted"));
    if (in.has(QStringLiteral("preferredWorld"))) {
        // A "gpx-" world that `routes` cannot find comes back as vuraz, so a deleted route does
        // not stop the rider from loading; an unknown course does.
        r.preferredWorld = RideWorld::fromJson(object.value(QStringLiteral("preferredWorld")), routes);
        if (!r.preferredWorld)
            return std::nullopt;
    }
    if (!in.ok())
        return std::nullopt;
    return r;
}

} // namespace pm
