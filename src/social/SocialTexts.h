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
