/*
 * Keeps the desktop HUD's wording in one X-macro: PM_DESKTOP_TEXTS applies whatever macro it is
 * given to each pair of identifier and string. Here it is expanded with PM_TEXT_CONSTANT inside
 * pm::desktop::texts, and DesktopText expands the same list with PM_TEXT_PROPERTY for QML, so one
 * new entry reaches both and the two cannot drift apart. Texts that name a full hot key are joined
 * by literal concatenation: endWithKey becomes "End  Ctrl+Alt+Super+E". The macro holds words
 * only; the keys really grabbed are set by constants in DesktopShortcuts.cpp, and both must change
 * together.
 */
#pragma once

#include "base/TextList.h"

// The hot keys as the Linux desktops name them: Control, Alt and Super (the X modifiers Control,
// Mod1 and Mod4 that DesktopShortcuts grabs) with O or E.
#define PM_DESKTOP_HOT_KEYS "Ctrl+Alt+Super+"

// The floating HUD's fixed texts.
#define PM_DESKTOP_TEXTS(X) \
    X(endKeySign, "   " PM_DESKTOP_HOT_KEYS "E") \
    X(returnKeySign, PM_DESKTOP_HOT_KEYS "O") \
    X(endWithKey, "End  " PM_DESKTOP_HOT_KEYS "E") \
    X(endViaPanel, "End via panel") \
    X(resultsPointer, "Results in the pedalmoor panel item") \
    X(panelControlsFailed, "Couldn\u2019t open the panel controls") \
    X(noDisplay, "No display available") \
    X(clicksPassThrough, "Clicks pass through to your desktop. Use the bike in the panel to adjust the HUD or return.") \
    X(tracesNote, "Traces show the last three minutes. The workout graph includes the current interval and countdown.") \
    X(hintsNote, "Hints and missions appear when available. Change them in AI Trainer and Career.") \
    X(layoutNote, "Extra stats, the workout graph and the route appear on the opposite edge. Size adapts to fit the display.") \
    X(launcherLabel, "Desktop HUD  \u00b7  O") \
    X(trayTip, "pedalmoor \u00b7 Desktop HUD and ride controls") \
    X(trayName, "pedalmoor desktop HUD") \
    X(activityReason, "Display live indoor ride data") \
    X(easyStart, "Easy start \u00b7 Steady 45+ rpm") \
    /* The desktop controls. */ \
    X(controlsTitle, "Desktop HUD") \
    X(closeControls, "Close controls") \
    X(numbersTab, "Numbers") \
    X(graphsTab, "Graphs & extras") \
    X(layoutTab, "Layout") \
    X(mainStatsPosition, "MAIN STATS POSITION") \
    X(sizeLabel, "Size") \
    X(backgroundLabel, "Background") \
    X(displayLabel, "Display") \
    X(layoutFooter, "Applies to all three layouts") \
    X(resetLayout, "Reset layout") \
    X(resume, "Resume") \
    X(pause, "Pause") \
    X(endAndRelease, "End & release") \
    X(finishDemo, "Finish demo") \
    X(showResults, "Show ride results") \
    X(backToApp, "Back to pedalmoor") \
    X(showOverDesktop, "Show over desktop") \
    X(elementsSelectedSuffix, " elements selected") \
    X(gameDisplay, "Game display") \
    /* The items of the controls' checklists that no figure's title names already. */ \
    X(gearOrTargetItem, "Gear or target") \
    X(powerZoneItem, "Power zone") \
    X(wattsPerKiloItem, "Watts / kg") \
    X(averagePowerItem, "Avg power") \
    X(peakPowerItem, "Peak power") \
    X(climbingItem, "Climbing") \
    X(lapTimerItem, "Lap timer") \
    X(powerTraceItem, "Power trace") \
    X(heartRateTraceItem, "Heart rate trace") \
    X(cadenceTraceItem, "Cadence trace") \
    X(intervalTimerItem, "Interval timer") \
    X(workoutGraphItem, "Workout graph") \
    X(routeItem, "Route profile / map") \
    X(missionItem, "Tracked mission") \
    X(hintsItem, "AI Trainer hints") \
    /* The HUD's figures: titles, units and states. */ \
    X(powerTitle, "Power") \
    X(heartTitle, "Heart") \
    X(cadenceTitle, "Cadence") \
    X(targetTitle, "Target") \
    X(gearTitle, "Gear") \
    X(timeTitle, "Time") \
    X(distanceTitle, "Distance") \
    X(groupSpeedTitle, "Group speed") \
    X(speedTitle, "Speed") \
    X(gradeTitle, "Grade") \
    X(zoneTitle, "Zone") \
    X(wattsPerKiloTitle, "W / kg") \
    X(averageTitle, "Average") \
    X(peakTitle, "Peak") \
    X(climbTitle, "Climb") \
    X(workTitle, "Work") \
    X(timeLeftTitle, "Time left") \
    X(heartRateTitle, "Heart rate") \
    X(pausedLabel, "Paused") \
    X(demoLabel, "Demo") \
    X(speedUnit, "km/h") \
    X(percentUnit, "%") \
    X(zonePrefix, "Z") \
    X(routeLap, "Route") \
    X(leadIn, "Lead-in") \
    X(lapPrefix, "Lap ") \
    X(threeMinuteAverage, "3 MIN AVG") \
    X(averageSoFar, "AVG SO FAR") \
    X(openTarget, "OPEN") \
    X(openNext, "Open") \
    X(demoFinished, "Demo finished") \
    X(rideFinished, "Ride finished") \
    X(summarySeparator, "   \u00b7   ") \
    /* The layout presets and the main stats' corners, as the controls show them. */ \
    X(presetMinimal, "Minimal") \
    X(presetMedium, "Medium") \
    X(presetFull, "Full") \
    X(resetMinimal, "Reset Minimal") \
    X(resetMedium, "Reset Medium") \
    X(resetFull, "Reset Full") \
    X(cornerTopLeft, "Top left") \
    X(cornerTopRight, "Top right") \
    X(cornerBottomLeft, "Bottom left") \
    X(cornerBottomRight, "Bottom right")

namespace pm::desktop::texts {
// Expands the whole list at namespace scope, so each identifier must be unique and a valid C++
// name. Inside the list, each entry but the last needs its closing backslash, and notes must be
// block comments, because a line comment would swallow the continued lines after it. Some entries
// are fragments that carry their own spaces, as "Lap " and " elements selected" do; trimming them
// would run words together. launcherLabel spells its O out instead of using the hot-key macro, so
// it has to be edited separately if that key changes.
PM_DESKTOP_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::desktop::texts
