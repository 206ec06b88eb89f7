#pragma once

#include "hud/HudTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::hud {

// The in-ride cards' words for QML, as the singleton `HudText`.
class HudText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    PM_HUD_TEXTS(PM_TEXT_PROPERTY)
};

} // namespace pm::hud
