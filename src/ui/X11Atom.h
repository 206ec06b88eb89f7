#pragma once

#include <xcb/xcb.h>

namespace pm::ui {

// The X11 atom of `name`, asked of the display server (a round trip); XCB_ATOM_NONE if it
// gives none.
xcb_atom_t x11Atom(xcb_connection_t *connection, const char *name);

} // namespace pm::ui
