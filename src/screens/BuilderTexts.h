/*
 * Keeps the builder's wording in one list, each entry an identifier with its text, which is
 * expanded by whichever macro is passed as X. The expansion below turns it into constants for C++,
 * and BuilderText expands the same list into properties for QML, so renaming or removing an entry
 * affects both sides. Some entries are fragments with a leading or trailing space that matters
 * once they are joined: "7" followed by countSuffix reads "7 / 100".
 */
#pragma once

#include "base/TextList.h"

// The words of the workout builder screen and its power editor.
#define PM_BUILDER_TEXTS(X) \
    X(newWorkout, "New workout") \
    X(warmUp, "Warm up") \
    X(tempo, "Tempo") \
    X(coolDown, "Cool down") \
    X(effort, "Effort") \
    X(copySuffix, " copy") \
    X(checkInterval, "Check interval ") \
    X(dragHint, "Drag a bar up or down to change power. Targets are capped at 800 W.") \
    X(discardTitle, "Discard unsaved workout edits?") \
    X(discardLead, "Loading “") \
    X(discardTail, "” will replace your current edits.") \
    X(keepEditing, "Keep editing") \
    X(discardAndLoad, "Discard and load") \
    X(workoutName, "Workout name") \
    X(load, "Load") \
    X(savedWorkouts, "Saved workouts") \
    X(startFromPreset, "Start from a preset") \
    X(saveWorkout, "Save workout") \
    X(countSuffix, " / 100") \
    X(insertSet, "Insert set") \
    X(over100, "Over 100") \
    X(addInterval, "Add interval") \
    X(repeat, "Repeat") \
    X(to, "to") \
    X(more, " more") \
    X(firstInterval, "First interval") \
    X(lastInterval, "Last interval") \
    X(name, "Name") \
    X(time, "Time") \
    X(target, "Target") \
    X(units, "Units") \
    X(percentFTP, "% FTP") \
    X(watts, "W") \
    X(moveUp, "Move up") \
    X(moveDown, "Move down") \
    X(duplicateInterval, "Duplicate interval") \
    X(removeInterval, "Remove interval") \
    X(ftp, "FTP") \
    X(zeroWatts, "0 W") \
    /* The interval table's column headings. */ \
    X(columnNumber, "#") \
    X(columnInterval, "INTERVAL") \
    X(columnSeconds, "SECONDS") \
    X(columnTarget, "TARGET") \
    X(columnWatts, "WATTS")

namespace pm::screens::buildertext {
// The namespace keeps short identifiers such as to, name and load out of pm::screens.
PM_BUILDER_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::screens::buildertext
