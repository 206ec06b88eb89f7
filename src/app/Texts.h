#pragma once

#include "base/TextList.h"

// The app's user-facing texts, kept together so they can be checked byte for byte: the list that
// also reaches QML as the singleton `AppText`, then the ride session's texts that C++ builds.
#define PM_APP_TEXTS(X) \
    /* The devices sheet. */ \
    X(devicesTitle, "Bluetooth devices") \
    X(devicesHintTitle, "Pedal to wake the trainer and press a Click button.") \
    X(devicesHintDetail, "The Cog is mechanical. Pair the trainer and Click separately.") \
    X(devicesFooter, "Pairing reads sensors only. Starting a Bluetooth ride activates shifting or ERG. Close other trainer apps first.") \
    /* The devices sheet's scan button, control status, role cards and device rows (a row names */ \
    /* its device's role as the trainer card does, or by the shorter heart and click words). */ \
    X(scanBluetooth, "Scan Bluetooth") \
    X(stopScan, "Stop scan") \
    X(ftmsReady, "FTMS ready") \
    X(trainerRole, "TRAINER") \
    X(heartRateCard, "HEART RATE") \
    X(shifterCard, "SHIFTER") \
    X(heartRow, "HEART") \
    X(clickRow, "CLICK") \
    X(notConnected, "Not connected") \
    X(readingsGap, "   ") \
    X(rpmSuffix, " rpm") \
    X(bpmSuffix, " bpm") \
    X(signalSuffix, " dBm") \
    X(disconnect, "Disconnect") \
    /* The menu bar and the about box. */ \
    X(appName, "pedalmoor") \
    X(about, "About pedalmoor") \
    X(hide, "Hide pedalmoor") \
    X(quit, "Quit pedalmoor") \
    X(editMenu, "Edit") \
    X(undo, "Undo") \
    X(cut, "Cut") \
    X(copy, "Copy") \
    X(paste, "Paste") \
    X(selectAll, "Select All") \
    X(viewMenu, "View") \
    X(toggleDesktop, "Toggle Desktop HUD") \
    X(fullScreen, "Enter Full Screen") \
    X(close, "Close") \
    X(aboutLine, "Indoor cycling for Linux") \
    X(ok, "OK") \
    /* The ride overlay. */ \
    X(spinUpWait, "Easy start  ·  Waiting for steady cadence above 45 rpm") \
    X(dismiss, "Dismiss")

namespace pm::app::texts {

PM_APP_TEXTS(PM_TEXT_CONSTANT)


inline QString clickIdle() { return QStringLiteral("Press + or − to test"); }
inline QString clickHarder() { return QStringLiteral("+  Harder"); }
inline QString clickEasier() { return QStringLiteral("−  Easier"); }
inline QString pausedAfterInterruption() { return QStringLiteral("Ride paused after interruption"); }
inline QString requestingControl() { return QStringLiteral("Requesting trainer control"); }
inline QString controlUnavailable() { return QStringLiteral("Control unavailable · "); }
inline QString powerLost() { return QStringLiteral("Power lost · Check Devices, then resume"); }
inline QString libraryUnavailable() { return QStringLiteral("Library unavailable. Saves disabled to protect your files. "); }
// Another start may have the library open too: this one does not write it.
inline QString libraryNotLocked() { return QStringLiteral("Library can’t be locked. Saves disabled to protect your files. "); }
inline QString holdCadence() { return QStringLiteral("Hold a steady cadence before shifting"); }
inline QString fixedTestTarget() { return QStringLiteral("Fixed test target"); }
inline QString reconnectTrainer() { return QStringLiteral("Reconnect the trainer in Devices"); }
inline QString saveFailed() { return QStringLiteral("Couldn’t save the ride."); }
inline QString fitFailed() { return QStringLiteral("Ride saved. Couldn’t write FIT. Retry export from History."); }
inline QString notAddedToHistory() { return QStringLiteral("Ride not added to history because the library could not be loaded."); }
// A library file that could not be read: after the reason, where it lies, untouched.
inline QString libraryLeftAsIs(const QString &file) { return QStringLiteral("The file is left as it is: ") + file + u'.'; }
// The reason a load gave, as one sentence, then where the file lies.
inline QString libraryLoadFailure(const QString &reason, const QString &file)
{
    return reason + (reason.endsWith(u'.') ? QStringLiteral(" ") : QStringLiteral(". ")) + libraryLeftAsIs(file);
}
// The line the history and the finish card keep while the library could not be read.
inline QString savingOff(const QString &file)
{
    return QStringLiteral("The library couldn’t be read, so saving is off. ") + libraryLeftAsIs(file);
}
// Where a finished ride's files went when the library could not take the ride.
inline QString rideFilesKept(const QString &folder)
{
    return QStringLiteral("The ride’s CSV and FIT files are saved in ") + folder + QStringLiteral(".");
}
inline QString persistFailed() { return QStringLiteral("Couldn't save changes. "); }
inline QString storageUnavailable() { return QStringLiteral("Local storage unavailable. Your design is still in the Garage."); }
inline QString designSaveFailed() { return QStringLiteral("Couldn’t save design. "); }
// The settings file could not be written (a full disk, a read-only file or folder).
inline QString settingsNotSaved(const QString &file)
{
    return QStringLiteral("Couldn’t save settings to ") + file + QStringLiteral(". Changes are lost when pedalmoor quits.");
}
// A revealed file (CSV, FIT) that nothing on the desktop showed.
inline QString fileNotShown(const QString &path) { return QStringLiteral("Couldn’t open the file manager. The file is saved at ") + path; }
// A Garmin export whose import page no browser opened, after the file manager showed the file;
// and one where neither opened.
inline QString importPageNotOpened(const QString &page)
{
    return QStringLiteral("Couldn’t open a web browser. Open ") + page + QStringLiteral(" to import the file.");
}
inline QString exportNotShown(const QString &path, const QString &page)
{
    return QStringLiteral("Couldn’t open the file manager or a web browser. Open ") + page
        + QStringLiteral(" and import the file saved at ") + path;
}
inline QString ftpUpdated(int ftp) { return QStringLiteral("FTP updated to ") + QString::number(ftp) + QStringLiteral(" W"); }
inline QString trafficOnIdle() { return QStringLiteral("Traffic on · Start a ride to play"); }
inline QString trafficOn() { return QStringLiteral("Traffic on"); }
inline QString trafficOff() { return QStringLiteral("Traffic off"); }
inline QString closeMenuFirst() { return QStringLiteral("Close the ride menu or results first"); }
inline QString controlDemo() { return QStringLiteral("Demo"); }
inline QString controlSpinUp() { return QStringLiteral("Spin up gently"); }
inline QString controlFree() { return QStringLiteral("Free shifting"); }
inline QString controlErg() { return QStringLiteral("ERG control"); }

// Camera modes in the order the camera key walks them, with their labels.
inline QString cameraLabel(int mode)
{
    switch (mode) {
    case 0: return QStringLiteral("Chase");
    case 1: return QStringLiteral("Wide");
    case 2: return QStringLiteral("First person");
    case 4: return QStringLiteral("Drive side");
    default: return {};
    }
}
inline int nextCamera(int mode)
{
    switch (mode) {
    case 0: return 1;
    case 1: return 2;
    case 2: return 4;
    case 4: return 0;
    default: return 1;
    }
}

} // namespace pm::app::texts
