#pragma once

#include "strava/StravaTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::strava {

// The Strava link's words for QML, as the singleton `StravaText`.
class StravaText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_STRAVA_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::strava
