#pragma once

#include "career/CareerTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::career {

// The career's words for QML, as the singleton `CareerText`.
class CareerText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_CAREER_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::career
