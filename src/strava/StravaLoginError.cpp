#include "strava/StravaLoginError.h"

namespace pm::strava {

QString message(StravaLoginError error)
{
    switch (error) {
    case StravaLoginError::settings:
        return QStringLiteral("Enter the numeric Strava client ID and its client secret.");
    case StravaLoginError::busy:
        return QStringLiteral("A Strava sign-in is already in progress.");
    case StravaLoginError::browser:
        return QStringLiteral("Couldn\u2019t open the default browser.");
    case StravaLoginError::callback:
        return QStringLiteral("Couldn\u2019t start a local Strava callback.");
    case StravaLoginError::timeout:
        return QStringLiteral("Strava sign-in timed out. Connect again to retry.");
    case StravaLoginError::denied:
        return QStringLiteral("Strava sign-in was declined.");
    case StravaLoginError::scope:
        return QStringLiteral("Strava didn\u2019t grant permission to upload activities. Connect again and allow uploads.");
    case StravaLoginError::disconnected:
        return QStringLiteral("Connect Strava for this rider first.");
    case StravaLoginError::network:
        return QStringLiteral("Couldn\u2019t reach Strava. Check your internet connection and retry.");
    case StravaLoginError::rejected:
        return QStringLiteral("Strava rejected the sign-in. Check the client ID and secret, then reconnect.");
    case StravaLoginError::keychain:
        return QStringLiteral("Couldn\u2019t access the keyring. Check your keyring and try again.");
    }
    return {};
}

} // namespace pm::strava
