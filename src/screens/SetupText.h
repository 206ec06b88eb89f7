#pragma once

#include "screens/SetupTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The setup screens' words for QML, as the singleton `SetupText`.
class SetupText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
#define PM_SETUP_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return setuptext::n; } \
private:
    PM_SETUP_TEXT(speedTitle)
    PM_SETUP_TEXT(defaults)
    PM_SETUP_TEXT(saveSettings)
    PM_SETUP_TEXT(ridingPosition)
    PM_SETUP_TEXT(roadSurface)
    PM_SETUP_TEXT(bluetoothPower)
    PM_SETUP_TEXT(calibration)
    PM_SETUP_TEXT(bikeTitle)
    PM_SETUP_TEXT(areaTitle)
    PM_SETUP_TEXT(rollingTitle)
    PM_SETUP_TEXT(calibrationHint)
    PM_SETUP_TEXT(checkCalibration)
    PM_SETUP_TEXT(steadySpeed)
    PM_SETUP_TEXT(previewPower)
    PM_SETUP_TEXT(gradeDown)
    PM_SETUP_TEXT(gradeFlat)
    PM_SETUP_TEXT(gradeUp)
    PM_SETUP_TEXT(gradeSteep)
    PM_SETUP_TEXT(hubNote)
    PM_SETUP_TEXT(conditions)
    PM_SETUP_TEXT(roadSpeed)
    PM_SETUP_TEXT(powerAtWheel)
    PM_SETUP_TEXT(airDrag)
    PM_SETUP_TEXT(tyres)
    PM_SETUP_TEXT(cornerBraking)
    PM_SETUP_TEXT(netPower)
    PM_SETUP_TEXT(drafting)
    PM_SETUP_TEXT(chooseWorld)
    PM_SETUP_TEXT(realLifeImport)
    PM_SETUP_TEXT(cutOff)
    PM_SETUP_TEXT(report)
    PM_SETUP_TEXT(reported)
    PM_SETUP_TEXT(reportHelp)
    PM_SETUP_TEXT(traffic)
    PM_SETUP_TEXT(threeDOnly)
    PM_SETUP_TEXT(muteHorns)
    PM_SETUP_TEXT(unmuteHorns)
#undef PM_SETUP_TEXT
};

} // namespace pm::screens
