/*
 * Plays the setup panel's session from plain fields that a test can set before or between steps.
 * Each mutating operation updates its fields first and calls notify() last, so an onChange hook
 * that reads the session back sees the finished state. Screen changes, saves, start and finish
 * also leave a line in calls, in the order they came. The setters for mode, source, workout,
 * strength and desktop start leave none, so a test checks those through the field or getter.
 */
#pragma once

#include "library/Library.h"
#include "ride/Mode.h"
#include "ride/RideWorld.h"
#include "screens/SetupSession.h"

#include <QStringList>

#include <algorithm>
#include <functional>

// The setup panel's session in tests: the choices and flags in plain fields, every operation
// recorded by name.
class SetupFake : public pm::screens::SetupSession
{
public:
    pm::Library lib = pm::Library::makeDefault();
    QString folder; // written on saves when set
    std::optional<pm::Sheet> open;
    bool idle = true;
    bool control = false;
    bool trainerReady = false; // a trainer that grants control
    std::optional<QString> trainer;
    bool desktop = false;
    pm::RideWorld course;
    pm::Mode rideMode = pm::Mode::free;
    pm::RideInput input = pm::RideInput::demo;
    pm::Workout chosen = pm::Workout::builtIn().front();
    double gear = 1.0;
    QStringList calls;
    // Run after every change, as the session's change announcement.
    std::function<void()> onChange;
    void notify()
    {
        // Calling an empty std::function throws, so a test that sets no hook depends on this
        // check.
        if (onChange)
            onChange();
    }

    const pm::Library &library() const override { return lib; }
    // An invalid workout is dropped before anything is logged, stored or announced.
    void saveWorkout(const pm::Workout &workout) override
    {
        if (!workout.isValid())
            return;
        calls << QStringLiteral("saveWorkout");
        auto it = std::find_if(lib.workouts.begin(), lib.workouts.end(),
                               [&](const pm::Workout &w) { return w.id == workout.id; });
        // A known id is replaced where it stands, which keeps the list order; a new one goes to
        // the front.
        if (it != lib.workouts.end())
            *it = workout;
        else
            lib.workouts.prepend(workout);
        // Saving also selects the workout, switches to workout mode and brings up the setup sheet,
        // all before the one notify().
        chosen = workout;
        rideMode = pm::Mode::workout;
        open = pm::Sheet::Setup;
        if (!folder.isEmpty())
            lib.save(folder);
        notify();
    }

    std::optional<pm::Sheet> screen() const override { return open; }
    void showScreen(pm::Sheet s) override
    {
        calls << QStringLiteral("show %1").arg(pm::sheetTitle(s));
        open = s;
        notify();
    }
    void openScreen(pm::Sheet s) override
    {
        calls << QStringLiteral("open %1").arg(pm::sheetTitle(s));
        open = s;
        notify();
    }
    void closeScreen() override
    {
        calls << QStringLiteral("close");
        open.reset();
        notify();
    }
    // Both variants open the same sheet, so only the entry in calls tells them apart.
    void openCareer(bool bikes) override
    {
        calls << (bikes ? QStringLiteral("career bikes") : QStringLiteral("career overview"));
        open = pm::Sheet::Career;
        notify();
    }
    bool preview() const override { return idle; }
    bool usesControl() const override { return control; }
    // The demo source can start at once. Any other source needs both a trainer name and
    // trainerReady: a named trainer with trainerReady off gives false.
    bool canStart() const override { return input == pm::RideInput::demo || (trainer && trainerReady); }
    // Leaves preview and closes the open sheet in one step, without asking canStart() itself.
    void startRide() override
    {
        calls << QStringLiteral("start");
        idle = false;
        open.reset();
        notify();
    }
    void finishRide() override { calls << QStringLiteral("finish"); notify(); }
    bool startOnDesktop() const override { return desktop; }
    void setStartOnDesktop(bool on) override { desktop = on; notify(); }
    int careerLevel() const override { return 3; }
    std::optional<QString> trainerName() const override { return trainer; }
    const pm::RideWorld &world() const override { return course; }
    pm::Mode mode() const override { return rideMode; }
    void setMode(pm::Mode m) override { rideMode = m; notify(); }
    pm::RideInput source() const override { return input; }
    void setSource(pm::RideInput i) override { input = i; notify(); }
    const pm::Workout &selected() const override { return chosen; }
    void setSelected(const pm::Workout &w) override { chosen = w; notify(); }
    double strength() const override { return gear; }
    void setStrength(double s) override { gear = s; notify(); }
    // Replaces the rider that has the same id. An unknown id changes no rider, but is still logged
    // and announced.
    void saveRider(const pm::Rider &rider) override
    {
        calls << QStringLiteral("saveRider");
        for (pm::Rider &r : lib.riders)
            if (r.id == rider.id)
                r = rider;
        notify();
    }
};
