#pragma once

class QWindow;

namespace pm::desktop {

// Asks the window manager to show the window on every virtual desktop (_NET_WM_DESKTOP
// 0xFFFFFFFF and _NET_WM_STATE_STICKY). Does nothing without X11. Call before the window is shown.
void stickToAllDesktops(QWindow &window);

} // namespace pm::desktop
