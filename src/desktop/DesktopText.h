#pragma once

#include "desktop/DesktopTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::desktop {

// The desktop HUD's words for QML, as the singleton `DesktopText`.
class DesktopText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_DESKTOP_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::desktop
