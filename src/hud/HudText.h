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
#define PM_HUD_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return texts::n; } \
private:
    PM_HUD_TEXT(power)
    PM_HUD_TEXT(bpm)
    PM_HUD_TEXT(rpm)
    PM_HUD_TEXT(distance)
    PM_HUD_TEXT(climb)
    PM_HUD_TEXT(time)
    PM_HUD_TEXT(speedHelp)
    PM_HUD_TEXT(ghost)
    PM_HUD_TEXT(gear)
    PM_HUD_TEXT(erg)
    PM_HUD_TEXT(easier)
    PM_HUD_TEXT(harder)
    PM_HUD_TEXT(selfPaced)
    PM_HUD_TEXT(target)
    PM_HUD_TEXT(next)
    PM_HUD_TEXT(finalInterval)
    PM_HUD_TEXT(nextInterval)
    PM_HUD_TEXT(intervalRemaining)
    PM_HUD_TEXT(ridePaused)
    PM_HUD_TEXT(rideMenu)
    PM_HUD_TEXT(resume)
    PM_HUD_TEXT(rideMenuHelp)
    PM_HUD_TEXT(devicesHelp)
    PM_HUD_TEXT(cameraHelp)
    PM_HUD_TEXT(pauseHelp)
    PM_HUD_TEXT(finishHelp)
    PM_HUD_TEXT(showHud)
    PM_HUD_TEXT(graphLabel)
    PM_HUD_TEXT(graphHelp)
#undef PM_HUD_TEXT
};

} // namespace pm::hud
