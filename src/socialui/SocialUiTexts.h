#pragma once

#include <QString>

// The fixed texts of the online and friends screens, in one place so tests compare them byte
// for byte.
namespace pm::socialuitext {

// Group card over the ride.
inline const QString privateRoomTitle = QStringLiteral("GROUP RIDE");
inline const QString reconnecting = QStringLiteral("Reconnecting · Ride continues");
inline const QString joiningRoom = QStringLiteral("Joining room…");
inline const QString youLead = QStringLiteral("You lead");
inline const QString sprint200 = QStringLiteral("200 m sprint");
inline const QString mapUnavailable = QStringLiteral("Map unavailable");
inline const QString demoRider = QStringLiteral("Demo rider");
inline const QString cheer = QStringLiteral("Cheer ");

// Sign-in sheet.
inline const QString joinAsGuestTitle = QStringLiteral("Join as a guest");
inline const QString guestNote =
    QStringLiteral("Get a random rider name for this session. Sign up to save stats and enter the rankings.");
inline const QString usernameCaption = QStringLiteral("USERNAME");
inline const QString usernamePlaceholder = QStringLiteral("3–24 letters, numbers or underscores");
inline const QString passwordCaption = QStringLiteral("PASSWORD");
inline const QString passwordPlaceholder = QStringLiteral("8–128 bytes");
inline const QString nameCaption = QStringLiteral("DISPLAY NAME");
inline const QString namePlaceholder = QStringLiteral("Optional · assigned at random if blank");
inline const QString privacyNote = QStringLiteral(
    "Share your rider name, power, cadence, progress and bike. Multiplayer excludes heart rate and FTP.");
inline const QString joining = QStringLiteral("Joining…");
inline const QString joinAsGuest = QStringLiteral("Join as guest");
inline const QString signInAndJoin = QStringLiteral("Sign in and join");
inline const QString createAndJoin = QStringLiteral("Create account and join");

// Ride online pane.
inline const QString shareRoomTitle = QStringLiteral("Share a room code");
inline const QString shareRoomText = QStringLiteral("Ride in public or use the same world and room code as your friends.");
inline const QString raceGreenTitle = QStringLiteral("Race for green");
inline const QString raceGreenText = QStringLiteral("The fastest rider through the 200 m sprint wears green in your room.");
inline const QString rideTogetherTitle = QStringLiteral("Ride together");
inline const QString rideTogetherText = QStringLiteral(
    "Choose the same GPX route and room to see nearby riders. Your route ID and progress go online.");
inline const QString otherRoutesTitle = QStringLiteral("Friends on other routes");
inline const QString otherRoutesText =
    QStringLiteral("Use a private room code and opt in each ride to share your virtual position.");
inline const QString serverCaption = QStringLiteral("SERVER");
inline const QString useDefault = QStringLiteral("Use default");
inline const QString serverNote =
    QStringLiteral("Use the public server or enter a trusted HTTPS address. You stay offline until you join.");
inline const QString guestWord = QStringLiteral("Guest");
inline const QString signedIn = QStringLiteral("Signed in");
inline const QString leave = QStringLiteral("Leave");
inline const QString signOut = QStringLiteral("Sign out");
inline const QString rideOnline = QStringLiteral("Ride online");
inline const QString roomCaption = QStringLiteral("ROOM CODE");
inline const QString roomPlaceholder = QStringLiteral("Leave blank for the public room");
inline const QString inviteOnly = QStringLiteral("Scheduled ride · Invite only");
inline const QString testsNoBand = QStringLiteral("Stay together is off for FTP tests.");
inline const QString stayTogether = QStringLiteral("Stay together");
inline const QString badRoom = QStringLiteral("Use up to 16 letters and numbers with no spaces.");
inline const QString ridingNote = QStringLiteral("Leave to go offline now. Choose a new room before your next ride.");
inline const QString routeNote = QStringLiteral("Nearby riders share the same route. Anyone with your room code can join.");
inline const QString bandNote =
    QStringLiteral("Stay together adjusts virtual speed for your group and turns off during sprints.");
inline const QString nextRideNote = QStringLiteral("You’ll join this room at the start of your next ride.");
inline const QString offlineNote = QStringLiteral("Your next ride will be offline.");

// Friends pane.
inline const QString rideWithFriends = QStringLiteral("Ride with friends");
inline const QString introFriends = QStringLiteral(
    "Add friends by username. Join them on the road or invite them to a private ride in any world or on a GPX route.");
inline const QString introServer =
    QStringLiteral("Sign in on the same server to find each other. Your local rider stays on this computer.");
inline const QString multiplayer = QStringLiteral("Multiplayer");
inline const QString ridingAsGuest = QStringLiteral("Riding as a guest");
inline const QString leaveGuestNote = QStringLiteral("Leave this guest session to sign in or create an account.");
inline const QString leaveGuest = QStringLiteral("Leave guest session");
inline const QString friendsUnavailable = QStringLiteral("Friends unavailable");
inline const QString tryAgain = QStringLiteral("Try again");
inline const QString noLongerAvailable = QStringLiteral("This invitation is no longer available.");
inline const QString backToFriends = QStringLiteral("Back to friends");

// Rankings.
inline const QString sprintBoard = QStringLiteral("Sprint");
inline const QString distanceBoard = QStringLiteral("Distance");
inline const QString profileBoard = QStringLiteral("My stats");
inline const QString refreshRankings = QStringLiteral("Refresh rankings");
inline const QString guestUnranked = QStringLiteral("Guest rides are unranked. Sign up to keep online stats.");
inline const QString rankingsFooter = QStringLiteral("Only signed-in trainer rides count. Guest and demo rides are unranked.");
inline const QString sprintTitleSuffix = QStringLiteral(" · 200 m sprint");
inline const QString distanceTitle = QStringLiteral("All worlds · Total distance");
inline const QString noSprints = QStringLiteral("No recorded sprints yet. The gate opens at 250 m each lap.");
inline const QString noDistance = QStringLiteral("No ranked rides yet.");
inline const QString multiplayerCaption = QStringLiteral("MULTIPLAYER");

// Friends badge.
inline const QString pending = QStringLiteral("Pending requests or invitations");
inline const QString available = QStringLiteral("A ride is available");

// Friends list.
inline const QString friendsTitle = QStringLiteral("Friends");
inline const QString refreshFriends = QStringLiteral("Refresh friends and rides");
inline const QString handlePlaceholder = QStringLiteral("Friend’s username");
inline const QString add = QStringLiteral("Add");
inline const QString friendRequest = QStringLiteral("Friend request");
inline const QString accept = QStringLiteral("Accept");
inline const QString declineRequest = QStringLiteral("Decline request");
inline const QString sent = QStringLiteral("Sent");
inline const QString cancelRequest = QStringLiteral("Cancel request");
inline const QString join = QStringLiteral("Join");
inline const QString removeFriend = QStringLiteral("Remove friend");
inline const QString removeMessage = QStringLiteral("You’ll also lose access to each other’s scheduled rides.");
inline const QString remove = QStringLiteral("Remove");
inline const QString keepFriend = QStringLiteral("Keep friend");
inline const QString firstRequest = QStringLiteral("Send your first request");
inline const QString firstRequestNote =
    QStringLiteral("Once accepted, you can invite each other to rides and share live sessions.");
inline const QString letFriendsJoin = QStringLiteral("Let friends join my ride");
inline const QString privateCaption = QStringLiteral("Only invited riders can join from Group rides.");
inline const QString shareCaption =
    QStringLiteral("Shares your route ID, progress and room code for one ride. Scheduled rides stay invite-only.");
inline const QString offlineCaption = QStringLiteral("Enable Ride online in Multiplayer to share a ride.");

// Ride calendar.
inline const QString groupRides = QStringLiteral("Group rides");
inline const QString schedule = QStringLiteral("Schedule");
inline const QString firstRide = QStringLiteral("Plan your first ride");
inline const QString firstRideNote = QStringLiteral(
    "Choose a world or GPX route, set a start time and invite your friends. Invitations appear here.");
inline const QString calendarFooter = QStringLiteral("Local time · Rooms open 15 min before the start");
inline const QString live = QStringLiteral("Live");
inline const QString open = QStringLiteral("Open");
inline const QString invited = QStringLiteral("Invited");

// Ride planner.
inline const QString scheduleRide = QStringLiteral("Schedule a ride");
inline const QString inviteOnlyCaption = QStringLiteral("Invite only");
inline const QString titlePlaceholder = QStringLiteral("Ride title");
inline const QString sixtyMax = QStringLiteral("60 max");
inline const QString inFiveMinutes = QStringLiteral("In 5 min");
inline const QString localZone = QStringLiteral("Local");
inline const QString inviteFriends = QStringLiteral("INVITE FRIENDS");
inline const QString noFriendsToInvite =
    QStringLiteral("Add a friend first to invite them. You can also schedule a solo ride.");
inline const QString findFriend = QStringLiteral("Find a friend");
inline const QString virtualWorlds = QStringLiteral("Virtual worlds");
inline const QString realLifeSection = QStringLiteral("Real Life");
inline const QString includeRouteName = QStringLiteral("Include route name in invitation");
inline const QString worldNote =
    QStringLiteral("Invited riders see the title, host, guest list and responses. Stay together adjusts virtual speed.");
inline const QString routeInviteNote = QStringLiteral(
    "Riders need the same GPX. Only the route ID and any name you include go in the invitation. Share the file separately.");

// Shared-route import.
inline const QString importGpx = QStringLiteral("Import GPX");
inline const QString importLoading = QStringLiteral("Loading…");
inline const QString importFailedTitle = QStringLiteral("Can’t use this route");
inline const QString differentRoute = QStringLiteral("Different route. Ask for the original GPX and try again.");
inline const QString importPrompt = QStringLiteral("Import GPX");
inline const QString gpxFilter = QStringLiteral("GPX files (*.gpx *.GPX)");

// Route preview.
inline const QString figuresSeparator = QStringLiteral("  ·  ↑ ");

// Ride detail page.
inline const QString rideWith = QStringLiteral("Ride with ");
inline const QString cancelRide = QStringLiteral("Cancel ride");
inline const QString needSameGpx = QStringLiteral(
    "You need the same GPX on this computer. Ask for the file and import it here. We’ll check the route and direction.");
inline const QString useReverse = QStringLiteral("Use local route in reverse");
inline const QString ridingNow = QStringLiteral("Riding now");
inline const QString noActiveRide = QStringLiteral("No active ride");
inline const QString friendPaused = QStringLiteral("Your friend has paused, finished or stopped sharing.");
inline const QString demoRide = QStringLiteral("Demo ride");
inline const QString trainerRide = QStringLiteral("Trainer ride");
inline const QString joinFriendNote = QStringLiteral(
    "Start at your friend’s latest position in their room. Distance and climbing count from the moment you join.");
inline const QString mixedInputs =
    QStringLiteral("Demo and trainer riders can see each other. Stay together works within each input type.");
inline const QString hostedBy = QStringLiteral("Hosted by @");
inline const QString going = QStringLiteral("Going");
inline const QString goingChecked = QStringLiteral("✓ Going");
inline const QString decline = QStringLiteral("Decline");
inline const QString declined = QStringLiteral("Declined");
inline const QString noGuests = QStringLiteral("No guests invited");
inline const QString joinWindowNote = QStringLiteral("Join from 15 minutes before until 12 hours after the start.");
inline const QString sessionChanged = QStringLiteral("The session changed");
inline const QString reviewSession = QStringLiteral("Review the new route or input before starting.");
inline const QString ok = QStringLiteral("OK");
inline const QString cancelQuestion = QStringLiteral("Cancel this ride for everyone?");
inline const QString cancelNote =
    QStringLiteral("The invitation will disappear and anyone in the room will be disconnected.");
inline const QString keepRide = QStringLiteral("Keep ride");
inline const QString liveScenery = QStringLiteral("Live scenery & weather");
inline const QString liveSceneryHelp = QStringLiteral("Fetch nearby tiles and weather for approximate virtual coordinates.");
inline const QString input = QStringLiteral("Input");
inline const QString changeSetup = QStringLiteral("Change setup");
inline const QString finishBeforeSwitching = QStringLiteral("Finish your current ride before switching sessions.");
inline const QString endCurrentRide = QStringLiteral("End current ride…");
inline const QString finishQuestion = QStringLiteral("Finish your current ride?");
inline const QString finishNote =
    QStringLiteral("Trainer rides are saved to History. You can then start a separate ride with your friends.");
inline const QString endRide = QStringLiteral("End ride");
inline const QString keepRiding = QStringLiteral("Keep riding");

// Join control.
inline const QString pairDevices = QStringLiteral("Pair devices");
inline const QString joinDemo = QStringLiteral("Join & start demo");
inline const QString joinFree = QStringLiteral("Join & start free shifting");
inline const QString joinErg = QStringLiteral("Join & start ERG");

} // namespace pm::socialuitext
