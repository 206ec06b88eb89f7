#pragma once

#include <QString>

// Every word the Strava link shows, kept together so tests can check them byte for byte.
namespace pm::strava::texts {

inline const QString shareTitle = QStringLiteral("Share to Strava");
inline const QString cancelLogin = QStringLiteral("Cancel login");
inline const QString close = QStringLiteral("Close");
inline const QString activityName = QStringLiteral("Activity name");
inline const QString roadCycling = QStringLiteral("Road cycling");
inline const QString virtualCycling = QStringLiteral("Virtual cycling");
inline const QString factSeparator = QStringLiteral("  \u00B7  ");
inline const QString averageSuffix = QStringLiteral(" W average");
inline const QString includeRoute = QStringLiteral("Include the ridden GPX route and elevation");
inline const QString realLifeExplanation = QStringLiteral(
    "The map includes your simulated start and finish. Direct uploads request \u201COnly Me\u201D and identify the "
    "trainer effort. For manual uploads, choose \u201COnly Me\u201D on Strava to keep these times off public "
    "leaderboards.");
inline const QString virtualExplanation = QStringLiteral(
    "The FIT includes time, distance, speed, power, cadence and recorded heart rate without a route map. Your "
    "Strava privacy settings apply. Only upload this ride once.");
inline const QString viewActivity = QStringLiteral("View activity on Strava");
inline const QString forgetAccount = QStringLiteral("Forget this account");
inline const QString uploadToStrava = QStringLiteral("Upload to Strava");
inline const QString checkProcessing = QStringLiteral("Check processing");
inline const QString directUpload = QStringLiteral("DIRECT UPLOAD");
inline const QString apiSettings = QStringLiteral("Strava API settings \u2197");
inline const QString connectHelp = QStringLiteral(
    "Use your personal Strava app credentials with localhost as the callback domain. This computer stores them "
    "in the keyring for this rider. Connecting does not upload a ride.");
inline const QString clientIDPlaceholder = QStringLiteral("Client ID");
inline const QString secretPlaceholder = QStringLiteral("Client secret");
inline const QString connect = QStringLiteral("Connect");
inline const QString showFitFile = QStringLiteral("Show FIT file");
inline const QString uploadManuallyOn = QStringLiteral("Upload manually on ");
inline const QString externalArrow = QStringLiteral(" \u2197");

inline const QString connectionCancelled = QStringLiteral("Connection cancelled.");
inline const QString credentialsRemoved = QStringLiteral("Credentials removed from this computer.");
inline const QString uploadingFit = QStringLiteral("Uploading FIT\u2026");
inline const QString processing = QStringLiteral("Strava is processing this activity\u2026");
inline const QString activityUploaded = QStringLiteral("Activity uploaded.");
inline const QString stillProcessing = QStringLiteral("Still processing. Check again later from History.");
inline const QString checkBeforeRetrying = QStringLiteral(" Check Strava before retrying.");
inline const QString emptyFit = QStringLiteral("The FIT file is empty or damaged.");

inline const QString realLifeDescription =
    QStringLiteral("pedalmoor Real Life \u00B7 Indoor trainer effort. Map and elevation follow a simulated GPX route.");

// The page the loopback listener answers the browser with.
inline const QString callbackInvalid = QStringLiteral("Invalid request.");
inline const QString callbackDone = QStringLiteral("Return to pedalmoor to check your Strava connection.");

} // namespace pm::strava::texts
