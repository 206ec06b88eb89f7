#pragma once

class QKeyEvent;

namespace pm::app {

class Game;

// What the single-key handler needs to know besides the ride session.
struct KeyContext
{
    bool exportSheetOpen = false;  // the Garmin export sheet is open
    bool windowSheetOpen = false;  // a sheet is attached to the main window: a menu or popup is open
    bool rideViewFocused = true;   // the keyboard focus lies in the ride view (the overlay and its sheets)
    bool fromMainWindow = true;    // the key arrived in the main window
    bool rideIsRoute = false;      // the ride's world is a stored route
    bool trafficPassing = false;   // the ride's traffic has a current pass
    int trafficPassId = 0;
};

// Hooks for the actions that live outside the ride session.
struct KeyActions
{
    void (*enterDesktop)(void *) = nullptr;
    void *context = nullptr;
};

// The single-key shortcuts of the ride window. Returns true when the key is consumed.
bool handleRideKey(Game &game, const QKeyEvent &event, const KeyContext &context, const KeyActions &actions = {});

} // namespace pm::app
