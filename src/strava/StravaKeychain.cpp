/*
 * Keeps each rider's Strava record as one item in the desktop keyring. Every operation builds a
 * job with keychainJob, connects its finished signal and only then starts it, so the answer can't
 * be missed. The job deletes itself after reporting, and no pointer to it is kept.
 */
#include "strava/StravaKeychain.h"

#include <qt6keychain/keychain.h>

namespace pm::strava {

QString riderAccount(const QUuid &rider)
{
    // This text is the lookup key of stored items: with other casing or hyphens, existing records
    // would no longer be found.
    return rider.toString(QUuid::WithoutBraces).toUpper();
}

namespace {

// A job of our service for the rider, deleted once it has reported.
template <typename Job>
Job *keychainJob(const QUuid &rider)
{
    auto *job = new Job(StravaKeychain::service);
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(riderAccount(rider));
    return job;
}

} // namespace

void StravaKeychain::hasAccount(const QUuid &rider, std::function<void(bool)> done)
{
    auto *job = keychainJob<QKeychain::ReadPasswordJob>(rider);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *j) { done(j->error() == QKeychain::NoError); });
    job->start();
}

void StravaKeychain::load(const QUuid &rider, std::function<void(StoreResult, std::optional<QByteArray>)> done)
{
    auto *job = keychainJob<QKeychain::ReadPasswordJob>(rider);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *j) {
        // The signal hands over the base type; the cast holds because the job was created as a
        // ReadPasswordJob above.
        auto *read = static_cast<QKeychain::ReadPasswordJob *>(j);
        // Tested before the general error, so a rider without a record gets "no error, no data"
        // instead of a keyring failure.
        if (read->error() == QKeychain::EntryNotFound)
            done(std::nullopt, std::nullopt);
        else if (read->error() != QKeychain::NoError)
            done(StravaLoginError::keychain, std::nullopt);
        else
            done(std::nullopt, read->binaryData());
    });
    job->start();
}

void StravaKeychain::save(const QByteArray &data, const QUuid &rider, std::function<void(StoreResult)> done)
{
    auto *job = keychainJob<QKeychain::WritePasswordJob>(rider);
    job->setBinaryData(data);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *j) {
        done(j->error() == QKeychain::NoError ? StoreResult{} : StoreResult{StravaLoginError::keychain});
    });
    job->start();
}

void StravaKeychain::remove(const QUuid &rider, std::function<void(StoreResult)> done)
{
    auto *job = keychainJob<QKeychain::DeletePasswordJob>(rider);
    QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job *j) {
        // Removing twice gives the same answer as removing once.
        const bool ok = j->error() == QKeychain::NoError || j->error() == QKeychain::EntryNotFound;
        done(ok ? StoreResult{} : StoreResult{StravaLoginError::keychain});
    });
    job->start();
}

} // namespace pm::strava
