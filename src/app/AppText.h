#pragma once

#include "app/Texts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::app {

// The app's words for QML, as the singleton `AppText`.
class AppText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_APP_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::app
