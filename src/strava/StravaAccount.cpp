/*
 * Converts Strava tokens and credentials between bytes and structs, and checks typed credentials
 * and token-reply statuses. Decoding is all or nothing: the bytes must parse as a JSON object,
 * then the required keys are checked for type, and a miss gives nullopt rather than a half-filled
 * record. One token reader serves both the endpoint's reply and the nested "tokens" object of the
 * keyring record, so changing it alters both. The functions share no state.
 */
#include "strava/StravaAccount.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pm::strava {

namespace account {

namespace {

std::optional<StravaTokens> tokensFrom(const QJsonObject &o)
{
    const QJsonValue access = o.value(QStringLiteral("access_token"));
    const QJsonValue refresh = o.value(QStringLiteral("refresh_token"));
    const QJsonValue expires = o.value(QStringLiteral("expires_at"));
    const QJsonValue scope = o.value(QStringLiteral("scope"));
    if (!access.isString() || !refresh.isString() || !expires.isDouble())
        return std::nullopt;
    // An absent or null scope is accepted and leaves the field unset; another type, such as a
    // number, fails the whole token set.
    if (!scope.isUndefined() && !scope.isNull() && !scope.isString())
        return std::nullopt;
    StravaTokens t{access.toString(), refresh.toString(), expires.toDouble(), std::nullopt};
    if (scope.isString())
        t.scope = scope.toString();
    return t;
}

// Callers must look at `ok`, not at the object: a failed parse and a valid "{}" both give an empty
// one.
QJsonObject objectOf(const QByteArray &json, bool *ok)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(json, &error);
    *ok = error.error == QJsonParseError::NoError && doc.isObject();
    return doc.object();
}

} // namespace

std::optional<StravaTokens> decodeTokens(const QByteArray &json)
{
    bool ok = false;
    const QJsonObject o = objectOf(json, &ok);
    return ok ? tokensFrom(o) : std::nullopt;
}

std::optional<StravaAccount> decode(const QByteArray &json)
{
    bool ok = false;
    const QJsonObject o = objectOf(json, &ok);
    if (!ok)
        return std::nullopt;
    const QJsonValue id = o.value(QStringLiteral("clientID"));
    const QJsonValue secret = o.value(QStringLiteral("secret"));
    const QJsonValue tokens = o.value(QStringLiteral("tokens"));
    if (!id.isString() || !secret.isString() || !tokens.isObject())
        return std::nullopt;
    const auto t = tokensFrom(tokens.toObject());
    if (!t)
        return std::nullopt;
    return StravaAccount{id.toString(), secret.toString(), *t};
}

QByteArray encode(const StravaAccount &account)
{
    QJsonObject tokens{{QStringLiteral("access_token"), account.tokens.accessToken},
                       {QStringLiteral("refresh_token"), account.tokens.refreshToken},
                       {QStringLiteral("expires_at"), account.tokens.expiresAt}};
    // Left out when unset, so that decoding gives nullopt again rather than an empty scope.
    if (account.tokens.scope)
        tokens.insert(QStringLiteral("scope"), *account.tokens.scope);
    const QJsonObject o{{QStringLiteral("clientID"), account.clientID},
                        {QStringLiteral("secret"), account.secret},
                        {QStringLiteral("tokens"), tokens}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace account

QByteArray formBody(const QList<QPair<QString, QString>> &fields)
{
    QByteArray out;
    for (const auto &[key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += key.toUtf8();
        out += '=';
        // Walks code points, not UTF-16 units, so a surrogate pair is classified and encoded as
        // one character. "é" is a letter and stays as it is, a space becomes %20, and "€" becomes
        // %E2%82%AC.
        const QList<uint> codes = value.toUcs4();
        for (const uint code : codes) {
            const char32_t c = code;
            const bool plain = QChar::isLetterOrNumber(c) || QChar::isMark(c) || c == U'-' || c == U'.' || c == U'_'
                               || c == U'~';
            const QByteArray bytes = QString::fromUcs4(&c, 1).toUtf8();
            if (plain) {
                out += bytes;
                continue;
            }
            for (const char b : bytes) {
                out += '%';
                // The cast keeps bytes from 0x80 up from turning negative, and the padding keeps
                // two digits: a line feed gives "A", then "0A".
                out += QByteArray::number(uchar(b), 16).toUpper().rightJustified(2, '0');
            }
        }
    }
    return out;
}

QString trimSpacesAndTabs(QString text)
{
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t'))
        text.chop(1);
    return text;
}

TokenReply classifyTokenReply(std::optional<int> httpStatus)
{
    if (!httpStatus)
        return TokenReply::network;
    if (*httpStatus == 200)
        return TokenReply::body;
    if (*httpStatus == 400 || *httpStatus == 401 || *httpStatus == 403)
        return TokenReply::rejected;
    return TokenReply::network;
}

bool validClientID(const QString &clientID)
{
    if (clientID.isEmpty())
        return false;
    for (const QChar c : clientID) {
        // Compared with the ASCII digits, because QChar::isDigit would also let digits of other
        // scripts through.
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    // Overflow clears `ok`, so 9223372036854775808 is refused here; "000" parses, but fails the
    // lower bound.
    const qlonglong value = clientID.toLongLong(&ok);
    return ok && value >= 1;
}

bool validSecret(const QString &secret)
{
    if (secret.isEmpty())
        return false;
    for (const QChar c : secret) {
        if (c.isSpace())
            return false;
    }
    return true;
}

} // namespace pm::strava
