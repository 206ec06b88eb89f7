/*
 * Decodes the statistics and leaderboard replies, each with one reader callback handed to
 * decodeRecord. Both return an optional, so a caller must check it before use.
 */
#include "online/OnlineStats.h"

#include "online/WireJson.h"

namespace pm {

std::optional<OnlineStats> OnlineStats::decode(const QByteArray &body)
{
    return wirejson::decodeRecord(body, [](JsonIn &in) {
        OnlineStats s;
        s.name = in.requiredString(QStringLiteral("name"));
        s.meters = in.requiredDouble(QStringLiteral("meters"));
        s.ascent = in.requiredDouble(QStringLiteral("ascent"));
        s.seconds = in.requiredDouble(QStringLiteral("seconds"));
        s.rides = in.requiredInt(QStringLiteral("rides"));
        s.wins = in.requiredInt(QStringLiteral("wins"));
        // The ranks go into optionals, so an unranked account is told apart from any number a rank
        // could hold.
        s.distanceRank = in.optionalInt(QStringLiteral("distanceRank"));
        s.sprintRank = in.optionalInt(QStringLiteral("sprintRank"));
        return s;
    });
}

std::optional<OnlineLeaders> OnlineLeaders::decode(const QByteArray &body)
{
    const auto entry = [](const QJsonObject &object) -> std::optional<Entry> {
        JsonIn e(object);
        Entry out{e.requiredString(QStringLiteral("name")), e.requiredDouble(QStringLiteral("value"))};
        // Each entry has its own reader, separate from the one of the surrounding record, so a bad
        // field has to be passed out as an absent entry.
        if (!e.ok())
            return std::nullopt;
        return out;
    };
    // Captures by reference, which holds because entry lives until decode returns.
    return wirejson::decodeRecord(body, [&](JsonIn &in) {
        OnlineLeaders l;
        l.distance = wirejson::readArray<Entry>(in, QStringLiteral("distance"), false, entry);
        l.sprint = wirejson::readArray<Entry>(in, QStringLiteral("sprint"), false, entry);
        return l;
    });
}

} // namespace pm
