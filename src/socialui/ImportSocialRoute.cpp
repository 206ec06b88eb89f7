#include "socialui/ImportSocialRoute.h"

#include "reallife/GPXTrackLoading.h"
#include "reallife/RealTrack.h"
#include "reallife/RealTrackError.h"
#include "reallife/RealTrackStore.h"
#include "socialui/SocialUiTexts.h"

#include <QPointer>
#include <QThread>

namespace pm {

ImportSocialRoute::ImportSocialRoute(std::optional<QString> expectedID, bool preview, Handler onImport, QObject *parent)
    : QObject(parent), m_expectedID(std::move(expectedID)), m_preview(preview), m_onImport(std::move(onImport))
{
}

ImportSocialRoute::~ImportSocialRoute() = default;

QString ImportSocialRoute::label() const
{
    return m_busy ? socialuitext::importLoading : socialuitext::importGpx;
}

ImportSocialRoute::Match ImportSocialRoute::matchRoute(const std::shared_ptr<const RealTrack> &route,
                                                       const std::optional<QString> &expectedID)
{
    if (!expectedID)
        return route;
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
    struct Outcome {
        std::shared_ptr<const RealTrack> route;
        QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const bool save = !m_preview;
    QThread *worker = QThread::create([url, expected = m_expectedID, save, outcome] {
        try {
            const Match match = matchRoute(loadGPXTrack(url, false), expected);
            if (const QString *message = std::get_if<QString>(&match)) {
                outcome->error = *message;
                return;
            }
            auto route = std::get<std::shared_ptr<const RealTrack>>(match);
            if (save)
                RealTrackStore::shared().save(*route);
            outcome->route = std::move(route);
        } catch (const std::exception &e) {
            outcome->error = routeFailureMessage(e);
        }
    });
    connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    connect(worker, &QThread::finished, this, [this, outcome] {
        if (outcome->route) {
            if (m_onImport)
                m_onImport(outcome->route);
        } else {
            m_error = outcome->error;
        }
        m_busy = false;
        emit changed();
        emit finished();
    });
    worker->start();
}

void ImportSocialRoute::dismissError()
{
    if (!m_error)
        return;
    m_error.reset();
    emit changed();
}

} // namespace pm
