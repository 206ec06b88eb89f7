#pragma once

#include "online/OnlineError.h"
#include "online/OnlineRequest.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace pm {

class OnlineServer;
class RideWorld;

// The kind of account request; the labels are the sign-in sheet's.
enum class OnlineAccess { guest, login, registration };

namespace onlineaccess {
const QList<OnlineAccess> &allCases(); // guest, login, registration
QString label(OnlineAccess access);    // "Guest", "Sign in", "Sign up"
std::optional<OnlineAccess> fromLabel(const QString &label);
} // namespace onlineaccess

// The account request for `access`: POST "/v1/guest" with "{}", "/v1/login" with the username
// and password, "/v1/register" with the display name as well. The username is trimmed and sent
// in lower case; the fields are checked in the order username, password, display name, and the
// first failure is thrown as OnlineError.message with its text; nothing is built then.
std::variant<OnlineRequest, OnlineError> makeAccountRequest(const QUrl &server, OnlineAccess access,
                                                            const QString &username, const QString &password,
                                                            const QString &displayName);

// GET "/v1/leaders" with the bearer token; the query item `world` only for a built-in world.
OnlineRequest leadersRequest(const OnlineServer &server, const QString &token, const RideWorld &world);
// GET "/v1/me" with the bearer token and the same query as the rankings request it follows.
OnlineRequest statsRequest(const OnlineServer &server, const QString &token, const RideWorld &world);

} // namespace pm
