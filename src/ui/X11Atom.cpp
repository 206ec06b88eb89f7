/*
 * Interns a name with the X server, blocking until the reply comes.
 */
#include "ui/X11Atom.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace pm::ui {

xcb_atom_t x11Atom(xcb_connection_t *connection, const char *name)
{
    // The 0 (only_if_exists) makes the server create a missing atom.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::uint16_t(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // xcb leaves freeing the reply to its caller; null is fine here.
    std::free(reply);
    return atom;
}

} // namespace pm::ui
