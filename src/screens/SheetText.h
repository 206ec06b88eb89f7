#pragma once

#include "screens/SheetTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The setup screens' words for QML, as the singleton `SheetText`.
class SheetText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_SHEET_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::screens
