/*
 * Holds the screen texts as one macro list that is expanded with a different X for each use: here
 * into C++ constants, and in SocialUiText into QML properties. A new entry therefore reaches both
 * without further edits, but its name must be a valid, unused identifier in both places. Inside
 * the list only block comments work, because a line comment would swallow the lines joined on by
 * the backslashes, and each backslash must be the last character on its line. Limits quoted in
 * texts, such as the 16 in badRoom, are plain characters and do not follow a changed rule. Some
 * entries are fragments whose spaces count: "Cheer " expects a name after it.
 */
#pragma once

#include "base/TextList.h"

// The fixed texts of the online and friends screens, in one place so tests compare them byte
// for byte.
#define PM_SOCIALUI_TEXTS(X) \
    /* Group card over the ride. */ \
    X(privateRoomTitle, "GROUP RIDE") \
    X(reconnecting, "Reconnecting · Ride continues") \
    X(joiningRoom, "Joining room…") \
    X(youLead, "You lead") \
    X(sprint200, "200 m sprint") \
    X(mapUnavailable, "Map unavailable") \
    X(demoRider, "Demo rider") \
    X(cheer, "Cheer ") \
    /* Sign-in sheet. */ \
    X(joinAsGuestTitle, "Join as a guest") \
    X(guestNote, "Get a random rider name for this session. Sign up to save stats and enter the rankings.") \
    X(usernameCaption, "USERNAME") \
    X(usernamePlaceholder, "3–24 letters, numbers or underscores") \
    X(passwordCaption, "PASSWORD") \
    X(passwordPlaceholder, "8–128 bytes") \
    X(nameCaption, "DISPLAY NAME") \
    X(namePlaceholder, "Optional · assigned at random if blank") \
    X(privacyNote, "Share your rider name, power, cadence, progress and bike. Multiplayer excludes heart rate and FTP.") \
    X(joinAsGuest, "Join as guest") \
    X(signInAndJoin, "Sign in and join") \
    X(createAndJoin, "Create account and join") \
    /* Ride online pane. */ \
    X(shareRoomTitle, "Share a room code") \
    X(shareRoomText, "Ride in public or use the same world and room code as your friends.") \
    X(raceGreenTitle, "Race for green") \
    X(raceGreenText, "The fastest rider through the 200 m sprint wears green in your room.") \
    X(rideTogetherTitle, "Ride together") \
    X(rideTogetherText, "Choose the same GPX route and room to see nearby riders. Your route ID and progress go online.") \
    X(otherRoutesTitle, "Friends on other routes") \
    X(otherRoutesText, "Use a private room code and opt in each ride to share your virtual position.") \
    X(serverCaption, "SERVER") \
    X(useDefault, "Use default") \
    X(serverNote, "Use the public server or enter a trusted HTTPS address. You stay offline until you join.") \
    X(signedIn, "Signed in") \
    X(leave, "Leave") \
    X(signOut, "Sign out") \
    X(rideOnline, "Ride online") /* also the online button's help */ \
    X(roomCaption, "ROOM CODE") \
    X(roomPlaceholder, "Leave blank for the public room") \
    X(inviteOnly, "Scheduled ride · Invite only") \
    X(testsNoBand, "Stay together is off for FTP tests.") \
    X(stayTogether, "Stay together") \
    X(badRoom, "Use up to 16 letters and numbers with no spaces.") \
    X(ridingNote, "Leave to go offline now. Choose a new room before your next ride.") \
    X(routeNote, "Nearby riders share the same route. Anyone with your room code can join.") \
    X(bandNote, "Stay together adjusts virtual speed for your group and turns off during sprints.") \
    X(nextRideNote, "You’ll join this room at the start of your next ride.") \
    X(offlineNote, "Your next ride will be offline.") \
    /* Friends pane. */ \
    X(rideWithFriends, "Ride with friends") \
    X(introFriends, "Add friends by username. Join them on the road or invite them to a private ride in any world or on a GPX route.") \
    X(introServer, "Sign in on the same server to find each other. Your local rider stays on this computer.") \
    X(multiplayer, "Multiplayer") \
    X(ridingAsGuest, "Riding as a guest") \
    X(leaveGuestNote, "Leave this guest session to sign in or create an account.") \
    X(leaveGuest, "Leave guest session") \
    X(friendsUnavailable, "Friends unavailable") \
    X(tryAgain, "Try again") \
    X(noLongerAvailable, "This invitation is no longer available.") \
    X(backToFriends, "Back to friends") \
    /* Rankings. */ \
    X(sprintBoard, "Sprint") \
    X(distanceBoard, "Distance") \
    X(profileBoard, "My stats") \
    X(refreshRankings, "Refresh rankings") \
    X(guestUnranked, "Guest rides are unranked. Sign up to keep online stats.") \
    X(rankingsFooter, "Only signed-in trainer rides count. Guest and demo rides are unranked.") \
    X(sprintTitleSuffix, " · 200 m sprint") \
    X(distanceTitle, "All worlds · Total distance") \
    X(noSprints, "No recorded sprints yet. The gate opens at 250 m each lap.") \
    X(noDistance, "No ranked rides yet.") \
    X(multiplayerCaption, "MULTIPLAYER") \
    /* Friends badge. */ \
    X(pending, "Pending requests or invitations") \
    X(available, "A ride is available") \
    /* Friends list. */ \
    X(refreshFriends, "Refresh friends and rides") \
    X(handlePlaceholder, "Friend’s username") \
    X(add, "Add") \
    X(friendRequest, "Friend request") \
    X(accept, "Accept") \
    X(declineRequest, "Decline request") \
    X(sent, "Sent") \
    X(cancelRequest, "Cancel request") \
    X(join, "Join") \
    X(removeFriend, "Remove friend") \
    X(removeMessage, "You’ll also lose access to each other’s scheduled rides.") \
    X(remove, "Remove") \
    X(keepFriend, "Keep friend") \
    X(firstRequest, "Send your first request") \
    X(firstRequestNote, "Once accepted, you can invite each other to rides and share live sessions.") \
    X(letFriendsJoin, "Let friends join my ride") \
    X(privateCaption, "Only invited riders can join from Group rides.") \
    X(shareCaption, "Shares your route ID, progress and room code for one ride. Scheduled rides stay invite-only.") \
    X(offlineCaption, "Enable Ride online in Multiplayer to share a ride.") \
    /* Ride calendar. */ \
    X(groupRides, "Group rides") \
    X(schedule, "Schedule") \
    X(firstRide, "Plan your first ride") \
    X(firstRideNote, "Choose a world or GPX route, set a start time and invite your friends. Invitations appear here.") \
    X(calendarFooter, "Local time · Rooms open 15 min before the start") \
    X(live, "Live") \
    X(open, "Open") \
    X(invited, "Invited") \
    /* Ride planner. */ \
    X(scheduleRide, "Schedule a ride") \
    X(inviteOnlyCaption, "Invite only") \
    X(titlePlaceholder, "Ride title") \
    X(sixtyMax, "60 max") \
    X(inFiveMinutes, "In 5 min") \
    X(localZone, "Local") \
    X(inviteFriends, "INVITE FRIENDS") \
    X(noFriendsToInvite, "Add a friend first to invite them. You can also schedule a solo ride.") \
    X(findFriend, "Find a friend") \
    X(virtualWorlds, "Virtual worlds") \
    X(includeRouteName, "Include route name in invitation") \
    X(worldNote, "Invited riders see the title, host, guest list and responses. Stay together adjusts virtual speed.") \
    X(routeInviteNote, "Riders need the same GPX. Only the route ID and any name you include go in the invitation. Share the file separately.") \
    /* Shared-route import. */ \
    X(importLoading, "Loading…") \
    X(importFailedTitle, "Can’t use this route") \
    X(differentRoute, "Different route. Ask for the original GPX and try again.") \
    /* Route preview. */ \
    X(figuresSeparator, "  ·  ↑ ") \
    /* Ride detail page. */ \
    X(rideWith, "Ride with ") \
    X(cancelRide, "Cancel ride") \
    X(needSameGpx, "You need the same GPX on this computer. Ask for the file and import it here. We’ll check the route and direction.") \
    X(useReverse, "Use local route in reverse") \
    X(ridingNow, "Riding now") \
    X(noActiveRide, "No active ride") \
    X(friendPaused, "Your friend has paused, finished or stopped sharing.") \
    X(demoRide, "Demo ride") \
    X(trainerRide, "Trainer ride") \
    X(joinFriendNote, "Start at your friend’s latest position in their room. Distance and climbing count from the moment you join.") \
    X(mixedInputs, "Demo and trainer riders can see each other. Stay together works within each input type.") \
    X(hostedBy, "Hosted by @") \
    X(going, "Going") \
    X(goingChecked, "✓ Going") \
    X(decline, "Decline") \
    X(declined, "Declined") \
    X(noGuests, "No guests invited") \
    X(joinWindowNote, "Join from 15 minutes before until 12 hours after the start.") \
    X(sessionChanged, "The session changed") \
    X(reviewSession, "Review the new route or input before starting.") \
    X(ok, "OK") \
    X(cancelQuestion, "Cancel this ride for everyone?") \
    X(cancelNote, "The invitation will disappear and anyone in the room will be disconnected.") \
    X(keepRide, "Keep ride") \
    X(liveSceneryHelp, "Fetch nearby tiles and weather for approximate virtual coordinates.") \
    X(input, "Input") \
    X(changeSetup, "Change setup") \
    X(finishBeforeSwitching, "Finish your current ride before switching sessions.") \
    X(endCurrentRide, "End current ride…") \
    X(finishQuestion, "Finish your current ride?") \
    X(finishNote, "Trainer rides are saved to History. You can then start a separate ride with your friends.") \
    X(endRide, "End ride") \
    X(keepRiding, "Keep riding") \
    /* Join control. */ \
    X(joinDemo, "Join & start demo") \
    X(joinFree, "Join & start free shifting") \
    X(joinErg, "Join & start ERG") \
    /* Names for assistive technology, a friend's menu and the removal question ("Remove @name?"). */ \
    X(friendOptions, "Options for @") \
    X(planWith, "Plan a ride with @") \
    X(removeQuestion, "Remove @") \
    X(questionMark, "?") \
    X(serverPlaceholder, "https://") \
    X(serverName, "Multiplayer server") \
    X(roomName, "Room code") \
    X(startName, "Ride start in local time") \
    X(routeName, "Route")

namespace pm::socialuitext {
// Turns each X(name, text) entry into a declaration, which gives code such as
// socialuitext::accept. No semicolon follows the call or separates the entries, so
// PM_TEXT_CONSTANT has to produce complete declarations by itself. The line must stay below the
// list and the TextList include, since a macro is expanded where it is used. The namespace matters
// too: entries named open and remove share their names with C library functions and would clash
// with them at global scope. Two entries with the same name would declare one constant twice and
// stop the build.
PM_SOCIALUI_TEXTS(PM_TEXT_CONSTANT)
} // namespace pm::socialuitext
