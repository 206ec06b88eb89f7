#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QUrl>

class QNetworkRequest;

namespace pm::strava {

// The one HTTPS host behind every Strava address: the sign-in pages, the token endpoint, the
// uploads API and the web pages the share pane links to. The product always uses
// `production()`; only test code builds another one (a fake server on 127.0.0.1 with its own
// certificate authority) and hands it to the constructors. There is deliberately no setting or
// environment variable for it: the client secret, the code and the tokens go to this host.
struct StravaEndpoint
{
    QUrl base;                          // scheme and authority, no path
    QList<QSslCertificate> authorities; // empty: the system's trusted authorities

    static StravaEndpoint production();

    // The address of `path` (with its leading slash) on the host.
    QUrl url(const QString &path) const;
    // The web domain named in the manual-upload button.
    QString webDomain() const;
    // Puts the trusted authorities on the request when this is not the product's host.
    void secure(QNetworkRequest &request) const;
};

} // namespace pm::strava
