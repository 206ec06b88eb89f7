#include "online/OnlineEvent.h"

#include "online/WireJson.h"
#include "ride/JsonFields.h"
#include "ride/TextRules.h"

namespace pm {

namespace {

constexpr std::int64_t colorMax = 4294967295LL;
constexpr int nameMaxCharacters = 30;

} // namespace

std::optional<OnlineRider> OnlineRider::fromJson(const QJsonObject &object)
{
    JsonIn in(object);
    OnlineRider r;
    r.id = in.requiredString(QStringLiteral("id"));
    r.name = in.requiredString(QStringLiteral("name"));
    r.distance = in.requiredDouble(QStringLiteral("distance"));
    r.speed = in.requiredDouble(QStringLiteral("speed"));
    r.watts = in.requiredInt(QStringLiteral("watts"));
    r.rpm = in.requiredInt(QStringLiteral("rpm"));
    r.bike = in.requiredString(QStringLiteral("bike"));
    r.color = in.requiredInt(QStringLiteral("color"));
    r.green = in.requiredBool(QStringLiteral("green"));
    r.demo = in.requiredBool(QStringLiteral("demo"));
    r.design = in.optionalString(QStringLiteral("design"));
    if (!in.ok() || r.color < 0 || r.color > colorMax)
        return std::nullopt;
    return r;
}

std::optional<RealLocation> RealLocation::fromJson(const QJsonObject &object)
{
    JsonIn in(object);
    RealLocation l;
    l.id = in.requiredString(QStringLiteral("id"));
    l.name = in.requiredString(QStringLiteral("name"));
    l.latitude = in.requiredDouble(QStringLiteral("latitude"));
    l.longitude = in.requiredDouble(QStringLiteral("longitude"));
    l.trackID = in.requiredString(QStringLiteral("trackID"));
    if (!in.ok())
        return std::nullopt;
    return l;
}

std::optional<OnlineState> OnlineState::fromJson(const QJsonObject &object)
{
    JsonIn in(object);
    OnlineState s;
    s.count = in.requiredInt(QStringLiteral("count"));
    if (auto riders = wirejson::readArray<OnlineRider>(in, QStringLiteral("riders"), false,
                                                       [](const QJsonObject &o) { return OnlineRider::fromJson(o); }))
        s.riders = std::move(*riders);
    s.green = in.requiredBool(QStringLiteral("green"));
    s.pace = in.requiredDouble(QStringLiteral("pace"));
    s.leader = in.requiredString(QStringLiteral("leader"));
    s.best = in.requiredDouble(QStringLiteral("best"));
    s.last = in.requiredDouble(QStringLiteral("last"));
    s.designs = in.optionalBool(QStringLiteral("designs"));
    s.mapAvailable = in.optionalBool(QStringLiteral("mapAvailable"));
    s.locations = wirejson::readArray<RealLocation>(in, QStringLiteral("locations"), false,
                                                    [](const QJsonObject &o) { return RealLocation::fromJson(o); });
    if (!in.ok())
        return std::nullopt;
    return s;
}

bool OnlineState::isAccepted() const
{
    // Written so that a value that is not a number fails every test.
    return count >= 1 && pace >= 0 && pace <= 24 && best >= 0 && best <= 86400 && last >= 0 && last <= 86400
        && textrules::characterCount(leader) <= nameMaxCharacters;
}

std::variant<OnlineEvent, OnlineError, DecodingError> OnlineEvent::decode(const QByteArray &message)
{
    auto parsed = wirejson::parseObject(message);
    if (auto *error = std::get_if<DecodingError>(&parsed))
        return *error;
    const QJsonObject &object = std::get<QJsonObject>(parsed);

    // The envelope first.
    JsonIn header(object);
    const QString type = header.requiredString(QStringLiteral("type"));
    const std::optional<QString> name = header.optionalString(QStringLiteral("name"));
    if (!header.ok())
        return DecodingError{QStringLiteral("bad message envelope")};

    if (type == QLatin1String("state")) {
        std::optional<OnlineState> state = OnlineState::fromJson(object);
        if (!state)
            return DecodingError{QStringLiteral("bad room state")};
        if (!state->isAccepted())
            return OnlineError::badResponse();
        OnlineEvent event;
        event.kind = Kind::state;
        event.state = std::move(*state);
        return event;
    }
    if (type == QLatin1String("cheer")) {
        if (!name || name->isEmpty() || textrules::characterCount(*name) > nameMaxCharacters)
            return OnlineError::badResponse();
        OnlineEvent event;
        event.kind = Kind::cheer;
        event.cheerName = *name;
        return event;
    }
    return OnlineError::badResponse();
}

} // namespace pm
