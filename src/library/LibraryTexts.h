#pragma once

#include "base/TextList.h"

// The texts of the history, rider profiles and finish screens.
#define PM_LIBRARY_TEXTS(X) \
    X(historyTitle, "Ride history") \
    X(historyEmpty, "No recorded rides for this rider yet.") \
    X(historyEmptyHint, "Finish a Bluetooth ride to save it here.") \
    /* The same while saving is off: the ride's files are still written, in the data folder. */ \
    X(historyEmptyKeptHint, "Finish a Bluetooth ride to keep its CSV and FIT files in %1.") \
    X(garmin, "Garmin") \
    X(garminHelp, "Reveal the FIT file and open Garmin Connect Import Data") \
    X(garminRealHelp, "Reveal the ridden GPX section as a road cycling FIT and open Garmin Connect Import Data") \
    X(garminOptions, "Garmin export options") \
    X(garminRoad, "Road cycling with GPX map") \
    X(garminVirtual, "Virtual cycling without a map") \
    X(riders, "RIDERS") \
    X(newRider, "New rider") \
    X(active, "ACTIVE") \
    X(privacy, "Measurements stay on this computer.") \
    X(profilesNote, "FTP sets power zones. Weight affects climbing speed. Preview your fit in Garage → Rider.") \
    X(displayName, "DISPLAY NAME") \
    X(namePlaceholder, "Rider name") \
    X(ftpTitle, "FTP  /  W") \
    X(ftpPlaceholder, "220") \
    X(saveAndUse, "Save and use") \
    X(finishToSwitch, "Finish your ride to switch riders.") \
    X(routeComplete, "Route complete") \
    X(offlinePreview, "Simulated trainer ride  ·  Offline preview") \
    X(demoNotice, "Demo ride · Your profile and history are unchanged.") \
    X(noEstimate, "No estimate. A full, uninterrupted measurement is required.") \
    X(applied, "Applied") \
    X(useThisFTP, "Use this FTP") \
    X(waitingRelease, "Waiting for the trainer to release…") \
    X(resetAcknowledged, "Trainer acknowledged reset") \
    X(resetUnconfirmed, "Trainer reset unconfirmed · ") \
    X(strava, "Strava") \
    X(csv, "CSV") \
    X(newRide, "New ride") \
    /* The sheets' titles (Sheet.cpp). */ \
    X(setupSheet, "Ride setup") \
    X(devicesSheet, "Devices") \
    X(workoutsSheet, "Builder") \
    X(ridersSheet, "Riders") \
    X(friendsSheet, "Friends") \
    X(historySheet, "History") \
    X(coachSheet, "AI Trainer") \
    X(speedSheet, "Speed model") \
    X(careerSheet, "Career") \
    X(worldsSheet, "Worlds") \
    X(onlineSheet, "Online") \
    X(realLifeSheet, "Real Life") \
    /* A count of rides and the units of a ride's figures, as the history, the finish card, the */ \
    /* statistics page, the ride cards and the workout builder write them. */ \
    X(oneRide, "1 ride") \
    X(rides, "%1 rides") \
    X(kilometresUnit, "km") \
    X(metresUnit, "m") \
    X(minutesUnit, "min") \
    X(kilojoulesUnit, "kJ") \
    X(kilometresSuffix, " km") \
    X(metresSuffix, " m") \
    X(wattsSuffix, " W") \
    X(kilojoulesSuffix, " kJ") \
    X(missingValue, "\u2013") /* a figure that is absent: no sensor, no valid target */ \
    /* Between two facts of one line: a history row's date and course, a chart's title and unit; */ \
    /* the wider one between a world's name and length, and the facts of a ride to share. */ \
    X(factSeparator, " \u00b7 ") \
    X(spacedSeparator, "  \u00b7  ") \
    /* A library file that is not JSON: the parser's reason, and the byte it stopped on counted */ \
    /* from 1, or the end of the file when it ran out of input. */ \
    X(notJsonAtByte, "The library file is not valid JSON (%1 at byte %2).") \
    X(notJsonAtEnd, "The library file is not valid JSON (%1 at the end of the file).")

namespace pm::library::texts {
PM_LIBRARY_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::library::texts

// The body fields, which a rider's profile and the garage's body editor both ask for: one list
// that both folders' singletons expand (LibraryText, GarageText).
#define PM_BODY_FIELD_TEXTS(X) \
    X(heightTitle, "HEIGHT  /  CM") \
    X(weightTitle, "WEIGHT  /  KG") \
    X(bodyFatTitle, "BODY FAT") \
    X(ageTitle, "AGE  /  YEARS") \
    X(agePlaceholder, "Years") \
    X(percentTitle, "YOUR VALUE  /  %") \
    X(percentPlaceholder, "Body fat percentage") \
    /* Unit placeholders of the height and weight fields. */ \
    X(heightUnit, "cm") \
    X(weightUnit, "kg")

namespace pm::library::bodyfieldtext {
PM_BODY_FIELD_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::library::bodyfieldtext
