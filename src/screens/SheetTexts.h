#pragma once

#include <QString>

// The texts of the speed model, power breakdown, world picker, setup shortcuts and traffic
// screens.
namespace pm::screens::sheettext {

inline const QString speedTitle = QStringLiteral("Speed model");
inline const QString defaults = QStringLiteral("Defaults");
inline const QString saveSettings = QStringLiteral("Save settings");
inline const QString ridingPosition = QStringLiteral("RIDING POSITION");
inline const QString roadSurface = QStringLiteral("ROAD SURFACE");
inline const QString bluetoothPower = QStringLiteral("BLUETOOTH POWER");
inline const QString calibration = QStringLiteral("CALIBRATION  /  OPTIONAL");
inline const QString bikeTitle = QStringLiteral("Loaded bike · kg");
inline const QString areaTitle = QStringLiteral("Drag · CdA m²");
inline const QString rollingTitle = QStringLiteral("Rolling · Crr");
inline const QString calibrationHint = QStringLiteral(
    "Empty fields follow your equipment, position and rider size. Enter measured values to override these "
    "estimates for all routes and bikes on this profile.");
inline const QString checkCalibration = QStringLiteral("Check your calibration values");
inline const QString steadySpeed = QStringLiteral("STEADY SPEED");
inline const QString previewPower = QStringLiteral("Preview power in watts");
inline const QString gradeDown = QStringLiteral("−5%");
inline const QString gradeFlat = QStringLiteral("Flat");
inline const QString gradeUp = QStringLiteral("+5%");
inline const QString gradeSteep = QStringLiteral("+10%");
inline const QString hubNote = QStringLiteral("KICKR watts are measured after the chain. Demo uses pedal power.");
inline const QString conditions = QStringLiteral("Dry road · sea level · calm air");

inline const QString roadSpeed = QStringLiteral("Road speed");
inline const QString powerAtWheel = QStringLiteral("Power at wheel");
inline const QString airDrag = QStringLiteral("Air drag");
inline const QString tyres = QStringLiteral("Tyres & bearings");
inline const QString cornerBraking = QStringLiteral("Corner braking");
inline const QString netPower = QStringLiteral("Net power");
inline const QString drafting = QStringLiteral("Drafting · 22% drag reduction");

inline const QString chooseWorld = QStringLiteral("Choose a world");
inline const QString realLifeImport = QStringLiteral("Real Life  ·  Import GPX");

inline const QString cutOff = QStringLiteral("Cut off!");
inline const QString report = QStringLiteral("Anzeigen");
inline const QString reportKey = QStringLiteral("A");
inline const QString reported = QStringLiteral("Angezeigt!");
inline const QString reportHelp = QStringLiteral("File a fictional in-game report  ·  A");
inline const QString traffic = QStringLiteral("Traffic");
inline const QString threeDOnly = QStringLiteral("3D only");
inline const QString muteHorns = QStringLiteral("Mute car horns");
inline const QString unmuteHorns = QStringLiteral("Unmute car horns");

} // namespace pm::screens::sheettext
