#pragma once

#include "strava/StravaCredentialStore.h"

#include <QString>

namespace pm::strava {

// The Strava items in the desktop keyring (Secret Service through QtKeychain): service
// "local.rolvanter.ride.strava", key the rider's id. The plain-file fallback stays off: with no
// Secret Service every operation fails with `keychain` and nothing is kept anywhere.
class StravaKeychain final : public StravaCredentialStore
{
public:
    static inline const QString service = QStringLiteral("local.rolvanter.ride.strava");

    void hasAccount(const QUuid &rider, std::function<void(bool)> done) override;
    void load(const QUuid &rider, std::function<void(StoreResult, std::optional<QByteArray>)> done) override;
    void save(const QByteArray &data, const QUuid &rider, std::function<void(StoreResult)> done) override;
    void remove(const QUuid &rider, std::function<void(StoreResult)> done) override;
};

} // namespace pm::strava
