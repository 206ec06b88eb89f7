#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pm {

// The reply of POST "/v1/join": where the joining rider goes.
struct SocialDestination
{
    QString world; // course id
    QString room;  // "" for the public room
    bool band = false;
    bool demo = false;
    double distance = 0; // m
    static std::optional<SocialDestination> decode(const QByteArray &body);
};

// The reply of POST "/v1/friends" and "/v1/schedule"; done only when `ok` is true.
struct SocialAcknowledgement
{
    bool ok = false;
    static std::optional<SocialAcknowledgement> decode(const QByteArray &body);
};

// The error body of the social API.
struct SocialFailure
{
    QString error;
    static std::optional<SocialFailure> decode(const QByteArray &body);
    // 1–180 scalars, no control character, no line break: shown to the user.
    bool isShowable() const;
};

} // namespace pm
