/*
 * Holds the cards' wording once, as a list macro that applies whatever macro it is given to each
 * name and text. One expansion makes C++ constants, and HudText expands the same list into QML
 * properties, so an entry added here reaches both. Names must therefore be unique, valid
 * identifiers. Each line but the last needs its closing backslash, and a comment inside the list
 * must be a block comment, because a line comment would swallow the entries after it. Leading and
 * trailing spaces belong to texts that are joined to a value.
 */
#pragma once

#include "base/TextList.h"

// The fixed texts of the in-ride cards, kept together so tests can check them byte for byte.
#define PM_HUD_TEXTS(X) \
    X(power, "POWER") \
    X(wattsPerKg, "W/kg") \
    X(bpm, "bpm") \
    X(rpm, "rpm") \
    X(speed, "SPEED") \
    X(group, "GROUP") \
    X(distance, "DISTANCE") \
    X(climb, "CLIMB") \
    X(time, "TIME") \
    X(speedHelp, "See the live power and road speed breakdown") \
    X(ghost, "GHOST") \
    X(even, "Even") \
    X(ahead, " ahead") \
    X(behind, " behind") \
    X(gear, "GEAR") \
    X(erg, "ERG") \
    X(easier, "Easier  ·  ↓") \
    X(harder, "Harder  ·  ↑") \
    X(intensity, "INTENSITY  ·  ") \
    X(selfPaced, "SELF-PACED") \
    X(selfPacedNext, "Self-paced") \
    X(target, "TARGET") \
    X(next, "NEXT") \
    X(finalInterval, "FINAL INTERVAL") \
    X(left, " left") \
    X(nextInterval, "Next interval  ·  N") \
    X(intervalRemaining, "Interval remaining ") \
    X(sprint200, "200 M SPRINT") \
    X(keepErg, "Keep ERG target") \
    X(toTheLine, "To the line") \
    X(greenJersey, "Green jersey") \
    X(sprintTime, "Sprint time") \
    X(sprintAhead, "Sprint ahead") \
    X(drafting, "Drafting") \
    X(draftingValue, "−22% drag") \
    X(sprintPB, "Sprint PB") \
    X(demoBest, "Demo best") \
    X(ridePaused, "Ride paused") \
    X(rideMenu, "Ride menu") \
    X(resume, "Resume") \
    X(rideMenuHelp, "Ride menu  ·  M") \
    X(devicesHelp, "Devices  ·  D") \
    X(cameraHelp, "Change camera  ·  C") \
    X(pauseHelp, "Pause or resume  ·  Space") \
    X(finishHelp, "Finish ride  ·  F") \
    X(showHud, "Show HUD") \
    X(graphLabel, "Workout power. White line shows actual power, colored blocks show targets.") \
    X(graphHelp, "White line shows measured power. Colored blocks show interval targets.") \
    X(watts, " watts") \
    /* Power unit and the workout graph's time scales. */ \
    X(wattUnit, "W") \
    X(scaleMinuteHelp, "Show the last minute of power") \
    X(scaleFiveMinutesHelp, "Show the last five minutes of power") \
    X(scaleAllHelp, "Show the entire workout")

namespace pm::hud::texts {
// HudModel appends texts::watts to a number, so 250 becomes "250 watts".
PM_HUD_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::hud::texts
