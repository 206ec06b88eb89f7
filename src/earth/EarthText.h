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
    PM_EARTH_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::earth
