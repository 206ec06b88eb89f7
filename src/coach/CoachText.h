#pragma once

#include "coach/CoachTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::coach {

// The coach's words for QML, as the singleton `CoachText`.
class CoachText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_COACH_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::coach
