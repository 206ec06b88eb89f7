#pragma once

#include "strava/StravaLoginError.h"

#include <QByteArray>
#include <QUuid>

#include <functional>
#include <optional>

namespace pm::strava {

// What a store operation reports: nothing on success, else the keyring error.
using StoreResult = std::optional<StravaLoginError>;

// One keyring item per rider holding the rider's Strava record as opaque bytes. The desktop
// keyring answers asynchronously, so every operation reports through its callback, always on
// the main thread and never before the call has returned.
class StravaCredentialStore
{
public:
    virtual ~StravaCredentialStore() = default;
    // Whether an item exists; any keyring error reads as false.
    virtual void hasAccount(const QUuid &rider, std::function<void(bool)> done) = 0;
    // The item's data, none when there is no item; an error is `keychain`.
    virtual void load(const QUuid &rider, std::function<void(StoreResult, std::optional<QByteArray>)> done) = 0;
    // Adds or replaces the item.
    virtual void save(const QByteArray &data, const QUuid &rider, std::function<void(StoreResult)> done) = 0;
    // Removes the item; a missing item is success.
    virtual void remove(const QUuid &rider, std::function<void(StoreResult)> done) = 0;
};

// The keyring account text of a rider: the upper-case UUID with hyphens.
QString riderAccount(const QUuid &rider);

} // namespace pm::strava
