#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace pm {

// The reply of the account requests: the signed-in account or guest session.
struct OnlineIdentity
{
    QString token; // bearer token of later requests
    QString id;
    QString name;
    bool guest = false;

    friend bool operator==(const OnlineIdentity &, const OnlineIdentity &) = default;

    // All four keys required; absent when the body does not decode.
    static std::optional<OnlineIdentity> decode(const QByteArray &body);
    // id not empty, name of 1–30 characters, token of 1–1024 bytes each from 33 to 126.
    bool isValid() const;
};

} // namespace pm
