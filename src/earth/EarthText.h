#pragma once

#include "earth/RealLifeTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::earth {

// The Real Life screens' words for QML, as the singleton `EarthText`.
class EarthText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
#define PM_EARTH_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return texts::n; } \
private:
    PM_EARTH_TEXT(title)
    PM_EARTH_TEXT(shareMyPosition)
    PM_EARTH_TEXT(shareHelp)
    PM_EARTH_TEXT(worlds)
    PM_EARTH_TEXT(trySample)
    PM_EARTH_TEXT(importGPX)
    PM_EARTH_TEXT(routesHeading)
    PM_EARTH_TEXT(emptyHint)
    PM_EARTH_TEXT(liveSwitch)
    PM_EARTH_TEXT(privacyNote)
    PM_EARTH_TEXT(reverse)
    PM_EARTH_TEXT(removeLabel)
    PM_EARTH_TEXT(onePass)
    PM_EARTH_TEXT(useRoute)
    PM_EARTH_TEXT(bringRoute)
    PM_EARTH_TEXT(bringRouteBody)
    PM_EARTH_TEXT(removeTitle)
    PM_EARTH_TEXT(remove)
    PM_EARTH_TEXT(cancel)
    PM_EARTH_TEXT(removeMessage)
    PM_EARTH_TEXT(importPrompt)
    PM_EARTH_TEXT(gpxFilter)
    PM_EARTH_TEXT(routes)
    PM_EARTH_TEXT(endsAtLast)
    PM_EARTH_TEXT(liveHelp)
    PM_EARTH_TEXT(joinRoom)
    PM_EARTH_TEXT(liveMap)
    PM_EARTH_TEXT(nearby)
    PM_EARTH_TEXT(routeTab)
    PM_EARTH_TEXT(world)
    PM_EARTH_TEXT(backToRide)
    PM_EARTH_TEXT(privateView)
    PM_EARTH_TEXT(you)
    PM_EARTH_TEXT(sharingHint)
    PM_EARTH_TEXT(mapHelp)
#undef PM_EARTH_TEXT
};

} // namespace pm::earth
