/*
 * Keeps the user-visible texts in two lists, each expanded into constants in its own namespace. A
 * new text needs one more X line, with a backslash on every line of the list but the last.
 */
#pragma once

#include "base/TextList.h"

// The fixed texts of the friends and group-ride client (see base/TextList.h).
#define PM_SOCIAL_TEXTS(X) \
    X(badUsername, "Enter the account username, using 3–24 letters, numbers or underscores.") \
    X(badTitle, "Enter a ride title of 1–60 characters.") \
    X(badRouteName, "Use up to 80 characters for the route name.") \
    X(badStart, "Choose a valid start date.") \
    X(tooManyInvitees, "Invite up to 32 friends per ride.") \
    X(missingRoute, "Import the same GPX in Real Life, with the same direction, before joining.") \
    X(reachedFinish, "That rider has reached the finish.") \
    X(unavailable, "Friends are unavailable on this server.") \
    X(realLifeFallback, "Real Life · GPX")

namespace pm::socialtext {
// The limits quoted in these texts, such as 3–24, 1–60, 80 and 32, repeat those in socialrules and
// SocialClient::invitation, so change both together.
PM_SOCIAL_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::socialtext

// The online session's status line, cheers and refusals.
#define PM_MULTIPLAYER_TEXTS(X) \
    X(joining, "Joining…") \
    X(reconnecting, "Reconnecting…") \
    X(checkRoom, "Check room code") \
    X(offline, "Offline") \
    X(onlinePublic, "Online · Public") \
    X(roomPrefix, "Room ") \
    X(publicRoom, "Public") \
    X(roomGone, "This room is no longer available. Your ride is continuing offline.") \
    X(cheered, " cheered you!") \
    X(cheering, "Cheered ") \
    X(signInForFriends, "Sign in to ride with friends.") \
    X(finishFirst, "Finish your current ride before joining another.")

namespace pm::multiplayertext {
// Some entries are pieces of a sentence: "Room " and "Cheered " end in a space and " cheered you!"
// starts with one. Trimming them would run the words together.
PM_MULTIPLAYER_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::multiplayertext
