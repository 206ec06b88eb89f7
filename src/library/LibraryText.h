#pragma once

#include "library/LibraryTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::library {

// The library screens' words for QML, as the singleton `LibraryText`.
class LibraryText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
#define PM_LIBRARY_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return texts::n; } \
private:
    PM_LIBRARY_TEXT(historyTitle)
    PM_LIBRARY_TEXT(historyEmpty)
    PM_LIBRARY_TEXT(historyEmptyHint)
    PM_LIBRARY_TEXT(garmin)
    PM_LIBRARY_TEXT(garminHelp)
    PM_LIBRARY_TEXT(garminRealHelp)
    PM_LIBRARY_TEXT(garminOptions)
    PM_LIBRARY_TEXT(garminRoad)
    PM_LIBRARY_TEXT(garminVirtual)
    PM_LIBRARY_TEXT(riders)
    PM_LIBRARY_TEXT(newRider)
    PM_LIBRARY_TEXT(active)
    PM_LIBRARY_TEXT(privacy)
    PM_LIBRARY_TEXT(profilesNote)
    PM_LIBRARY_TEXT(displayName)
    PM_LIBRARY_TEXT(namePlaceholder)
    PM_LIBRARY_TEXT(ftpTitle)
    PM_LIBRARY_TEXT(ftpPlaceholder)
    PM_LIBRARY_TEXT(saveAndUse)
    PM_LIBRARY_TEXT(finishToSwitch)
    PM_LIBRARY_TEXT(heightTitle)
    PM_LIBRARY_TEXT(weightTitle)
    PM_LIBRARY_TEXT(bodyFat)
    PM_LIBRARY_TEXT(ageTitle)
    PM_LIBRARY_TEXT(agePlaceholder)
    PM_LIBRARY_TEXT(percentTitle)
    PM_LIBRARY_TEXT(percentPlaceholder)
    PM_LIBRARY_TEXT(routeComplete)
    PM_LIBRARY_TEXT(offlinePreview)
    PM_LIBRARY_TEXT(demoNotice)
    PM_LIBRARY_TEXT(noEstimate)
    PM_LIBRARY_TEXT(applied)
    PM_LIBRARY_TEXT(useThisFTP)
    PM_LIBRARY_TEXT(waitingRelease)
    PM_LIBRARY_TEXT(resetAcknowledged)
    PM_LIBRARY_TEXT(resetUnconfirmed)
    PM_LIBRARY_TEXT(strava)
    PM_LIBRARY_TEXT(csv)
    PM_LIBRARY_TEXT(career)
    PM_LIBRARY_TEXT(newRide)
#undef PM_LIBRARY_TEXT
};

} // namespace pm::library
