#include "social/SocialReplies.h"

#include "online/OnlineRules.h"
#include "online/WireJson.h"

namespace pm {

std::optional<SocialDestination> SocialDestination::decode(const QByteArray &body)
{
    const auto parsed = wirejson::parseObject(body);
    if (!std::holds_alternative<QJsonObject>(parsed))
        return std::nullopt;
    JsonIn in(std::get<QJsonObject>(parsed));
    SocialDestination d;
    d.world = in.requiredString(QStringLiteral("world"));
    d.room = in.requiredString(QStringLiteral("room"));
    d.band = in.requiredBool(QStringLiteral("band"));
    d.demo = in.requiredBool(QStringLiteral("demo"));
    d.distance = in.requiredDouble(QStringLiteral("distance"));
    if (!in.ok())
        return std::nullopt;
    return d;
}

std::optional<SocialAcknowledgement> SocialAcknowledgement::decode(const QByteArray &body)
{
    const auto parsed = wirejson::parseObject(body);
    if (!std::holds_alternative<QJsonObject>(parsed))
        return std::nullopt;
    JsonIn in(std::get<QJsonObject>(parsed));
    SocialAcknowledgement a{in.requiredBool(QStringLiteral("ok"))};
    if (!in.ok())
        return std::nullopt;
    return a;
}

std::optional<SocialFailure> SocialFailure::decode(const QByteArray &body)
{
    const auto parsed = wirejson::parseObject(body);
    if (!std::holds_alternative<QJsonObject>(parsed))
        return std::nullopt;
    JsonIn in(std::get<QJsonObject>(parsed));
    SocialFailure f{in.requiredString(QStringLiteral("error"))};
    if (!in.ok())
        return std::nullopt;
    return f;
}

bool SocialFailure::isShowable() const
{
    return onlinerules::isPlainName(error, 180);
}

} // namespace pm
