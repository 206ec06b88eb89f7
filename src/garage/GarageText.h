#pragma once

#include "garage/GarageTexts.h"
#include "library/LibraryTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

// The garage's words for QML, as the singleton `GarageText`, with the body fields it shares with
// a rider's profile.
class GarageText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_GARAGE_TEXTS(PM_TEXT_PROPERTY)
    PM_BODY_FIELD_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm
