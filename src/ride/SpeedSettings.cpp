/*
 * Converts the rider's speed settings to and from JSON and checks the measured overrides. Each
 * enum has a text function, a list of its values and a parser that searches the list for a
 * matching text, so the three must be extended together. toJson() writes these texts and
 * fromJson() reads them back, which makes them a storage format: changing one stops older settings
 * from loading. Reading does not apply the ranges; isValid() is a separate call.
 */
#include "ride/SpeedSettings.h"

#include "ride/JsonFields.h"

namespace pm {

QString rawValue(RoadSurface surface)
{
    switch (surface) {
    case RoadSurface::paved: return QStringLiteral("paved");
    case RoadSurface::hardpack: return QStringLiteral("hardpack");
    case RoadSurface::loose: return QStringLiteral("loose");
    }
    return {};
}

// A surface missing from this list could be written but not parsed back.
QList<RoadSurface> allRoadSurfaces()
{
    return {RoadSurface::paved, RoadSurface::hardpack, RoadSurface::loose};
}

// The match is exact and case-sensitive: "Paved" gives no value.
std::optional<RoadSurface> roadSurfaceFromRawValue(const QString &text)
{
    for (RoadSurface s : allRoadSurfaces()) {
        if (rawValue(s) == text)
            return s;
    }
    return std::nullopt;
}

namespace {
// An absent value passes, as it means there is no override to check.
bool inRange(const std::optional<double> &value, double lo, double hi)
{
    // A NaN fails both comparisons and so fails the check.
    return !value || (*value >= lo && *value <= hi);
}
} // namespace

bool SpeedSettings::isValid() const
{
    return inRange(bikeKg, 4, 60) && inRange(cda, 0.12, 1.20) && inRange(crr, 0.001, 0.080);
}

QString SpeedSettings::rawValue(Position position)
{
    switch (position) {
    case Position::automatic: return QStringLiteral("Auto");
    case Position::upright: return QStringLiteral("Upright");
    case Position::hoods: return QStringLiteral("Hoods");
    case Position::drops: return QStringLiteral("Drops");
    case Position::aero: return QStringLiteral("Aero");
    }
    return {};
}

// Any value other than hub yields the crank text.
QString SpeedSettings::rawValue(PowerMeter meter)
{
    return meter == PowerMeter::hub ? QStringLiteral("Trainer / hub") : QStringLiteral("Pedals / crank");
}

QList<SpeedSettings::Position> SpeedSettings::allPositions()
{
    return {Position::automatic, Position::upright, Position::hoods, Position::drops, Position::aero};
}

QList<SpeedSettings::PowerMeter> SpeedSettings::allMeters()
{
    return {PowerMeter::hub, PowerMeter::crank};
}

std::optional<SpeedSettings::Position> SpeedSettings::positionFromRawValue(const QString &text)
{
    for (Position p : allPositions()) {
        if (rawValue(p) == text)
            return p;
    }
    return std::nullopt;
}

std::optional<SpeedSettings::PowerMeter> SpeedSettings::meterFromRawValue(const QString &text)
{
    for (PowerMeter m : allMeters()) {
        if (rawValue(m) == text)
            return m;
    }
    return std::nullopt;
}

QJsonObject SpeedSettings::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("position"), rawValue(position));
    // The qualifier is needed because the member rawValue() overloads hide the namespace function
    // for surfaces.
    o.insert(QStringLiteral("surface"), pm::rawValue(surface));
    o.insert(QStringLiteral("meter"), rawValue(meter));
    jsonout::putOptionalDouble(o, QStringLiteral("bikeKg"), bikeKg);
    jsonout::putOptionalDouble(o, QStringLiteral("cda"), cda);
    jsonout::putOptionalDouble(o, QStringLiteral("crr"), crr);
    return o;
}

// All or nothing: a value that is not an object, a failed read or an unknown enum text rejects the
// whole record instead of falling back to defaults.
std::optional<SpeedSettings> SpeedSettings::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    const auto position = positionFromRawValue(in.requiredString(QStringLiteral("position")));
    const auto surface = roadSurfaceFromRawValue(in.requiredString(QStringLiteral("surface")));
    const auto meter = meterFromRawValue(in.requiredString(QStringLiteral("meter")));
    SpeedSettings s;
    s.bikeKg = in.optionalDouble(QStringLiteral("bikeKg"));
    s.cda = in.optionalDouble(QStringLiteral("cda"));
    s.crr = in.optionalDouble(QStringLiteral("crr"));
    // This check must precede the dereferences below, since an unknown text leaves its optional
    // empty.
    if (!in.ok() || !position || !surface || !meter)
        return std::nullopt;
    s.position = *position;
    s.surface = *surface;
    s.meter = *meter;
    return s;
}

} // namespace pm
