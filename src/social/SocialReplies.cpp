/*
 * Decodes the JSON replies of the social API into small records. Each decoder gives decodeRecord a
 * lambda that reads the required fields, and passes on its optional, which callers must test
 * before use.
 */
#include "social/SocialReplies.h"

#include "online/OnlineRules.h"
#include "online/WireJson.h"

namespace pm {

std::optional<SocialDestination> SocialDestination::decode(const QByteArray &body)
{
    return wirejson::decodeRecord(body, [](JsonIn &in) {
        // No range is applied to the values in this lambda; what they mean for the ride is settled
        // later, in RideJoin::fromDestination.
        SocialDestination d;
        d.world = in.requiredString(QStringLiteral("world"));
        d.room = in.requiredString(QStringLiteral("room"));
        d.band = in.requiredBool(QStringLiteral("band"));
        d.demo = in.requiredBool(QStringLiteral("demo"));
        d.distance = in.requiredDouble(QStringLiteral("distance"));
        return d;
    });
}

std::optional<SocialAcknowledgement> SocialAcknowledgement::decode(const QByteArray &body)
{
    return wirejson::decodeRecord(body, [](JsonIn &in) { return SocialAcknowledgement{in.requiredBool(QStringLiteral("ok"))}; });
}

std::optional<SocialFailure> SocialFailure::decode(const QByteArray &body)
{
    return wirejson::decodeRecord(body, [](JsonIn &in) { return SocialFailure{in.requiredString(QStringLiteral("error"))}; });
}

bool SocialFailure::isShowable() const
{
    // The limit of 180 keeps a long server text off the screen; judge then answers badResponse
    // instead.
    return onlinerules::isPlainName(error, 180);
}

} // namespace pm
