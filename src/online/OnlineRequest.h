#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>

namespace pm {

// One request of the game-server API, before it goes through the session.
struct OnlineRequest
{
    QUrl url;
    QByteArray method = "GET";
    QByteArray body; // sent with POST
    QList<QPair<QByteArray, QByteArray>> headers;

    // The bearer token of an account, as the "Authorization" header.
    void setBearer(const QString &token);
    bool hasAuthorization() const;
    QByteArray header(const QByteArray &name) const;

    // The request as the network layer takes it: reloaded from the network, no cache, no
    // cookies loaded or saved, redirects left to the caller.
    QNetworkRequest networkRequest() const;
};

} // namespace pm
