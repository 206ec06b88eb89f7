#pragma once

#include "kit/RiderKit.h"
#include "kit/BodyProfile.h"
#include "ride/RideWorld.h"
#include "ride/SpeedSettings.h"

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace pm {

// A local rider profile.
struct Rider
{
    QUuid id;
    QString name;
    std::int64_t ftp = 220; // W
    double weight = 75;     // kg
    std::optional<BodyProfile> bodyProfile;
    std::optional<SpeedSettings> speedSettings;
    std::optional<RiderKit> kit;
    std::optional<QMap<QString, RiderKit>> looks; // saved looks by the name the rider gave them
    std::optional<bool> shareDesign;
    std::optional<std::int64_t> weeklyMinutes;
    std::optional<QString> featuredBadgeID;
    std::optional<QString> trackedChallengeID;
    std::optional<bool> showGhost;
    std::optional<bool> trafficEnabled; // only true switches traffic on
    std::optional<bool> hornMuted;
    std::optional<RideWorld> preferredWorld;

    bool operator==(const Rider &) const = default;

    // A rider made without values: a new random id, "Rider", 220 W, 75 kg, nothing optional.
    static Rider makeDefault();

    bool isValid() const;

    QJsonObject toJson() const;
    // `routes` finds the preferred world when it is a saved route.
    static std::optional<Rider> fromJson(const QJsonValue &value, const RideWorld::RouteLoader &routes = {});
};

// The texts the editors name the rider's limits with.
namespace ridertext {
inline const QString profileRule = QStringLiteral("Use a name up to 30 characters and 40–600 W FTP.");
inline const QString heightRange = QStringLiteral("Enter a height from 120 to 225 cm.");
inline const QString weightRange = QStringLiteral("Enter a weight from 25 to 250 kg.");
inline const QString bodyFatRange = QStringLiteral("Enter a body fat value from 1 to 75%.");
} // namespace ridertext

} // namespace pm
