#pragma once

#include "strava/StravaCredentialStore.h"

#include <QHash>
#include <QTimer>

#include <memory>

// The credential store of the unit tests: items in memory, answers on the next event-loop turn
// like the keyring. `failing` makes every operation fail as an unreachable keyring does.
class MemoryStore final : public pm::strava::StravaCredentialStore
{
public:
    QHash<QUuid, QByteArray> items;
    bool failing = false;
    int saves = 0;
    // How many `hasAccount` answers were handed on; kept by the tests past the store's life.
    std::shared_ptr<int> accountAnswers = std::make_shared<int>(0);

    void hasAccount(const QUuid &rider, std::function<void(bool)> done) override
    {
        const bool has = !failing && items.contains(rider);
        QTimer::singleShot(0, [done, has, answers = accountAnswers] {
            done(has);
            ++*answers;
        });
    }
    void load(const QUuid &rider, std::function<void(pm::strava::StoreResult, std::optional<QByteArray>)> done) override
    {
        const auto error = failing ? pm::strava::StoreResult{pm::strava::StravaLoginError::keychain} : pm::strava::StoreResult{};
        const auto data = !failing && items.contains(rider) ? std::optional<QByteArray>(items.value(rider)) : std::nullopt;
        QTimer::singleShot(0, [done, error, data] { done(error, data); });
    }
    void save(const QByteArray &data, const QUuid &rider, std::function<void(pm::strava::StoreResult)> done) override
    {
        if (!failing) {
            items.insert(rider, data);
            ++saves;
        }
        const auto error = failing ? pm::strava::StoreResult{pm::strava::StravaLoginError::keychain} : pm::strava::StoreResult{};
        QTimer::singleShot(0, [done, error] { done(error); });
    }
    void remove(const QUuid &rider, std::function<void(pm::strava::StoreResult)> done) override
    {
        if (!failing)
            items.remove(rider);
        const auto error = failing ? pm::strava::StoreResult{pm::strava::StravaLoginError::keychain} : pm::strava::StoreResult{};
        QTimer::singleShot(0, [done, error] { done(error); });
    }
};
