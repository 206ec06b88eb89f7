#pragma once

#include <QString>

// The texts of the history, rider profiles and finish screens.
namespace pm::library::texts {

inline const QString historyTitle = QStringLiteral("Ride history");
inline const QString historyEmpty = QStringLiteral("No recorded rides for this rider yet.");
inline const QString historyEmptyHint = QStringLiteral("Finish a Bluetooth ride to save it here.");

inline const QString garmin = QStringLiteral("Garmin");
inline const QString garminHelp = QStringLiteral("Reveal the FIT file and open Garmin Connect Import Data");
inline const QString garminRealHelp =
    QStringLiteral("Reveal the ridden GPX section as a road cycling FIT and open Garmin Connect Import Data");
inline const QString garminOptions = QStringLiteral("Garmin export options");
inline const QString garminRoad = QStringLiteral("Road cycling with GPX map");
inline const QString garminVirtual = QStringLiteral("Virtual cycling without a map");

inline const QString riders = QStringLiteral("RIDERS");
inline const QString newRider = QStringLiteral("New rider");
inline const QString active = QStringLiteral("ACTIVE");
inline const QString privacy = QStringLiteral("Measurements stay on this computer.");
inline const QString profilesNote =
    QStringLiteral("FTP sets power zones. Weight affects climbing speed. Preview your fit in Garage → Rider.");
inline const QString displayName = QStringLiteral("DISPLAY NAME");
inline const QString namePlaceholder = QStringLiteral("Rider name");
inline const QString ftpTitle = QStringLiteral("FTP  /  W");
inline const QString ftpPlaceholder = QStringLiteral("220");
inline const QString saveAndUse = QStringLiteral("Save and use");
inline const QString finishToSwitch = QStringLiteral("Finish your ride to switch riders.");
inline const QString heightTitle = QStringLiteral("HEIGHT  /  CM");
inline const QString weightTitle = QStringLiteral("WEIGHT  /  KG");
inline const QString bodyFat = QStringLiteral("BODY FAT");
inline const QString ageTitle = QStringLiteral("AGE  /  YEARS");
inline const QString agePlaceholder = QStringLiteral("Years");
inline const QString percentTitle = QStringLiteral("YOUR VALUE  /  %");
inline const QString percentPlaceholder = QStringLiteral("Body fat percentage");

inline const QString routeComplete = QStringLiteral("Route complete");
inline const QString offlinePreview = QStringLiteral("Simulated trainer ride  ·  Offline preview");
inline const QString demoNotice = QStringLiteral("Demo ride · Your profile and history are unchanged.");
inline const QString noEstimate = QStringLiteral("No estimate. A full, uninterrupted measurement is required.");
inline const QString applied = QStringLiteral("Applied");
inline const QString useThisFTP = QStringLiteral("Use this FTP");
inline const QString waitingRelease = QStringLiteral("Waiting for the trainer to release…");
inline const QString resetAcknowledged = QStringLiteral("Trainer acknowledged reset");
inline const QString resetUnconfirmed = QStringLiteral("Trainer reset unconfirmed · ");
inline const QString strava = QStringLiteral("Strava");
inline const QString csv = QStringLiteral("CSV");
inline const QString career = QStringLiteral("Career");
inline const QString newRide = QStringLiteral("New ride");

} // namespace pm::library::texts
