#pragma once

#include "ui/UiTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::ui {

// The shared style's words for QML, as the singleton `UiText`.
class UiText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_UI_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::ui
