/*
 * Converts one ride sample to and from a JSON object. Both directions spell out the same key
 * names, so a key renamed in one must be renamed in the other, and objects already stored would
 * still carry the old name.
 */
#include "ride/RidePoint.h"

#include "ride/JsonFields.h"

namespace pm {

QJsonObject RidePoint::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("second"), static_cast<qint64>(second));
    o.insert(QStringLiteral("watts"), static_cast<qint64>(watts));
    jsonout::putOptionalInt(o, QStringLiteral("cadence"), cadence);
    jsonout::putOptionalInt(o, QStringLiteral("heart"), heart);
    jsonout::putDouble(o, QStringLiteral("distance"), distance);
    jsonout::putDouble(o, QStringLiteral("speed"), speed);
    jsonout::putDouble(o, QStringLiteral("grade"), grade);
    jsonout::putOptionalInt(o, QStringLiteral("gear"), gear);
    jsonout::putOptionalInt(o, QStringLiteral("erg"), erg);
    return o;
}

std::optional<RidePoint> RidePoint::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    JsonIn in(object);
    // The reads split into required and optional as the struct does: the std::optional fields may
    // be absent, the plain ones may not.
    RidePoint p;
    p.second = in.requiredInt(QStringLiteral("second"));
    p.watts = in.requiredInt(QStringLiteral("watts"));
    p.cadence = in.optionalInt(QStringLiteral("cadence"));
    p.heart = in.optionalInt(QStringLiteral("heart"));
    p.distance = in.requiredDouble(QStringLiteral("distance"));
    p.speed = in.requiredDouble(QStringLiteral("speed"));
    p.grade = in.requiredDouble(QStringLiteral("grade"));
    p.gear = in.optionalInt(QStringLiteral("gear"));
    p.erg = in.optionalInt(QStringLiteral("erg"));
    // The reader is asked once, after the last field, so the caller gets a whole sample or none.
    if (!in.ok())
        return std::nullopt;
    return p;
}

} // namespace pm
