#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm {

// The reply of GET "/v1/me": the account's online statistics.
struct OnlineStats
{
    QString name;
    double meters = 0;
    double ascent = 0;
    double seconds = 0;
    std::int64_t rides = 0;
    std::int64_t wins = 0;
    std::optional<std::int64_t> distanceRank; // absent: unranked
    std::optional<std::int64_t> sprintRank;

    friend bool operator==(const OnlineStats &, const OnlineStats &) = default;
    static std::optional<OnlineStats> decode(const QByteArray &body);
};

// The reply of GET "/v1/leaders": the distance and sprint boards, in the server's order.
struct OnlineLeaders
{
    struct Entry
    {
        QString name;
        double value = 0; // metres on the distance board, seconds on the sprint board
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    std::optional<QList<Entry>> distance;
    std::optional<QList<Entry>> sprint;

    friend bool operator==(const OnlineLeaders &, const OnlineLeaders &) = default;
    static std::optional<OnlineLeaders> decode(const QByteArray &body);
};

} // namespace pm
