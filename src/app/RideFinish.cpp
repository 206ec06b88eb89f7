/*
 * Stores a finished ride and works out what it changed in the rider's progression. recordRide
 * builds the progression, lets keepRide change the library's history, then builds it again from
 * that same history, so the order of the three steps matters. keepRide turns a LibraryError from
 * its file saves into a problem text, and whether the ride then heads the history tells both
 * functions how far the save got.
 */
#include "app/RideFinish.h"

#include "app/Texts.h"
#include "library/Library.h"
#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/fit/ActivityFiles.h"
#include "ride/FixedText.h"
#include "ride/HistoryCalendar.h"
#include "ride/Numeric.h"
#include "ride/Ride.h"


namespace pm::app {

namespace {

bool isNewest(const pm::Library &library, const pm::RideSummary &summary)
{
    return !library.history.isEmpty() && library.history.first().id == summary.id;
}

} // namespace

KeptRide keepRide(const RideStore &store, const pm::Ride &ride, const pm::RideSummary &summary)
{
    const auto route = ride.world.isRoute() ? ride.world.track() : nullptr;
    if (store.previewOnly) {
        store.library.history.prepend(summary);
        store.library.recordRide(summary, ride.points);
        return {};
    }
    const pm::ActivityFiles &files = store.files;
    if (!store.canWrite) {
        // The library never loaded: keep the ride's files, leave library.json alone, and say
        // where the files are.
        try {
            pm::Library::saveRideFiles(summary, ride.points, route, files.directory, files);
            const QString kept = texts::rideFilesKept(libraryfiles::shownPath(files.directory));
            // A problem is returned although the save worked, because the ride is still missing
            // from the history.
            return {texts::notAddedToHistory() + QStringLiteral(" ") + kept, kept};
        } catch (const pm::LibraryError &error) {
            return {texts::saveFailed() + QStringLiteral(" ") + error.message(), std::nullopt};
        }
    }
    try {
        store.library.saveRide(summary, ride.points, route, files.directory, files);
    } catch (const pm::LibraryError &error) {
        // The save can throw after the ride has entered the history; finding it at the head means
        // a later step failed, so the text differs.
        return {(isNewest(store.library, summary) ? texts::fitFailed() : texts::saveFailed()) + QStringLiteral(" ")
                    + error.message(),
                std::nullopt};
    }
    return {};
}

RecordedRide recordRide(const RideStore &store, const pm::Rider &rider, const pm::Ride &ride,
                        const pm::RideSummary &summary)
{
    // Reads the history afresh on each call and dates both results to the ride, so they differ by
    // what keepRide stored.
    const auto progression = [&] {
        return pm::Progression::build(rider, store.library.history, summary.date, pm::historycalendar::systemZone());
    };
    const pm::Progression before = progression();
    KeptRide kept = keepRide(store, ride, summary);
    RecordedRide out{std::move(kept.problem), std::move(kept.keptFiles), before, std::nullopt};
    if (isNewest(store.library, summary)) {
        out.progress = progression();
        // A ride can be stored without raising the count; it then earns no rewards.
        if (out.progress.rides > before.rides)
            out.rewards = pm::RideRewards::make(before, out.progress, summary, store.library.history);
    }
    return out;
}

} // namespace pm::app
