#pragma once

#include <QString>

// The words of the workout builder screen and its power editor.
namespace pm::screens::buildertext {

inline const QString newWorkout = QStringLiteral("New workout");
inline const QString warmUp = QStringLiteral("Warm up");
inline const QString tempo = QStringLiteral("Tempo");
inline const QString coolDown = QStringLiteral("Cool down");
inline const QString effort = QStringLiteral("Effort");
inline const QString copySuffix = QStringLiteral(" copy");

inline const QString checkInterval = QStringLiteral("Check interval ");
inline const QString dragHint = QStringLiteral("Drag a bar up or down to change power. Targets are capped at 800 W.");

inline const QString discardTitle = QStringLiteral("Discard unsaved workout edits?");
inline const QString discardLead = QStringLiteral("Loading “");
inline const QString discardTail = QStringLiteral("” will replace your current edits.");
inline const QString keepEditing = QStringLiteral("Keep editing");
inline const QString discardAndLoad = QStringLiteral("Discard and load");

inline const QString workoutName = QStringLiteral("Workout name");
inline const QString load = QStringLiteral("Load");
inline const QString savedWorkouts = QStringLiteral("Saved workouts");
inline const QString startFromPreset = QStringLiteral("Start from a preset");
inline const QString saveWorkout = QStringLiteral("Save workout");
inline const QString countSuffix = QStringLiteral(" / 100");

inline const QString insertSet = QStringLiteral("Insert set");
inline const QString over100 = QStringLiteral("Over 100");
inline const QString addInterval = QStringLiteral("Add interval");
inline const QString repeat = QStringLiteral("Repeat");
inline const QString to = QStringLiteral("to");
inline const QString more = QStringLiteral(" more");
inline const QString firstInterval = QStringLiteral("First interval");
inline const QString lastInterval = QStringLiteral("Last interval");

inline const QString name = QStringLiteral("Name");
inline const QString time = QStringLiteral("Time");
inline const QString target = QStringLiteral("Target");
inline const QString units = QStringLiteral("Units");
inline const QString percentFTP = QStringLiteral("% FTP");
inline const QString watts = QStringLiteral("W");
inline const QString moveUp = QStringLiteral("Move up");
inline const QString moveDown = QStringLiteral("Move down");
inline const QString duplicateInterval = QStringLiteral("Duplicate interval");
inline const QString removeInterval = QStringLiteral("Remove interval");
inline const QString missing = QStringLiteral("–");

inline const QString ftp = QStringLiteral("FTP");
inline const QString zeroWatts = QStringLiteral("0 W");

} // namespace pm::screens::buildertext
