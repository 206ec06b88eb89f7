#pragma once

#include <QString>

// The words of the setup panel and the ride setup screen.
namespace pm::screens::setuptext {

// Top row and action bar.
inline const QString chooseBikeHelp = QStringLiteral("Choose bike  ·  B");
inline const QString careerHelp = QStringLiteral("Career  ·  P");
inline const QString closeHelp = QStringLiteral("Close  ·  Esc");
inline const QString career = QStringLiteral("Career");
inline const QString ftpSuffix = QStringLiteral(" W FTP");
inline const QString desktopHud = QStringLiteral("Desktop HUD");
inline const QString desktopHudHelp =
    QStringLiteral("Start directly over your desktop. Use the bike in the panel for controls.");
inline const QString backToDemo = QStringLiteral("Esc  ·  Back to demo");
inline const QString pairDevices = QStringLiteral("Pair devices");
inline const QString startDemo = QStringLiteral("Start demo");
inline const QString startFreeShifting = QStringLiteral("Start free shifting");
inline const QString startWithErg = QStringLiteral("Start with ERG");
inline const QString endAndRelease = QStringLiteral("End & release  ·  Esc");
inline const QString finishRide = QStringLiteral("Finish ride");
inline const QString appliesOnResume = QStringLiteral("Applies when you resume.");
inline const QString appliesNextRide = QStringLiteral("Setup changes apply to your next ride.");
inline const QString backToRide = QStringLiteral("Back to ride");

// Left column.
inline const QString modeCaption = QStringLiteral("RIDE MODE");
inline const QString realLife = QStringLiteral("Real Life");
inline const QString realLifeHelp = QStringLiteral("Import a GPX route  ·  I");
inline const QString worldHelp = QStringLiteral("Choose from eight worlds  ·  R");
inline const QString worlds = QStringLiteral("Worlds");
inline const QString sprintNote = QStringLiteral(
    "Sprint from 250 to 450 m each lap for the green jersey. Shift with Click or ↑ / ↓. In Demo, W and S change your effort.");
inline const QString ghostHelp =
    QStringLiteral("Replay your best saved free ride lap alongside you. The ghost never changes resistance.");
inline const QString lapGhost = QStringLiteral("Lap ghost");
inline const QString ghostBest = QStringLiteral("Free ride best  ·  ");
inline const QString showLapGhost = QStringLiteral("Show lap ghost");
inline const QString saveLapLead = QStringLiteral("Save a ");
inline const QString saveLapTail = QStringLiteral(" km solo lap in Free ride.");
inline const QString intervals = QStringLiteral("INTERVALS");
inline const QString newWorkout = QStringLiteral("New workout");
inline const QString rampTitle = QStringLiteral("Ramp test");
inline const QString twentyTitle = QStringLiteral("20 minute test");
inline const QString rampDuration = QStringLiteral("Up to 31 min");
inline const QString twentyDuration = QStringLiteral("45 min");
inline const QString rampDescription = QStringLiteral(
    "After 5 minutes, power steps up every minute. Finish with the flag when you’re done. FTP is estimated at 75% of your best full ramp minute.");
inline const QString twentyDescription = QStringLiteral(
    "After 20 minutes of preparation, ride a steady 20 minute effort using the gears. FTP is estimated at 95% of your average for that effort.");
inline const QString earthSettings = QStringLiteral("Live scenery settings and data credits");
inline const QString testNote = QStringLiteral(
    "Requires uninterrupted Bluetooth power for a result. Pausing the measured effort invalidates the test.");

// Right column.
inline const QString inputCaption = QStringLiteral("RIDE INPUT");
inline const QString speedModel = QStringLiteral("Speed model");
inline const QString speedModelHelp = QStringLiteral("Road surface, power meter, drag and rolling resistance");
inline const QString demoSubtitle = QStringLiteral("Simulated power and heart rate.");
inline const QString pairSubtitle = QStringLiteral("Pair your trainer and sensors.");
inline const QString routeNote = QStringLiteral("GPX · Ends at route finish or plan end.");
inline const QString freeShiftingHeading = QStringLiteral("FREE SHIFTING  ·  24 GEARS");
inline const QString ergHeading = QStringLiteral("ERG  ·  AUTOMATIC POWER");
inline const QString bluetoothNote = QStringLiteral(
    "Close other trainer apps first. Spin gently above 45 rpm to start. Press Esc at any time to end and release.");
inline const QString gearRange = QStringLiteral("Gear range");
inline const QString manageDevices = QStringLiteral("Manage devices");
inline const QString demoNote = QStringLiteral(
    "Try the course or preview any workout. Demo rides stay out of your history and cannot change your FTP.");

// A screen that is not part of this build yet.
inline const QString notYetAvailable = QStringLiteral("This screen is not available yet.");

} // namespace pm::screens::setuptext
