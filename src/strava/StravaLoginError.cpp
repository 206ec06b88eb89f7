/*
 * Turns a sign-in error into its fixed sentence from the shared text list, which StravaPane then
 * shows as its note.
 */
#include "strava/StravaLoginError.h"

#include "strava/StravaTexts.h"

namespace pm::strava {

QString message(StravaLoginError error)
{
    // There is no default label, so a compiler that warns about unhandled enumerators points here
    // when one is added.
    switch (error) {
    case StravaLoginError::settings:
        return texts::enterCredentials;
    case StravaLoginError::busy:
        return texts::signInBusy;
    case StravaLoginError::browser:
        return texts::browserFailed;
    case StravaLoginError::callback:
        return texts::callbackFailed;
    case StravaLoginError::timeout:
        return texts::signInTimedOut;
    case StravaLoginError::denied:
        return texts::signInDeclined;
    case StravaLoginError::scope:
        return texts::noUploadScope;
    case StravaLoginError::disconnected:
        return texts::notConnected;
    case StravaLoginError::network:
        return texts::unreachable;
    case StravaLoginError::rejected:
        return texts::signInRejected;
    case StravaLoginError::keychain:
        return texts::keyringFailed;
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace pm::strava
