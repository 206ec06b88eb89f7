#pragma once

namespace pm::app {

// What the ride loop and the rider's controls read of the session's state. The session owns it
// and alone writes it; the loop and the controls hold a reference to it. Main thread only.
struct RideState
{
    // The idle preview rides behind the setup sheet: no ride is in progress.
    bool preview = true;
    // The ride in progress controls a Bluetooth trainer.
    bool usesControl = false;
    // The floating desktop HUD shows instead of the main window's overlay.
    bool desktopActive = false;
};

} // namespace pm::app
