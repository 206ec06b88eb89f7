#pragma once

#include "library/Library.h"
#include "screens/BuilderSession.h"

#include <QString>

#include <algorithm>

// The builder's session in tests: a library in memory, written to `folder` on save when one is
// given; records every saved workout.
class TestSession : public pm::screens::BuilderSession
{
public:
    pm::Library lib = pm::Library::makeDefault();
    QString folder;
    QList<pm::Workout> saved;

    const pm::Library &library() const override { return lib; }
    void saveWorkout(const pm::Workout &workout) override
    {
        if (!workout.isValid())
            return;
        saved << workout;
        auto it = std::find_if(lib.workouts.begin(), lib.workouts.end(),
                               [&](const pm::Workout &w) { return w.id == workout.id; });
        if (it != lib.workouts.end())
            *it = workout;
        else
            lib.workouts.append(workout);
        if (!folder.isEmpty())
            lib.save(folder);
    }
};
