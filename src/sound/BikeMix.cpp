/*
 * Converts the rider's levels to JSON bytes and back. fromJson() checks only presence and type,
 * and stored() adds the range check, so a level of 1.5 decodes but makes stored() return the
 * defaults. The key names are spelled out in both toJson() and fromJson() and must match, or
 * written mixes no longer decode.
 */
#include "sound/BikeMix.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>
#include <cmath>

namespace pm::sound {

std::optional<QByteArray> BikeMix::toJson() const
{
    // Qt would write such a value as null, which fromJson() then rejects.
    for (double v : {master, hub, drivetrain, tyres, wind})
        if (!std::isfinite(v))
            return std::nullopt;
    QJsonObject o;
    o.insert(QStringLiteral("enabled"), enabled);
    o.insert(QStringLiteral("desktop"), desktop);
    o.insert(QStringLiteral("master"), master);
    o.insert(QStringLiteral("hub"), hub);
    o.insert(QStringLiteral("drivetrain"), drivetrain);
    o.insert(QStringLiteral("tyres"), tyres);
    o.insert(QStringLiteral("wind"), wind);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<BikeMix> BikeMix::fromJson(const QByteArray &json)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue on = o.value(QStringLiteral("enabled"));
    const QJsonValue desk = o.value(QStringLiteral("desktop"));
    // A missing key reads as undefined, which is not a Boolean, so this test also catches absent
    // keys. Extra keys are ignored.
    if (!on.isBool() || !desk.isBool())
        return std::nullopt;
    BikeMix mix;
    mix.enabled = on.toBool();
    mix.desktop = desk.toBool();
    struct Level { const char *key; double BikeMix::*field; };
    for (const Level &level : {Level{"master", &BikeMix::master}, Level{"hub", &BikeMix::hub},
                               Level{"drivetrain", &BikeMix::drivetrain}, Level{"tyres", &BikeMix::tyres},
                               Level{"wind", &BikeMix::wind}}) {
        const QJsonValue v = o.value(QLatin1String(level.key));
        if (!v.isDouble())
            return std::nullopt;
        mix.*level.field = v.toDouble();
    }
    return mix;
}

BikeMix BikeMix::stored(const std::optional<QByteArray> &json)
{
    if (!json)
        return {};
    const std::optional<BikeMix> mix = fromJson(*json);
    if (!mix)
        return {};
    // The negated form also refuses NaN, for which both comparisons are false. One bad level
    // discards the whole mix, switches included.
    for (double v : {mix->master, mix->hub, mix->drivetrain, mix->tyres, mix->wind})
        if (!(v >= 0 && v <= 1))
            return {};
    return *mix;
}

// The master level is left out; the default mix gives 0.92, from the hub.
double BikeMix::loudestVoice() const { return std::max({hub, drivetrain, tyres, wind}); }

} // namespace pm::sound
