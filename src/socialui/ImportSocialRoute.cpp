/*
 * Runs a GPX import in two steps. importFile raises m_busy and posts a job that reads, matches and
 * saves the route off the interface thread; its result handler then passes the route on or keeps
 * the failure's message. The job works on captured copies, not on the control's members.
 */
#include "socialui/ImportSocialRoute.h"

#include "earth/RealLifeTexts.h"
#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"
#include "socialui/SocialUiTexts.h"

namespace pm {

ImportSocialRoute::ImportSocialRoute(std::optional<QString> expectedID, std::shared_ptr<const RealTrackStore> routes,
                                     Handler onImport, QObject *parent)
    : QObject(parent), m_expectedID(std::move(expectedID)), m_routes(std::move(routes)), m_onImport(std::move(onImport))
{
}

ImportSocialRoute::~ImportSocialRoute() = default;

QString ImportSocialRoute::label() const
{
    return m_busy ? socialuitext::importLoading : pm::earth::texts::importGPX;
}

ImportSocialRoute::Match ImportSocialRoute::matchRoute(const std::shared_ptr<const RealTrack> &route,
                                                       const std::optional<QString> &expectedID)
{
    if (!expectedID)
        return route;
    // For a file with id a and reverse id b, "gpx-b" gives the reversed route and "gpx-a" the
    // route as read.
    if (*expectedID == QStringLiteral("gpx-") + route->reverseID()) {
        try {
            return route->reversed();
        } catch (const RealTrackException &e) {
            return e.message();
        }
    }
    if (*expectedID == QStringLiteral("gpx-") + route->id())
        return route;
    return socialuitext::differentRoute;
}

void ImportSocialRoute::importFile(const QUrl &url)
{
    if (m_busy || url.isEmpty())
        return;
    m_busy = true;
    emit changed();
    // A replaced reader is copied here, before the job starts; the default one passes the cancel
    // flag on to the loader.
    const Load read = load ? load : [](const QUrl &file, const JobCancel &cancel) {
        TrackImportOptions options;
        options.cancel = cancel;
        return loadGPXTrack(file, false, options);
    };
    m_jobs.post(
        [url, expected = m_expectedID, store = m_routes, read](const JobCancel &cancel) {
            Match match = matchRoute(read(url, cancel), expected);
            // Saves the matched route, so a reversed match is stored reversed. If saving throws,
            // the whole import counts as failed and the handler is not called.
            if (const auto *route = std::get_if<std::shared_ptr<const RealTrack>>(&match); route && store)
                store->save(**route);
            return match;
        },
        [this](JobOutcome<Match> outcome) {
            // A failed read, check or save is the failure's message.
            const Match match = outcome.value ? std::move(*outcome.value) : Match(routeFailureMessage(outcome.error));
            // The handler runs while m_busy is still set, so an import started from inside it is
            // ignored.
            if (const auto *route = std::get_if<std::shared_ptr<const RealTrack>>(&match)) {
                if (m_onImport)
                    m_onImport(*route);
            } else {
                m_error = std::get<QString>(match);
            }
            // Cleared before the signals, so a listener to finished can start the next import.
            m_busy = false;
            emit changed();
            emit finished();
        });
}

void ImportSocialRoute::refuseFile(const QUrl &file, bool folder, const QString &reason)
{
    if (m_busy)
        return;
    m_error = pm::earth::texts::refusedFile(file.fileName(), folder, reason);
    emit changed();
}

void ImportSocialRoute::dismissError()
{
    // With no error there is nothing to change and no signal is sent.
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

} // namespace pm
