#pragma once

#include <QString>

// The fixed texts of the game-server client, in one place so tests can compare them byte for byte.
namespace pm::onlinetext {

inline const QString expired = QStringLiteral("Session expired. Please join again.");
inline const QString badResponse = QStringLiteral("Incompatible server response. Check the server address.");
inline const QString unreachable = QStringLiteral("Can’t reach the server. Check the address and your connection.");
inline const QString refusedAddress =
    QStringLiteral("Use HTTPS for public servers. HTTP is limited to loopback and Tailscale addresses.");

// Account field checks.
inline const QString badUsername = QStringLiteral("Use 3–24 letters, numbers or underscores for your username.");
inline const QString badPassword = QStringLiteral("Use a password of 8–128 bytes.");
inline const QString badDisplayName = QStringLiteral("Choose a display name up to 30 characters without an @ sign.");

// Reply statuses of the account and rankings requests.
inline const QString status400 = QStringLiteral("Check the username, password and display name.");
inline const QString status403 = QStringLiteral("Check your username and password and try again.");
inline const QString status409 = QStringLiteral("Username already taken. Try another or sign in.");
inline const QString status429 = QStringLiteral("Too many requests. Wait a minute before trying again.");
inline const QString status5xx = QStringLiteral("Server unavailable. Try again shortly.");

// Labels of the account kinds.
inline const QString guest = QStringLiteral("Guest");
inline const QString login = QStringLiteral("Sign in");
inline const QString registration = QStringLiteral("Sign up");

} // namespace pm::onlinetext
