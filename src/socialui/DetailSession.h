#pragma once

#include "ride/Mode.h"

#include <QString>

namespace pm {

// What the ride detail page reads from the ride session and the operations it calls. The
// session announces its changes to the page through FriendsPane::sessionChanged; the page keeps
// nothing of it.
class DetailSession
{
public:
    virtual ~DetailSession() = default;

    // No ride runs: the page offers the ride setup and the join button.
    virtual bool preview() const = 0;
    virtual RideInput source() const = 0;
    virtual void setSource(RideInput input) = 0;
    virtual Mode mode() const = 0;
    // A ride can start with the current input (a demo, or a trainer that grants control).
    virtual bool canStart() const = 0;
    virtual bool liveEarth() const = 0;
    virtual void setLiveEarth(bool on) = 0;
    // The Friends sheet is the one in front.
    virtual bool friendsShown() const = 0;
    // Assign the open sheet directly, with its change observer.
    virtual void showSetup() = 0;
    virtual void showFriends() = 0;
    // Opens the Devices sheet in place of the one in front.
    virtual void openDevices() = 0;
    virtual void finishRide() = 0;
    virtual bool hasProblem() const = 0;
    virtual void reportProblem(const QString &text) = 0;
    // Back to the preview, not spinning up, with Ride setup open and the pause forgotten.
    virtual void newRide() = 0;
};

// The session of a friends pane shown on its own, outside a ride session: a preview with the
// demo input in a free ride, whose sheet is always Friends.
class HeldSession : public DetailSession
{
public:
    bool preview() const override { return true; }
    RideInput source() const override { return m_source; }
    void setSource(RideInput input) override { m_source = input; }
    Mode mode() const override { return Mode::free; }
    bool canStart() const override { return m_source == RideInput::demo; }
    bool liveEarth() const override { return m_liveEarth; }
    void setLiveEarth(bool on) override { m_liveEarth = on; }
    bool friendsShown() const override { return true; }
    void showSetup() override {}
    void showFriends() override {}
    void openDevices() override {}
    void finishRide() override {}
    bool hasProblem() const override { return false; }
    void reportProblem(const QString &) override {}
    void newRide() override {}

private:
    RideInput m_source = RideInput::demo;
    bool m_liveEarth = false;
};

} // namespace pm
