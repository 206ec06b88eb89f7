#pragma once

#include "screens/BuilderTexts.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::screens {

// The builder's words for QML, as the singleton `BuilderText`.
class BuilderText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
#define PM_TEXT(n) \
    Q_PROPERTY(QString n READ n CONSTANT) \
public: \
    static QString n() { return buildertext::n; } \
private:
    PM_TEXT(newWorkout)
    PM_TEXT(discardTitle)
    PM_TEXT(keepEditing)
    PM_TEXT(discardAndLoad)
    PM_TEXT(workoutName)
    PM_TEXT(load)
    PM_TEXT(savedWorkouts)
    PM_TEXT(startFromPreset)
    PM_TEXT(saveWorkout)
    PM_TEXT(addInterval)
    PM_TEXT(repeat)
    PM_TEXT(to)
    PM_TEXT(more)
    PM_TEXT(firstInterval)
    PM_TEXT(lastInterval)
    PM_TEXT(name)
    PM_TEXT(time)
    PM_TEXT(target)
    PM_TEXT(units)
    PM_TEXT(percentFTP)
    PM_TEXT(watts)
    PM_TEXT(moveUp)
    PM_TEXT(moveDown)
    PM_TEXT(duplicateInterval)
    PM_TEXT(removeInterval)
#undef PM_TEXT

public:
    explicit BuilderText(QObject *parent = nullptr) : QObject(parent) {}
};

} // namespace pm::screens
