/*
 * Holds the wording shown to the rider as a single macro list, where each entry pairs an
 * identifier with its literal. The list does nothing until it is given another macro as `X`, which
 * is then applied to every pair in turn. Code such as ClickSession refers to a text by identifier,
 * for example text::clickPaused, so wording can change here without touching the callers, while
 * renaming an identifier breaks them. Texts containing `%1` need their argument filled in before
 * they are shown: ergMode with 200 becomes "ERG · 200 W".
 */
#pragma once

#include "base/TextList.h"

// Every text the Bluetooth devices and trainer control show, in one list (see base/TextList.h);
// `%1` stands for a device's name or a target's watts.
#define PM_DEVICE_TEXTS(X) \
    /* Central and roles. */ \
    X(scanPrompt, "Scan to find nearby Bluetooth devices.") \
    X(waitingPermission, "Waiting for Bluetooth permission…") \
    X(restarting, "Bluetooth restarting. Scan again shortly.") \
    X(unauthorized, "Allow Bluetooth in the system's Bluetooth settings.") \
    X(poweredOff, "Turn on Bluetooth, then scan again.") \
    X(unavailable, "Bluetooth is unavailable.") \
    X(searching, "Searching… Pedal or wake your Click.") \
    X(scanComplete, "Scan complete.") \
    X(noDevices, "No devices found. Wake them and scan again.") \
    X(connectionTimedOut, "Connection timed out. Wake the device or disconnect it from other apps.") \
    X(connectionFailed, "Connection failed. Scan and try again.") \
    X(connectingTo, "Connecting to %1…") \
    X(connectedTo, "Connected to %1.") \
    X(disconnected, "%1 disconnected.") \
    X(lost, "Lost %1. Wake it, then reconnect.") \
    /* Services. */ \
    X(noCompatibleServices, "No compatible services.") \
    X(noTrainingService, "This device has no training or power service.") \
    X(noClickService, "No dedicated Click service found.") \
    /* Failures of the Bluetooth stack, in the layer's own words: the platform's descriptions */ \
    /* ("Unknown Error") tell a rider nothing they can act on. */ \
    X(deviceNotFound, "Device not found. Wake it and scan again.") \
    X(connectionRefused, "The device refused the connection. Disconnect it from other apps, then try again.") \
    X(linkFailed, "Bluetooth link failed. Move closer to the device and reconnect.") \
    X(remoteClosed, "The device closed the connection. Wake it, then reconnect.") \
    X(accessRefused, "The device refused access. Remove it in the system's Bluetooth settings, then scan again.") \
    X(notConnected, "The device is not connected. Reconnect it.") \
    X(servicesUnreadable, "The device's services could not be read. Reconnect it.") \
    X(characteristicsUnreadable, "The device's characteristics could not be read. Reconnect it.") \
    X(valuesUnreadable, "The device's values could not be read. Reconnect it.") \
    X(notificationsFailed, "The device did not turn on its readings. Reconnect it.") \
    X(notificationsUnavailable, "The device offers no readings here. Reconnect it.") \
    X(deviceWriteRefused, "The device refused a command. Reconnect it.") \
    X(deviceNotReady, "The device was not ready. Reconnect it.") \
    X(deviceError, "The device reported an error. Reconnect it.") \
    X(scanStalled, "Bluetooth stopped responding. Turn it off and on, then scan again.") \
    X(scanUnsupported, "This Bluetooth adapter cannot scan for Bluetooth LE devices.") \
    X(scanFailed, "Bluetooth scan failed. Scan again.") \
    /* Trainer control. */ \
    X(readOnly, "Read only") \
    X(requestingControl, "Requesting trainer control…") \
    X(connectionUnavailable, "Trainer connection unavailable.") \
    X(controlInterrupted, "Trainer control interrupted.") \
    X(writeFailed, "Trainer write failed. Reconnect to retry.") \
    X(releasing, "Releasing trainer…") \
    X(signalLost, "Ride signal lost. Control released.") \
    X(releaseTimedOut, "Release timed out. Reconnect the trainer.") \
    X(noResponse, "No trainer response. Reconnect to retry.") \
    X(trainerReady, "Trainer ready") \
    X(trainerPaused, "Trainer paused") \
    X(simulationMode, "Simulation · 24 gears") \
    X(ergMode, "ERG · %1 W") \
    X(notSupported, "Trainer does not support this mode.") \
    X(rejectedTarget, "Trainer rejected the target.") \
    X(controlDenied, "Control denied. Close other riding apps.") \
    X(commandFailed, "Trainer command failed.") \
    X(trainerReset, "Trainer reset.") \
    X(stoppedWhileStarting, "Trainer stopped while starting. Reconnect to retry.") \
    X(trainerStoppedResume, "Trainer stopped. Resume to request control.") \
    X(trainerStoppedReconnect, "Trainer stopped. Reconnect to retry.") \
    X(controlRevoked, "Trainer revoked control.") \
    /* Click. */ \
    X(clickThroughTrainer, "Select the Click controller directly") \
    X(clickChannelsUnavailable, "Click channels unavailable") \
    X(clickPressToTest, "Press a Click button to test") \
    X(clickPaused, "Click paused. Wake it or use the right pod.") \
    X(clickActivate, "If silent, activate in Ardix or use the right pod") \
    X(clickReadyB, "Click ready · + / B") \
    X(clickReadyMinus, "Click ready · + / −")

namespace pm::devices::text {
// Applies PM_TEXT_CONSTANT to each pair inside this namespace, so identifiers must be unique
// across the whole list, not just within their group. The entries are joined without semicolons,
// which leaves any terminator to that macro. The list is one logical line: each entry but the last
// ends in a backslash, and one added at the end needs a backslash on the entry before it. Notes
// inside it have to be block comments, since a `//` would swallow all the entries after it. Commas
// within a text are harmless because the quotes keep it a single macro argument.
PM_DEVICE_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::devices::text
