/*
 * Keeps the texts of the Strava link in one X-macro, so a word is written once and used from both
 * C++ and QML. PM_STRAVA_TEXTS(X) applies X to each pair of name and text. The expansion at the
 * end of this header makes the constants in the texts namespace, and StravaText expands the same
 * list into properties for QML. A new entry therefore reaches both sides, and its name must be a
 * valid identifier that is not yet in the list. Comments between entries need the block form,
 * because a line comment would swallow the continued lines after it.
 */
#pragma once

#include "base/TextList.h"

// Every word the Strava link shows, in one list (see base/TextList.h) so tests can check them
// byte for byte.
#define PM_STRAVA_TEXTS(X) \
    X(shareTitle, "Share to Strava") \
    X(cancelLogin, "Cancel login") \
    X(close, "Close") \
    X(activityName, "Activity name") \
    X(roadCycling, "Road cycling") \
    X(virtualCycling, "Virtual cycling") \
    X(averageSuffix, " W average") \
    X(includeRoute, "Include the ridden GPX route and elevation") \
    X(realLifeExplanation, \
      "The map includes your simulated start and finish. Direct uploads request \u201COnly Me\u201D and identify the " \
      "trainer effort. For manual uploads, choose \u201COnly Me\u201D on Strava to keep these times off public " \
      "leaderboards.") \
    X(virtualExplanation, \
      "The FIT includes time, distance, speed, power, cadence and recorded heart rate without a route map. Your " \
      "Strava privacy settings apply. Only upload this ride once.") \
    X(viewActivity, "View activity on Strava") \
    X(forgetAccount, "Forget this account") \
    X(uploadToStrava, "Upload to Strava") \
    X(checkProcessing, "Check processing") \
    X(directUpload, "DIRECT UPLOAD") \
    X(apiSettings, "Strava API settings \u2197") \
    X(connectHelp, \
      "Use your personal Strava app credentials with localhost as the callback domain. This computer stores them " \
      "in the keyring for this rider. Connecting does not upload a ride.") \
    X(clientIDPlaceholder, "Client ID") \
    X(secretPlaceholder, "Client secret") \
    X(connect, "Connect") \
    X(showFitFile, "Show FIT file") \
    X(uploadManuallyOn, "Upload manually on ") \
    X(externalArrow, " \u2197") \
    X(connectionCancelled, "Connection cancelled.") \
    X(credentialsRemoved, "Credentials removed from this computer.") \
    X(uploadingFit, "Uploading FIT\u2026") \
    X(processing, "Strava is processing this activity\u2026") \
    X(activityUploaded, "Activity uploaded.") \
    X(stillProcessing, "Still processing. Check again later from History.") \
    X(checkBeforeRetrying, " Check Strava before retrying.") \
    X(emptyFit, "The FIT file is empty or damaged.") \
    X(noReceiptFolder, "No data folder for the receipt.") \
    /* Why an upload failed. */ \
    X(rateLimited, "Strava\u2019s request limit was reached. Try again later.") \
    X(temporarilyUnavailable, "Strava is temporarily unavailable. Check your activities before retrying.") \
    X(uploadDenied, "Strava denied access. Reconnect with permission to upload activities.") \
    X(requestRejected, "Strava rejected the request (HTTP %1).") \
    X(authorizationExpired, "Strava authorization expired. Reconnect your account.") \
    X(unexpectedResponse, "Unexpected Strava response. Check your activities before retrying.") \
    /* Why connecting failed. */ \
    X(enterCredentials, "Enter the numeric Strava client ID and its client secret.") \
    X(signInBusy, "A Strava sign-in is already in progress.") \
    X(browserFailed, "Couldn\u2019t open the default browser.") \
    X(callbackFailed, "Couldn\u2019t start a local Strava callback.") \
    X(signInTimedOut, "Strava sign-in timed out. Connect again to retry.") \
    X(signInDeclined, "Strava sign-in was declined.") \
    X(noUploadScope, "Strava didn\u2019t grant permission to upload activities. Connect again and allow uploads.") \
    X(notConnected, "Connect Strava for this rider first.") \
    X(unreachable, "Couldn\u2019t reach Strava. Check your internet connection and retry.") \
    X(signInRejected, "Strava rejected the sign-in. Check the client ID and secret, then reconnect.") \
    X(keyringFailed, "Couldn\u2019t access the keyring. Check your keyring and try again.") \
    X(realLifeDescription, "pedalmoor Real Life \u00B7 Indoor trainer effort. Map and elevation follow a simulated GPX route.") \
    /* The page the loopback listener answers the browser with. */ \
    X(callbackInvalid, "Invalid request.") \
    X(callbackDone, "Return to pedalmoor to check your Strava connection.")

namespace pm::strava::texts {
// Some entries are fragments whose spaces matter: averageSuffix, externalArrow and
// checkBeforeRetrying begin with one and uploadManuallyOn ends with one, because the pane joins
// them directly to other text. requestRejected needs its %1, which UploadFailure::message() fills
// with the HTTP status, so 422 gives "(HTTP 422)". realLifeDescription is not a label of the pane:
// it is sent to Strava as the activity's description, so a change there alters what new uploads
// say.
PM_STRAVA_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::strava::texts
