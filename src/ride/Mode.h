#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace pm {

struct Interval;
struct Workout;

// The kind of ride; the raw value is also the label.
enum class Mode { free, workout, ramp, twenty };

// Where power, cadence and heart rate come from.
enum class RideInput { demo, bluetooth };

QString rawValue(Mode mode);
QString rawValue(RideInput input);
// The case whose raw value equals the text exactly; none otherwise.
std::optional<Mode> modeFromRawValue(const QString &text);
std::optional<RideInput> rideInputFromRawValue(const QString &text);

// All cases in order.
QList<Mode> allModes();

// True for the ramp and 20-minute tests.
bool isTest(Mode mode);

// The blocks a ride of this mode runs: none for a free ride, the workout's own blocks for an
// ERG workout, a fresh test plan (new block ids) for the tests.
QList<Interval> modeBlocks(Mode mode, const Workout &workout);
// The two test plans, each call with new block ids.
QList<Interval> rampPlan();
QList<Interval> twentyPlan();

} // namespace pm
