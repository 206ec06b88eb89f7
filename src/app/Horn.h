#pragma once

// The horn of passing cars, as the ride session uses it. HornPlayer plays it; this base class
// plays nothing and counts what it was asked, which is what a silent session and tests use.
namespace pm::app {

class Horn
{
public:
    virtual ~Horn() = default;
    virtual void honk() { ++honks; }
    virtual void stop() { ++stops; }
    int honks = 0;
    int stops = 0;
};

} // namespace pm::app
