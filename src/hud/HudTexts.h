#pragma once

#include <QString>

// The fixed texts of the in-ride cards, kept together so tests can check them byte for byte.
namespace pm::hud::texts {

inline const QString missing = QStringLiteral("–"); // a sensor value that is absent
inline const QString power = QStringLiteral("POWER");
inline const QString wattsPerKg = QStringLiteral("W/kg");
inline const QString bpm = QStringLiteral("bpm");
inline const QString rpm = QStringLiteral("rpm");
inline const QString speed = QStringLiteral("SPEED");
inline const QString group = QStringLiteral("GROUP");
inline const QString distance = QStringLiteral("DISTANCE");
inline const QString climb = QStringLiteral("CLIMB");
inline const QString time = QStringLiteral("TIME");
inline const QString speedHelp = QStringLiteral("See the live power and road speed breakdown");
inline const QString ghost = QStringLiteral("GHOST");
inline const QString even = QStringLiteral("Even");
inline const QString ahead = QStringLiteral(" ahead");
inline const QString behind = QStringLiteral(" behind");
inline const QString gear = QStringLiteral("GEAR");
inline const QString erg = QStringLiteral("ERG");
inline const QString easier = QStringLiteral("Easier  ·  ↓");
inline const QString harder = QStringLiteral("Harder  ·  ↑");
inline const QString intensity = QStringLiteral("INTENSITY  ·  ");
inline const QString selfPaced = QStringLiteral("SELF-PACED");
inline const QString selfPacedNext = QStringLiteral("Self-paced");
inline const QString target = QStringLiteral("TARGET");
inline const QString next = QStringLiteral("NEXT");
inline const QString finalInterval = QStringLiteral("FINAL INTERVAL");
inline const QString left = QStringLiteral(" left");
inline const QString nextInterval = QStringLiteral("Next interval  ·  N");
inline const QString intervalRemaining = QStringLiteral("Interval remaining ");
inline const QString sprint200 = QStringLiteral("200 M SPRINT");
inline const QString keepErg = QStringLiteral("Keep ERG target");
inline const QString toTheLine = QStringLiteral("To the line");
inline const QString greenJersey = QStringLiteral("Green jersey");
inline const QString sprintTime = QStringLiteral("Sprint time");
inline const QString sprintAhead = QStringLiteral("Sprint ahead");
inline const QString drafting = QStringLiteral("Drafting");
inline const QString draftingValue = QStringLiteral("−22% drag");
inline const QString sprintPB = QStringLiteral("Sprint PB");
inline const QString demoBest = QStringLiteral("Demo best");
inline const QString ridePaused = QStringLiteral("Ride paused");
inline const QString rideMenu = QStringLiteral("Ride menu");
inline const QString resume = QStringLiteral("Resume");
inline const QString rideMenuHelp = QStringLiteral("Ride menu  ·  M");
inline const QString devicesHelp = QStringLiteral("Devices  ·  D");
inline const QString cameraHelp = QStringLiteral("Change camera  ·  C");
inline const QString pauseHelp = QStringLiteral("Pause or resume  ·  Space");
inline const QString finishHelp = QStringLiteral("Finish ride  ·  F");
inline const QString showHud = QStringLiteral("Show HUD");
inline const QString graphLabel =
    QStringLiteral("Workout power. White line shows actual power, colored blocks show targets.");
inline const QString graphHelp = QStringLiteral("White line shows measured power. Colored blocks show interval targets.");
inline const QString watts = QStringLiteral(" watts");

} // namespace pm::hud::texts
