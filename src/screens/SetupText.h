#pragma once

#include "screens/SetupTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The setup panel's words for QML, as the singleton `SetupText`.
class SetupText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
#define PM_SETUP_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return setuptext::n; } \
private:
    PM_SETUP_TEXT(chooseBikeHelp)
    PM_SETUP_TEXT(careerHelp)
    PM_SETUP_TEXT(closeHelp)
    PM_SETUP_TEXT(career)
    PM_SETUP_TEXT(ftpSuffix)
    PM_SETUP_TEXT(desktopHud)
    PM_SETUP_TEXT(desktopHudHelp)
    PM_SETUP_TEXT(backToDemo)
    PM_SETUP_TEXT(pairDevices)
    PM_SETUP_TEXT(startDemo)
    PM_SETUP_TEXT(startFreeShifting)
    PM_SETUP_TEXT(startWithErg)
    PM_SETUP_TEXT(endAndRelease)
    PM_SETUP_TEXT(finishRide)
    PM_SETUP_TEXT(appliesOnResume)
    PM_SETUP_TEXT(appliesNextRide)
    PM_SETUP_TEXT(backToRide)
    PM_SETUP_TEXT(modeCaption)
    PM_SETUP_TEXT(realLife)
    PM_SETUP_TEXT(realLifeHelp)
    PM_SETUP_TEXT(worldHelp)
    PM_SETUP_TEXT(worlds)
    PM_SETUP_TEXT(sprintNote)
    PM_SETUP_TEXT(ghostHelp)
    PM_SETUP_TEXT(lapGhost)
    PM_SETUP_TEXT(ghostBest)
    PM_SETUP_TEXT(showLapGhost)
    PM_SETUP_TEXT(saveLapLead)
    PM_SETUP_TEXT(saveLapTail)
    PM_SETUP_TEXT(intervals)
    PM_SETUP_TEXT(newWorkout)
    PM_SETUP_TEXT(rampTitle)
    PM_SETUP_TEXT(twentyTitle)
    PM_SETUP_TEXT(rampDuration)
    PM_SETUP_TEXT(twentyDuration)
    PM_SETUP_TEXT(rampDescription)
    PM_SETUP_TEXT(twentyDescription)
    PM_SETUP_TEXT(earthSettings)
    PM_SETUP_TEXT(testNote)
    PM_SETUP_TEXT(inputCaption)
    PM_SETUP_TEXT(speedModel)
    PM_SETUP_TEXT(speedModelHelp)
    PM_SETUP_TEXT(demoSubtitle)
    PM_SETUP_TEXT(pairSubtitle)
    PM_SETUP_TEXT(routeNote)
    PM_SETUP_TEXT(freeShiftingHeading)
    PM_SETUP_TEXT(ergHeading)
    PM_SETUP_TEXT(bluetoothNote)
    PM_SETUP_TEXT(gearRange)
    PM_SETUP_TEXT(manageDevices)
    PM_SETUP_TEXT(demoNote)
    PM_SETUP_TEXT(notYetAvailable)
#undef PM_SETUP_TEXT

public:
    explicit SetupText(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace pm::screens
