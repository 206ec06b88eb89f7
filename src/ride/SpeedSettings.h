#pragma once

#include "ride/RoadSurface.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

// The rider's stored position, surface and power meter, with measured overrides of the speed
// model's estimates.
struct SpeedSettings
{
    enum class Position { automatic, upright, hoods, drops, aero };
    enum class PowerMeter { hub, crank };

    Position position = Position::automatic;
    RoadSurface surface = RoadSurface::paved;
    PowerMeter meter = PowerMeter::hub;
    std::optional<double> bikeKg; // kg
    std::optional<double> cda;    // m²
    std::optional<double> crr;

    bool operator==(const SpeedSettings &) const = default;

    // Each present override within its range (bounds inclusive; NaN fails).
    bool isValid() const;

    QJsonObject toJson() const;
    static std::optional<SpeedSettings> fromJson(const QJsonValue &value);

    static QString rawValue(Position position);
    static QString rawValue(PowerMeter meter);
    static std::optional<Position> positionFromRawValue(const QString &text);
    static std::optional<PowerMeter> meterFromRawValue(const QString &text);
    static QList<Position> allPositions();
    static QList<PowerMeter> allMeters();
};

// Texts the settings screen names the ranges with.
namespace speedsettingstext {
inline const QString bikeRange = QStringLiteral("Enter 4–60 kg for the bike including bottles and luggage.");
inline const QString cdaRange = QStringLiteral("Enter a drag area between 0.12 and 1.20 m².");
inline const QString crrRange = QStringLiteral("Enter a rolling coefficient between 0.001 and 0.080.");
} // namespace speedsettingstext

} // namespace pm
