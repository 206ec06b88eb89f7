#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

// A friend or an open friend request.
struct OnlineFriend
{
    QString username;
    QString name;
    QString status; // "incoming", "outgoing", "friend"
    bool live = false;
    std::optional<QString> liveWorld; // course id of the live ride
    bool liveDemo = false;

    friend bool operator==(const OnlineFriend &, const OnlineFriend &) = default;
    static std::optional<OnlineFriend> fromJson(const QJsonObject &object);
    bool isValid() const;
};

// A rider of a scheduled ride, with an answer.
struct RideGuest
{
    QString username;
    QString name;
    QString rsvp; // "host", "going", "pending", "declined"

    friend bool operator==(const RideGuest &, const RideGuest &) = default;
    static std::optional<RideGuest> fromJson(const QJsonObject &object);
    bool isValid() const;
};

// A scheduled group ride that the account hosts or is invited to.
struct ScheduledRide
{
    QString id;
    QString title;
    QString host;
    QString world; // course id
    QString routeName;
    double startsAt = 0; // seconds since 1970
    bool band = false;
    QString rsvp;
    QList<RideGuest> guests;
    bool live = false;

    friend bool operator==(const ScheduledRide &, const ScheduledRide &) = default;
    static std::optional<ScheduledRide> fromJson(const QJsonObject &object);
    bool isValid() const;
};

// The reply of GET "/v1/social".
struct OnlineSocial
{
    QString username;
    QList<OnlineFriend> friends;
    QList<ScheduledRide> rides;

    friend bool operator==(const OnlineSocial &, const OnlineSocial &) = default;
    // Absent when the body does not decode (a missing required key, a wrong type, bad JSON).
    static std::optional<OnlineSocial> decode(const QByteArray &body);
    // Every rule of every record holds, usernames of friends and ids of rides are distinct.
    bool isValid() const;
};

} // namespace pm
