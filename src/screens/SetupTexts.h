/*
 * Keeps the setup panel's wording in one macro list of name and text pairs, which is expanded with
 * a different X for each use. At the end of the file it becomes constants for C++ code such as the
 * shortcut table, and in SetupText it becomes the properties QML reads, so one new entry serves
 * both sides. Each line but the last must end in a backslash. Notes inside the list must be block
 * comments, because lines are joined before comments are removed and a double slash would swallow
 * all the entries after it.
 */
#pragma once

#include "base/TextList.h"

// The words of the setup panel and the ride setup screen.
#define PM_SETUP_TEXTS(X) \
    /* Top row and action bar. */ \
    X(chooseBikeHelp, "Choose bike  ·  B") \
    X(careerHelp, "Career  ·  P") \
    X(closeHelp, "Close  ·  Esc") \
    X(ftpSuffix, " W FTP") \
    X(desktopHud, "Desktop HUD") \
    X(desktopHudHelp, "Start directly over your desktop. Use the bike in the panel for controls.") \
    X(backToDemo, "Esc  ·  Back to demo") \
    X(pairDevices, "Pair devices") \
    X(startDemo, "Start demo") \
    X(startFreeShifting, "Start free shifting") \
    X(startWithErg, "Start with ERG") \
    X(endAndRelease, "End & release  ·  Esc") \
    X(finishRide, "Finish ride") \
    X(appliesOnResume, "Applies when you resume.") \
    X(appliesNextRide, "Setup changes apply to your next ride.") \
    X(backToRide, "Back to ride") \
    /* Left column. */ \
    X(modeCaption, "RIDE MODE") \
    X(realLifeHelp, "Import a GPX route  ·  I") \
    X(worldHelp, "Choose from eight worlds  ·  R") \
    X(sprintNote, "Sprint from 250 to 450 m each lap for the green jersey. Shift with Click or ↑ / ↓. In Demo, W and S change your effort.") \
    X(ghostHelp, "Replay your best saved free ride lap alongside you. The ghost never changes resistance.") \
    X(lapGhost, "Lap ghost") \
    X(ghostBest, "Free ride best  ·  ") \
    X(showLapGhost, "Show lap ghost") \
    X(saveLapLead, "Save a ") \
    X(saveLapTail, " km solo lap in Free ride.") \
    X(intervals, "INTERVALS") \
    X(rampTitle, "Ramp test") \
    X(twentyTitle, "20 minute test") \
    X(rampDuration, "Up to 31 min") \
    X(twentyDuration, "45 min") \
    X(rampDescription, "After 5 minutes, power steps up every minute. Finish with the flag when you’re done. FTP is estimated at 75% of your best full ramp minute.") \
    X(twentyDescription, "After 20 minutes of preparation, ride a steady 20 minute effort using the gears. FTP is estimated at 95% of your average for that effort.") \
    X(earthSettings, "Live scenery settings and data credits") \
    X(testNote, "Requires uninterrupted Bluetooth power for a result. Pausing the measured effort invalidates the test.") \
    /* Right column. */ \
    X(inputCaption, "RIDE INPUT") \
    X(speedModelHelp, "Road surface, power meter, drag and rolling resistance") \
    X(demoSubtitle, "Simulated power and heart rate.") \
    X(pairSubtitle, "Pair your trainer and sensors.") \
    X(routeNote, "GPX · Ends at route finish or plan end.") \
    X(freeShiftingHeading, "FREE SHIFTING  ·  24 GEARS") \
    X(ergHeading, "ERG  ·  AUTOMATIC POWER") \
    X(bluetoothNote, "Close other trainer apps first. Spin gently above 45 rpm to start. Press Esc at any time to end and release.") \
    X(gearRange, "Gear range") \
    X(gearLight, "Light") \
    X(gearStandard, "Standard") \
    X(gearStrong, "Strong") \
    X(manageDevices, "Manage devices") \
    X(demoNote, "Try the course or preview any workout. Demo rides stay out of your history and cannot change your FTP.") \
    /* A screen that is not part of this build yet. */ \
    X(notYetAvailable, "This screen is not available yet.") \
    /* Between the world chip's length and climb. */ \
    X(climbSeparator, "  /  ") \
    /* The titles of the screens a setup panel's seam shows (the setup's and the devices' are */ \
    /* their sheets' titles). */ \
    X(seamWorkouts, "Workout builder screen") \
    X(seamRiders, "Rider profiles screen") \
    X(seamFriends, "Friends pane and its pages") \
    X(seamHistory, "History screen") \
    X(seamCoach, "Coach pane") \
    X(seamSpeed, "Speed-model settings") \
    X(seamCareer, "Career panel") \
    X(seamWorlds, "World picker") \
    X(seamOnline, "Ride online pane") \
    X(seamRealLife, "Real Life pane")

namespace pm::screens::setuptext {
PM_SETUP_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::screens::setuptext
