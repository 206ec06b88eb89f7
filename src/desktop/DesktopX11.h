#pragma once

#include <QRegion>

class QQuickItem;
class QWindow;

namespace pm::desktop {

// Asks the window manager to show the window on every virtual desktop (_NET_WM_DESKTOP
// 0xFFFFFFFF and _NET_WM_STATE_STICKY). Does nothing without X11. Call before the window is shown.
void stickToAllDesktops(QWindow &window);

// The part of the window the floating HUD draws on, in window coordinates: the rounded card of
// every shown block with its shadow. The HUD's window is shaped to it, so that without a
// compositing manager the desktop stays visible around the cards instead of turning black.
// Never empty: with nothing drawn it is one pixel at the HUD's origin.
QRegion hudShape(const QQuickItem &hud);

} // namespace pm::desktop
