/*
 * Holds the headers of a request as a plain list and turns the whole into a Qt request with
 * caching, cookies and automatic redirects switched off.
 */
#include "online/OnlineRequest.h"

namespace pm {

void OnlineRequest::setBearer(const QString &token)
{
    // Appends without replacing. With two such headers, header() would return the first while
    // setRawHeader keeps the last, so call this once per request.
    headers.append({QByteArrayLiteral("Authorization"), QByteArrayLiteral("Bearer ") + token.toUtf8()});
}

bool OnlineRequest::hasAuthorization() const
{
    // A missing header comes back as a null array, which isNull tells apart from an empty value.
    return !header(QByteArrayLiteral("Authorization")).isNull();
}

QByteArray OnlineRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

QNetworkRequest OnlineRequest::networkRequest() const
{
    QNetworkRequest r(url);
    for (const auto &[key, value] : headers)
        r.setRawHeader(key, value);
    r.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    r.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    r.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return r;
}

} // namespace pm
