/*
 * Derives Strava addresses, the displayed domain and the TLS trust of a request from one base URL.
 */
#include "strava/StravaEndpoint.h"

#include <QNetworkRequest>
#include <QSslConfiguration>

namespace pm::strava {

StravaEndpoint StravaEndpoint::production()
{
    return {QUrl(QStringLiteral("https://www.strava.com")), {}};
}

QUrl StravaEndpoint::url(const QString &path) const
{
    QUrl u = base;
    u.setPath(path);
    return u;
}

QString StravaEndpoint::webDomain() const
{
    QString host = base.host();
    if (host.startsWith(QStringLiteral("www.")))
        host = host.mid(4);
    return host;
}

void StravaEndpoint::secure(QNetworkRequest &request) const
{
    if (authorities.isEmpty())
        return;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities instead of adding to them.
    tls.setCaCertificates(authorities);
    request.setSslConfiguration(tls);
}

} // namespace pm::strava
