/*
 * Builds the requests for signing in and for the rankings, without sending them.
 * makeAccountRequest() checks the typed fields, collects them in a JSON body and picks the path
 * for the kind of access. leadersRequest() and statsRequest() both take their address from
 * rankingsUrl(), so for the same world they carry the same query, and both add the bearer token.
 * The label functions translate between OnlineAccess and the texts on screen.
 */
#include "online/OnlineAccess.h"

#include "online/OnlineRules.h"
#include "online/OnlineServer.h"
#include "online/OnlineTexts.h"
#include "ride/RideWorld.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace pm {

namespace onlineaccess {

const QList<OnlineAccess> &allCases()
{
    static const QList<OnlineAccess> cases{OnlineAccess::guest, OnlineAccess::login, OnlineAccess::registration};
    return cases;
}

QString label(OnlineAccess access)
{
    switch (access) {
    case OnlineAccess::guest: return onlinetext::guest;
    case OnlineAccess::login: return onlinetext::login;
    case OnlineAccess::registration: return onlinetext::registration;
    }
    return {};
}

std::optional<OnlineAccess> fromLabel(const QString &text)
{
    // Searching through label() keeps both directions in step, but a new case is found only once
    // it is in allCases() too. The comparison is exact, including upper and lower case.
    for (OnlineAccess a : allCases())
        if (label(a) == text)
            return a;
    return std::nullopt;
}

} // namespace onlineaccess

namespace {

bool isUsernameText(const QString &name)
{
    // size() counts UTF-16 units, which equals characters here because the loop accepts ASCII
    // only. "ab" is too short, "a_1" passes.
    if (name.size() < 3 || name.size() > 24)
        return false;
    for (QChar c : name) {
        const char16_t u = c.unicode();
        // Explicit ranges, because QChar::isLetter() would also accept letters such as "é".
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok)
            return false;
    }
    return true;
}

// The rankings' query: the world only for a built-in world, none for a Real Life route.
QUrl rankingsUrl(const OnlineServer &server, const QString &path, const RideWorld &world)
{
    QUrl url = server.url(path);
    // For a route the query is left as server.url() made it.
    if (!world.isRoute()) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("world"), world.rawValue());
        url.setQuery(query);
    }
    return url;
}

} // namespace

std::variant<OnlineRequest, OnlineError> makeAccountRequest(const QUrl &server, OnlineAccess access,
                                                            const QString &username, const QString &password,
                                                            const QString &displayName)
{
    QJsonObject body;
    // A guest skips every check, the text arguments are ignored and the body stays an empty
    // object.
    if (access != OnlineAccess::guest) {
        const QString user = username.trimmed();
        if (!isUsernameText(user))
            return OnlineError::message(onlinetext::badUsername);
        // The limits count UTF-8 bytes, not characters: four "é" make 8 bytes and pass, seven
        // ASCII letters fail. Unlike the username, the password is not trimmed, so spaces at its
        // ends count and are sent.
        const qsizetype bytes = password.toUtf8().size();
        if (bytes < 8 || bytes > 128)
            return OnlineError::message(onlinetext::badPassword);
        // Sent in lower case: the social replies allow no upper case in a username.
        body.insert(QStringLiteral("username"), user.toLower());
        body.insert(QStringLiteral("password"), password);
        if (access == OnlineAccess::registration) {
            // Trimmed before it is measured, so outer spaces do not count towards the 30. No
            // minimum length is tested.
            const QString name = displayName.trimmed();
            // A control or format character would make every social reply that lists this
            // rider invalid, so it is refused here too.
            if (onlinerules::scalarCount(name) > 30 || name.contains(u'@') || onlinerules::hasControlOrLineBreak(name))
                return OnlineError::message(onlinetext::badDisplayName);
            body.insert(QStringLiteral("name"), name);
        }
    }
    OnlineRequest r;
    // setPath() replaces the path of this copy, so scheme, host and port of `server` are kept but
    // a path it already had is lost.
    QUrl url = server;
    switch (access) {
    case OnlineAccess::guest: url.setPath(QStringLiteral("/v1/guest")); break;
    case OnlineAccess::login: url.setPath(QStringLiteral("/v1/login")); break;
    case OnlineAccess::registration: url.setPath(QStringLiteral("/v1/register")); break;
    }
    r.url = url;
    r.method = "POST";
    r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return r;
}

OnlineRequest leadersRequest(const OnlineServer &server, const QString &token, const RideWorld &world)
{
    OnlineRequest r;
    r.url = rankingsUrl(server, QStringLiteral("/v1/leaders"), world);
    r.setBearer(token);
    return r;
}

OnlineRequest statsRequest(const OnlineServer &server, const QString &token, const RideWorld &world)
{
    OnlineRequest r;
    r.url = rankingsUrl(server, QStringLiteral("/v1/me"), world);
    r.setBearer(token);
    return r;
}

} // namespace pm
