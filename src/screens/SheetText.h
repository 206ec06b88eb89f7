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
#define PM_SHEET_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return sheettext::n; } \
private:
    PM_SHEET_TEXT(speedTitle)
    PM_SHEET_TEXT(defaults)
    PM_SHEET_TEXT(saveSettings)
    PM_SHEET_TEXT(ridingPosition)
    PM_SHEET_TEXT(roadSurface)
    PM_SHEET_TEXT(bluetoothPower)
    PM_SHEET_TEXT(calibration)
    PM_SHEET_TEXT(bikeTitle)
    PM_SHEET_TEXT(areaTitle)
    PM_SHEET_TEXT(rollingTitle)
    PM_SHEET_TEXT(calibrationHint)
    PM_SHEET_TEXT(checkCalibration)
    PM_SHEET_TEXT(steadySpeed)
    PM_SHEET_TEXT(previewPower)
    PM_SHEET_TEXT(gradeDown)
    PM_SHEET_TEXT(gradeFlat)
    PM_SHEET_TEXT(gradeUp)
    PM_SHEET_TEXT(gradeSteep)
    PM_SHEET_TEXT(hubNote)
    PM_SHEET_TEXT(conditions)
    PM_SHEET_TEXT(roadSpeed)
    PM_SHEET_TEXT(powerAtWheel)
    PM_SHEET_TEXT(airDrag)
    PM_SHEET_TEXT(tyres)
    PM_SHEET_TEXT(cornerBraking)
    PM_SHEET_TEXT(netPower)
    PM_SHEET_TEXT(drafting)
    PM_SHEET_TEXT(chooseWorld)
    PM_SHEET_TEXT(realLifeImport)
    PM_SHEET_TEXT(cutOff)
    PM_SHEET_TEXT(report)
    PM_SHEET_TEXT(reportKey)
    PM_SHEET_TEXT(reported)
    PM_SHEET_TEXT(reportHelp)
    PM_SHEET_TEXT(traffic)
    PM_SHEET_TEXT(threeDOnly)
    PM_SHEET_TEXT(muteHorns)
    PM_SHEET_TEXT(unmuteHorns)
#undef PM_SHEET_TEXT
};

} // namespace pm::screens
