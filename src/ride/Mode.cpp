/*
 * Maps ride modes and input sources to their stored text and back, and supplies the interval
 * blocks each mode runs. The reverse lookups compare against rawValue(), so both directions share
 * one set of strings. Changing a string makes text saved with the old one unreadable.
 */
#include "ride/Mode.h"

#include "ride/Workout.h"

namespace pm {

QString rawValue(Mode mode)
{
    switch (mode) {
    case Mode::free: return QStringLiteral("Free ride");
    case Mode::workout: return QStringLiteral("ERG workout");
    case Mode::ramp: return QStringLiteral("Ramp test");
    case Mode::twenty: return QStringLiteral("20 min test");
    }
    return {};
}

QString rawValue(RideInput input)
{
    return input == RideInput::demo ? QStringLiteral("Demo") : QStringLiteral("Bluetooth");
}

QList<Mode> allModes()
{
    return {Mode::free, Mode::workout, Mode::ramp, Mode::twenty};
}

std::optional<Mode> modeFromRawValue(const QString &text)
{
    // A mode left out of allModes() could be written but not read back.
    for (Mode m : allModes()) {
        if (rawValue(m) == text)
            return m;
    }
    return std::nullopt;
}

std::optional<RideInput> rideInputFromRawValue(const QString &text)
{
    if (text == rawValue(RideInput::demo))
        return RideInput::demo;
    if (text == rawValue(RideInput::bluetooth))
        return RideInput::bluetooth;
    return std::nullopt;
}

bool isTest(Mode mode)
{
    return mode == Mode::ramp || mode == Mode::twenty;
}

QList<Interval> rampPlan()
{
    QList<Interval> plan;
    plan.append(Interval::make(QStringLiteral("Warm up"), 300, 45));
    // Each step lasts a minute and adds 6 percent: step 1 is at 50, step 2 at 56 and step 26 at 50
    // + 6 * 25 = 200.
    for (int n = 1; n <= 26; ++n)
        plan.append(Interval::make(QStringLiteral("Ramp ") + QString::number(n), 60, 50 + 6 * (n - 1)));
    return plan;
}

QList<Interval> twentyPlan()
{
    // The effort block has 0 percent on purpose: Ride then sets no target watts and takes it as
    // the measured part. Its 1200 seconds match the 1200 samples Ride::testFTP() requires.
    return {Interval::make(QStringLiteral("Warm up"), 480, 55),
            Interval::make(QStringLiteral("Build"), 120, 80),
            Interval::make(QStringLiteral("Hard effort"), 300, 108),
            Interval::make(QStringLiteral("Recover"), 300, 50),
            Interval::make(QStringLiteral("20 min effort"), 1200, 0),
            Interval::make(QStringLiteral("Cool down"), 300, 45)};
}

QList<Interval> modeBlocks(Mode mode, const Workout &workout)
{
    switch (mode) {
    case Mode::free: return {};
    case Mode::workout: return workout.blocks;
    case Mode::ramp: return rampPlan();
    case Mode::twenty: return twentyPlan();
    }
    return {};
}

} // namespace pm
