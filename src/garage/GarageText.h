#pragma once

#include "garage/GarageTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The garage's words for QML, as the singleton `GarageText`.
class GarageText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_GARAGE_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm
