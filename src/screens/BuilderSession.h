#pragma once

namespace pm {
struct Library;
struct Workout;
} // namespace pm

namespace pm::screens {

// What the builder needs from the ride session: its library, read for the active rider, the
// saved workouts and the Load menu, and the operation that saves a workout into it.
class BuilderSession
{
public:
    virtual ~BuilderSession() = default;
    virtual const Library &library() const = 0;
    // Ignores an invalid workout; otherwise replaces the library workout with the same id or
    // adds it, and writes the library.
    virtual void saveWorkout(const Workout &workout) = 0;
};

} // namespace pm::screens
