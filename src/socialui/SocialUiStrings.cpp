/*
 * Looks up fixed interface texts by name and supplies one tint, both for QML. The lookup goes
 * through a table that is written out by hand, so a constant added to the text list can be reached
 * by name only after it also gets a row here. SocialUiText takes the other path to the same words:
 * it expands the text list into properties and needs no rows. The tint is fetched from the friends
 * rules on each read, so this code holds no colour value of its own. Neither class keeps state per
 * object, as both accessors are static.
 */
#include "socialui/SocialUiStrings.h"

#include "socialui/SocialUiTexts.h"

#include <QHash>

namespace pm {

// Static, so C++ code can call it without the QML singleton, while Q_INVOKABLE still lets QML call
// it on the singleton. The match is exact and case-sensitive: "accept" finds "Accept", but
// "Accept" used as a name finds no row. The result is a QString by value, so a caller may append
// to it, as a text like "Cheer " needs, without changing the table.
QString SocialUiStrings::get(const QString &name)
{
    // Built once, on the first call, and kept until the program ends; later calls only read it,
    // and the language guarantees that two threads making the first call together still build it
    // once. Each key spells the constant beside it, and the compiler checks only the constant: a
    // misspelt key compiles and shows up only when the text is looked up. When a constant is
    // renamed, its key and the QML calls that use the old name must change with it. Keys must stay
    // unique, since a QHash built from a list keeps one value per key.
    static const QHash<QString, QString> texts{
        {QStringLiteral("privateRoomTitle"), socialuitext::privateRoomTitle},
        {QStringLiteral("reconnecting"), socialuitext::reconnecting},
        {QStringLiteral("joiningRoom"), socialuitext::joiningRoom},
        {QStringLiteral("youLead"), socialuitext::youLead},
        {QStringLiteral("sprint200"), socialuitext::sprint200},
        {QStringLiteral("mapUnavailable"), socialuitext::mapUnavailable},
        {QStringLiteral("demoRider"), socialuitext::demoRider},
        {QStringLiteral("cheer"), socialuitext::cheer},
        {QStringLiteral("joinAsGuestTitle"), socialuitext::joinAsGuestTitle},
        {QStringLiteral("guestNote"), socialuitext::guestNote},
        {QStringLiteral("usernameCaption"), socialuitext::usernameCaption},
        {QStringLiteral("usernamePlaceholder"), socialuitext::usernamePlaceholder},
        {QStringLiteral("passwordCaption"), socialuitext::passwordCaption},
        {QStringLiteral("passwordPlaceholder"), socialuitext::passwordPlaceholder},
        {QStringLiteral("nameCaption"), socialuitext::nameCaption},
        {QStringLiteral("namePlaceholder"), socialuitext::namePlaceholder},
        {QStringLiteral("privacyNote"), socialuitext::privacyNote},
        {QStringLiteral("joining"), socialuitext::joining},
        {QStringLiteral("joinAsGuest"), socialuitext::joinAsGuest},
        {QStringLiteral("signInAndJoin"), socialuitext::signInAndJoin},
        {QStringLiteral("createAndJoin"), socialuitext::createAndJoin},
        {QStringLiteral("shareRoomTitle"), socialuitext::shareRoomTitle},
        {QStringLiteral("shareRoomText"), socialuitext::shareRoomText},
        {QStringLiteral("raceGreenTitle"), socialuitext::raceGreenTitle},
        {QStringLiteral("raceGreenText"), socialuitext::raceGreenText},
        {QStringLiteral("rideTogetherTitle"), socialuitext::rideTogetherTitle},
        {QStringLiteral("rideTogetherText"), socialuitext::rideTogetherText},
        {QStringLiteral("otherRoutesTitle"), socialuitext::otherRoutesTitle},
        {QStringLiteral("otherRoutesText"), socialuitext::otherRoutesText},
        {QStringLiteral("serverCaption"), socialuitext::serverCaption},
        {QStringLiteral("useDefault"), socialuitext::useDefault},
        {QStringLiteral("serverNote"), socialuitext::serverNote},
        {QStringLiteral("guestWord"), socialuitext::guestWord},
        {QStringLiteral("signedIn"), socialuitext::signedIn},
        {QStringLiteral("leave"), socialuitext::leave},
        {QStringLiteral("signOut"), socialuitext::signOut},
        {QStringLiteral("rideOnline"), socialuitext::rideOnline},
        {QStringLiteral("roomCaption"), socialuitext::roomCaption},
        {QStringLiteral("roomPlaceholder"), socialuitext::roomPlaceholder},
        {QStringLiteral("inviteOnly"), socialuitext::inviteOnly},
        {QStringLiteral("testsNoBand"), socialuitext::testsNoBand},
        {QStringLiteral("stayTogether"), socialuitext::stayTogether},
        {QStringLiteral("badRoom"), socialuitext::badRoom},
        {QStringLiteral("ridingNote"), socialuitext::ridingNote},
        {QStringLiteral("routeNote"), socialuitext::routeNote},
        {QStringLiteral("bandNote"), socialuitext::bandNote},
        {QStringLiteral("nextRideNote"), socialuitext::nextRideNote},
        {QStringLiteral("offlineNote"), socialuitext::offlineNote},
        {QStringLiteral("rideWithFriends"), socialuitext::rideWithFriends},
        {QStringLiteral("introFriends"), socialuitext::introFriends},
        {QStringLiteral("introServer"), socialuitext::introServer},
        {QStringLiteral("multiplayer"), socialuitext::multiplayer},
        {QStringLiteral("ridingAsGuest"), socialuitext::ridingAsGuest},
        {QStringLiteral("leaveGuestNote"), socialuitext::leaveGuestNote},
        {QStringLiteral("leaveGuest"), socialuitext::leaveGuest},
        {QStringLiteral("friendsUnavailable"), socialuitext::friendsUnavailable},
        {QStringLiteral("tryAgain"), socialuitext::tryAgain},
        {QStringLiteral("noLongerAvailable"), socialuitext::noLongerAvailable},
        {QStringLiteral("backToFriends"), socialuitext::backToFriends},
        {QStringLiteral("pending"), socialuitext::pending},
        {QStringLiteral("available"), socialuitext::available},
        {QStringLiteral("friendsTitle"), socialuitext::friendsTitle},
        {QStringLiteral("refreshFriends"), socialuitext::refreshFriends},
        {QStringLiteral("handlePlaceholder"), socialuitext::handlePlaceholder},
        {QStringLiteral("add"), socialuitext::add},
        {QStringLiteral("friendRequest"), socialuitext::friendRequest},
        {QStringLiteral("accept"), socialuitext::accept},
        {QStringLiteral("declineRequest"), socialuitext::declineRequest},
        {QStringLiteral("sent"), socialuitext::sent},
        {QStringLiteral("cancelRequest"), socialuitext::cancelRequest},
        {QStringLiteral("join"), socialuitext::join},
        {QStringLiteral("removeFriend"), socialuitext::removeFriend},
        {QStringLiteral("removeMessage"), socialuitext::removeMessage},
        {QStringLiteral("remove"), socialuitext::remove},
        {QStringLiteral("keepFriend"), socialuitext::keepFriend},
        {QStringLiteral("firstRequest"), socialuitext::firstRequest},
        {QStringLiteral("firstRequestNote"), socialuitext::firstRequestNote},
        {QStringLiteral("letFriendsJoin"), socialuitext::letFriendsJoin},
        {QStringLiteral("privateCaption"), socialuitext::privateCaption},
        {QStringLiteral("shareCaption"), socialuitext::shareCaption},
        {QStringLiteral("offlineCaption"), socialuitext::offlineCaption},
        {QStringLiteral("groupRides"), socialuitext::groupRides},
        {QStringLiteral("schedule"), socialuitext::schedule},
        {QStringLiteral("firstRide"), socialuitext::firstRide},
        {QStringLiteral("firstRideNote"), socialuitext::firstRideNote},
        {QStringLiteral("calendarFooter"), socialuitext::calendarFooter},
        {QStringLiteral("live"), socialuitext::live},
        {QStringLiteral("open"), socialuitext::open},
        {QStringLiteral("invited"), socialuitext::invited},
        {QStringLiteral("scheduleRide"), socialuitext::scheduleRide},
        {QStringLiteral("inviteOnlyCaption"), socialuitext::inviteOnlyCaption},
        {QStringLiteral("titlePlaceholder"), socialuitext::titlePlaceholder},
        {QStringLiteral("sixtyMax"), socialuitext::sixtyMax},
        {QStringLiteral("inFiveMinutes"), socialuitext::inFiveMinutes},
        {QStringLiteral("localZone"), socialuitext::localZone},
        {QStringLiteral("inviteFriends"), socialuitext::inviteFriends},
        {QStringLiteral("noFriendsToInvite"), socialuitext::noFriendsToInvite},
        {QStringLiteral("findFriend"), socialuitext::findFriend},
        {QStringLiteral("includeRouteName"), socialuitext::includeRouteName},
        {QStringLiteral("worldNote"), socialuitext::worldNote},
        {QStringLiteral("routeInviteNote"), socialuitext::routeInviteNote},
        {QStringLiteral("pairDevices"), socialuitext::pairDevices},
        {QStringLiteral("joinDemo"), socialuitext::joinDemo},
        {QStringLiteral("joinFree"), socialuitext::joinFree},
        {QStringLiteral("joinErg"), socialuitext::joinErg},
        {QStringLiteral("signInForFriends"), socialuitext::signInForFriends},
    };
    // The second argument is the default that value() returns when the key is absent. With it,
    // "accept" gives "Accept" and a mistyped "acept" gives "acept"; without it a wrong name would
    // give an empty string and leave a blank on the screen. Reading through value() also leaves
    // the table unchanged, which its const requires.
    return texts.value(name, name);
}

} // namespace pm

#include "socialui/FriendsRules.h"

namespace pm {

// Read accessor of the amber property. That property is declared CONSTANT and has no change
// signal, so QML bindings do not read it again: the colour must stay the same for as long as the
// program runs. A tint that follows a theme would need a notify signal first.
QColor FriendsTints::amber()
{
    // Asks the friends rules for the colour instead of repeating its value, so C++ code that uses
    // the same Tint and the QML screens cannot drift apart.
    return friends::tintColor(friends::Tint::amber);
}

} // namespace pm
