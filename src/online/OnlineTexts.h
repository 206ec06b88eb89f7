#pragma once

#include "base/TextList.h"

// The fixed texts of the game-server client, in one list (see base/TextList.h) so tests can
// compare them byte for byte.
#define PM_ONLINE_TEXTS(X) \
    X(expired, "Session expired. Please join again.") \
    X(badResponse, "Incompatible server response. Check the server address.") \
    X(unreachable, "Can’t reach the server. Check the address and your connection.") \
    X(refusedAddress, "Use HTTPS for public servers. HTTP is limited to loopback and Tailscale addresses.") \
    /* Account field checks. */ \
    X(badUsername, "Use 3–24 letters, numbers or underscores for your username.") \
    X(badPassword, "Use a password of 8–128 bytes.") \
    X(badDisplayName, "Choose a display name up to 30 characters without an @ sign.") \
    /* Reply statuses of the account and rankings requests. */ \
    X(status400, "Check the username, password and display name.") \
    X(status403, "Check your username and password and try again.") \
    X(status409, "Username already taken. Try another or sign in.") \
    X(status429, "Too many requests. Wait a minute before trying again.") \
    X(status5xx, "Server unavailable. Try again shortly.") \
    /* Labels of the account kinds. */ \
    X(guest, "Guest") \
    X(login, "Sign in") \
    X(registration, "Sign up")

namespace pm::onlinetext {
PM_ONLINE_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::onlinetext
