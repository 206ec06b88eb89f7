/*
 * Holds the wording of the speed, world and traffic screens as a macro list, expanded here into
 * constants for C++ and in SheetText into properties for QML. The breakdown and preview code takes
 * its row labels from these constants, so a text edited here changes in both places.
 */
#pragma once

#include "base/TextList.h"

// The texts of the speed model, power breakdown, world picker, setup shortcuts and traffic
// screens.
#define PM_SHEET_TEXTS(X) \
    X(defaults, "Defaults") \
    X(saveSettings, "Save settings") \
    X(ridingPosition, "RIDING POSITION") \
    X(roadSurface, "ROAD SURFACE") \
    X(bluetoothPower, "BLUETOOTH POWER") \
    X(calibration, "CALIBRATION  /  OPTIONAL") \
    X(bikeTitle, "Loaded bike · kg") \
    X(areaTitle, "Drag · CdA m²") \
    X(rollingTitle, "Rolling · Crr") \
    X(calibrationHint, "Empty fields follow your equipment, position and rider size. Enter measured values to override these estimates for all routes and bikes on this profile.") \
    X(checkCalibration, "Check your calibration values") \
    X(steadySpeed, "STEADY SPEED") \
    X(previewPower, "Preview power in watts") \
    X(gradeDown, "−5%") \
    X(gradeFlat, "Flat") \
    X(gradeUp, "+5%") \
    X(gradeSteep, "+10%") \
    X(hubNote, "KICKR watts are measured after the chain. Demo uses pedal power.") \
    X(conditions, "Dry road · sea level · calm air") \
    X(roadSpeed, "Road speed") \
    X(powerAtWheel, "Power at wheel") \
    X(airDrag, "Air drag") \
    X(tyres, "Tyres & bearings") \
    X(cornerBraking, "Corner braking") \
    X(netPower, "Net power") \
    X(drafting, "Drafting · 22% drag reduction") \
    X(chooseWorld, "Choose a world") \
    X(realLifeImport, "Real Life  ·  Import GPX") \
    X(cutOff, "Cut off!") \
    X(report, "Anzeigen") \
    X(reportKey, "A") \
    X(reported, "Angezeigt!") \
    X(reportHelp, "File a fictional in-game report  ·  A") \
    X(traffic, "Traffic") \
    X(threeDOnly, "3D only") \
    X(muteHorns, "Mute car horns") \
    X(unmuteHorns, "Unmute car horns")

namespace pm::screens::sheettext {
// Some entries repeat a value held elsewhere and must change with it: the grade labels, from "−5%"
// to "+10%", are paired with the numbers -5 to 10 in previewGrades, and the letter in reportKey
// appears again at the end of reportHelp.
PM_SHEET_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::screens::sheettext
