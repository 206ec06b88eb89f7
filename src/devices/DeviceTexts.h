#pragma once

// Every text the Bluetooth devices and trainer control show, in one place.

#include <QString>

namespace pm::devices::text {

// Central and roles.
inline const QString scanPrompt = QStringLiteral("Scan to find nearby Bluetooth devices.");
inline const QString waitingPermission = QStringLiteral("Waiting for Bluetooth permission…");
inline const QString restarting = QStringLiteral("Bluetooth restarting. Scan again shortly.");
inline const QString unauthorized = QStringLiteral("Allow Bluetooth in the system's Bluetooth settings.");
inline const QString poweredOff = QStringLiteral("Turn on Bluetooth, then scan again.");
inline const QString unavailable = QStringLiteral("Bluetooth is unavailable.");
inline const QString searching = QStringLiteral("Searching… Pedal or wake your Click.");
inline const QString scanComplete = QStringLiteral("Scan complete.");
inline const QString noDevices = QStringLiteral("No devices found. Wake them and scan again.");
inline const QString connectionTimedOut =
    QStringLiteral("Connection timed out. Wake the device or disconnect it from other apps.");
inline const QString connectionFailed = QStringLiteral("Connection failed. Scan and try again.");
inline QString connectingTo(const QString &name) { return QStringLiteral("Connecting to ") + name + QStringLiteral("…"); }
inline QString connectedTo(const QString &name) { return QStringLiteral("Connected to ") + name + QStringLiteral("."); }
inline QString disconnected(const QString &name) { return name + QStringLiteral(" disconnected."); }
inline QString lost(const QString &name) { return QStringLiteral("Lost ") + name + QStringLiteral(". Wake it, then reconnect."); }

// Services.
inline const QString noCompatibleServices = QStringLiteral("No compatible services.");
inline const QString noTrainingService = QStringLiteral("This device has no training or power service.");
inline const QString noClickService = QStringLiteral("No dedicated Click service found.");

// Failures of the Bluetooth stack, in the layer's own words: the platform's descriptions
// ("Unknown Error") tell a rider nothing they can act on.
inline const QString deviceNotFound = QStringLiteral("Device not found. Wake it and scan again.");
inline const QString connectionRefused =
    QStringLiteral("The device refused the connection. Disconnect it from other apps, then try again.");
inline const QString linkFailed = QStringLiteral("Bluetooth link failed. Move closer to the device and reconnect.");
inline const QString remoteClosed = QStringLiteral("The device closed the connection. Wake it, then reconnect.");
inline const QString accessRefused =
    QStringLiteral("The device refused access. Remove it in the system's Bluetooth settings, then scan again.");
inline const QString notConnected = QStringLiteral("The device is not connected. Reconnect it.");
inline const QString servicesUnreadable = QStringLiteral("The device's services could not be read. Reconnect it.");
inline const QString characteristicsUnreadable =
    QStringLiteral("The device's characteristics could not be read. Reconnect it.");
inline const QString valuesUnreadable = QStringLiteral("The device's values could not be read. Reconnect it.");
inline const QString notificationsFailed = QStringLiteral("The device did not turn on its readings. Reconnect it.");
inline const QString notificationsUnavailable = QStringLiteral("The device offers no readings here. Reconnect it.");
inline const QString deviceWriteRefused = QStringLiteral("The device refused a command. Reconnect it.");
inline const QString deviceNotReady = QStringLiteral("The device was not ready. Reconnect it.");
inline const QString deviceError = QStringLiteral("The device reported an error. Reconnect it.");
inline const QString scanStalled = QStringLiteral("Bluetooth stopped responding. Turn it off and on, then scan again.");
inline const QString scanUnsupported = QStringLiteral("This Bluetooth adapter cannot scan for Bluetooth LE devices.");
inline const QString scanFailed = QStringLiteral("Bluetooth scan failed. Scan again.");

// Trainer control.
inline const QString readOnly = QStringLiteral("Read only");
inline const QString requestingControl = QStringLiteral("Requesting trainer control…");
inline const QString connectionUnavailable = QStringLiteral("Trainer connection unavailable.");
inline const QString controlInterrupted = QStringLiteral("Trainer control interrupted.");
inline const QString writeFailed = QStringLiteral("Trainer write failed. Reconnect to retry.");
inline const QString releasing = QStringLiteral("Releasing trainer…");
inline const QString signalLost = QStringLiteral("Ride signal lost. Control released.");
inline const QString releaseTimedOut = QStringLiteral("Release timed out. Reconnect the trainer.");
inline const QString noResponse = QStringLiteral("No trainer response. Reconnect to retry.");
inline const QString trainerReady = QStringLiteral("Trainer ready");
inline const QString trainerPaused = QStringLiteral("Trainer paused");
inline const QString simulationMode = QStringLiteral("Simulation · 24 gears");
inline QString ergMode(int watts) { return QStringLiteral("ERG · ") + QString::number(watts) + QStringLiteral(" W"); }
inline const QString notSupported = QStringLiteral("Trainer does not support this mode.");
inline const QString rejectedTarget = QStringLiteral("Trainer rejected the target.");
inline const QString controlDenied = QStringLiteral("Control denied. Close other riding apps.");
inline const QString commandFailed = QStringLiteral("Trainer command failed.");
inline const QString trainerReset = QStringLiteral("Trainer reset.");
inline const QString stoppedWhileStarting = QStringLiteral("Trainer stopped while starting. Reconnect to retry.");
inline const QString trainerStoppedResume = QStringLiteral("Trainer stopped. Resume to request control.");
inline const QString trainerStoppedReconnect = QStringLiteral("Trainer stopped. Reconnect to retry.");
inline const QString controlRevoked = QStringLiteral("Trainer revoked control.");

// Click.
inline const QString clickThroughTrainer = QStringLiteral("Select the Click controller directly");
inline const QString clickChannelsUnavailable = QStringLiteral("Click channels unavailable");
inline const QString clickPressToTest = QStringLiteral("Press a Click button to test");
inline const QString clickPaused = QStringLiteral("Click paused. Wake it or use the right pod.");
inline const QString clickActivate = QStringLiteral("If silent, activate in Ardix or use the right pod");
inline const QString clickReadyB = QStringLiteral("Click ready · + / B");
inline const QString clickReadyMinus = QStringLiteral("Click ready · + / −");

} // namespace pm::devices::text
