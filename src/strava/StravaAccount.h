#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace pm::strava {

// A token set, as the token endpoint sends it and as the keyring record keeps it.
struct StravaTokens
{
    QString accessToken;  // "access_token"
    QString refreshToken; // "refresh_token"
    double expiresAt = 0; // "expires_at", seconds since 1970 UTC
    std::optional<QString> scope;
    friend bool operator==(const StravaTokens &, const StravaTokens &) = default;
};

// The keyring record of one rider: the rider's own Strava app and its current tokens.
struct StravaAccount
{
    QString clientID;
    QString secret;
    StravaTokens tokens;
    friend bool operator==(const StravaAccount &, const StravaAccount &) = default;
};

namespace account {
// Reads a token set from a JSON object's bytes; unknown keys are ignored, every key but
// "scope" is required.
std::optional<StravaTokens> decodeTokens(const QByteArray &json);
std::optional<StravaAccount> decode(const QByteArray &json);
QByteArray encode(const StravaAccount &account);
} // namespace account

// The body of a token request: each value percent-encoded (everything but Unicode letters,
// marks, digits and "-._~" becomes %XX per UTF-8 byte), keys as they are, pairs joined by "&".
QByteArray formBody(const QList<QPair<QString, QString>> &fields);

// The text without the spaces and tabs at either end (HTTP header values).
QString trimSpacesAndTabs(QString text);

// What the sign-in makes of a token request's reply.
enum class TokenReply { body, rejected, network };
// 200: the body; 400, 401, 403: rejected; no HTTP status or any other status: network.
TokenReply classifyTokenReply(std::optional<int> httpStatus);

// A client ID is digits only and reads as a 64-bit integer of at least 1; a secret is non-empty
// with no white space. Both are checked after trimming.
bool validClientID(const QString &clientID);
bool validSecret(const QString &secret);

} // namespace pm::strava
