#pragma once

#include <QString>

namespace pm::strava {

// The failures of the Strava sign-in, its tokens and its keyring access, each with one fixed
// message.
enum class StravaLoginError { settings, busy, browser, callback, timeout, denied, scope, disconnected, network,
                              rejected, keychain };

QString message(StravaLoginError error);

} // namespace pm::strava
