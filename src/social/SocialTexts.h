#pragma once

#include <QString>

// The fixed texts of the friends and group-ride client.
namespace pm::socialtext {

inline const QString badUsername =
    QStringLiteral("Enter the account username, using 3–24 letters, numbers or underscores.");
inline const QString badTitle = QStringLiteral("Enter a ride title of 1–60 characters.");
inline const QString badRouteName = QStringLiteral("Use up to 80 characters for the route name.");
inline const QString badStart = QStringLiteral("Choose a valid start date.");
inline const QString tooManyInvitees = QStringLiteral("Invite up to 32 friends per ride.");
inline const QString missingRoute =
    QStringLiteral("Import the same GPX in Real Life, with the same direction, before joining.");
inline const QString reachedFinish = QStringLiteral("That rider has reached the finish.");
inline const QString unavailable = QStringLiteral("Friends are unavailable on this server.");
inline const QString realLifeFallback = QStringLiteral("Real Life · GPX");

} // namespace pm::socialtext

// The online session's status line, cheers and refusals.
namespace pm::multiplayertext {
inline const QString joining = QStringLiteral("Joining…");
inline const QString reconnecting = QStringLiteral("Reconnecting…");
inline const QString checkRoom = QStringLiteral("Check room code");
inline const QString offline = QStringLiteral("Offline");
inline const QString onlinePublic = QStringLiteral("Online · Public");
inline const QString roomPrefix = QStringLiteral("Room ");
inline const QString publicRoom = QStringLiteral("Public");
inline const QString roomGone = QStringLiteral("This room is no longer available. Your ride is continuing offline.");
inline const QString cheered = QStringLiteral(" cheered you!");
inline const QString cheering = QStringLiteral("Cheered ");
inline const QString signInForFriends = QStringLiteral("Sign in to ride with friends.");
inline const QString finishFirst = QStringLiteral("Finish your current ride before joining another.");
} // namespace pm::multiplayertext
