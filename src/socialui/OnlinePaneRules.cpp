/*
 * Decides the texts, tabs and modes of the online pane and the sign-in sheet from plain flags and
 * values. The functions keep no state and do not touch the session; callers pass in what they read
 * from it. Where several conditions can hold at once, the order of the tests sets which one wins.
 */
#include "socialui/OnlinePaneRules.h"

#include "online/OnlineTexts.h"
#include "social/SocialTexts.h"
#include "socialui/RoutePreview.h"
#include "socialui/SocialUiTexts.h"

namespace pm::onlinepane {

std::optional<RideWorld> shownWorld(const QVariant &value)
{
    // Tried first, so a variant holding a course is taken as it is and not read as an id.
    if (const auto world = routepreview::worldOf(value))
        return world;
    // Compares the exact type: a number, which QVariant could convert to text, is not taken for a
    // world id.
    if (value.metaType() == QMetaType::fromType<QString>())
        return RideWorld::initRawValue(value.toString());
    return std::nullopt;
}

Note footerNote(bool roomValid, bool riding, bool participate, bool preview, bool realLife)
{
    // Wins over the other notes, even during a ride. The riding note in turn hides the preview and
    // next-ride notes.
    if (!roomValid)
        return {socialuitext::badRoom, true};
    if (riding)
        return {socialuitext::ridingNote};
    if (participate && preview)
        return {realLife ? socialuitext::routeNote : socialuitext::bandNote};
    if (participate)
        return {socialuitext::nextRideNote};
    return {socialuitext::offlineNote};
}

bool roomEditable(bool participate, bool riding)
{
    return participate && !riding;
}

QString roomText(const QString &typed)
{
    for (const QChar c : typed) {
        // One character outside ASCII keeps the whole text as typed: "team 7" becomes "TEAM 7",
        // but "café 7" stays unchanged.
        if (c.unicode() > 0x7F)
            return typed;
    }
    return typed.toUpper();
}

QList<FeatureRow> featureRows(bool realLife)
{
    using namespace socialuitext;
    if (realLife)
        return {{QStringLiteral("person.3.fill"), rideTogetherTitle, rideTogetherText},
                {QStringLiteral("map.fill"), otherRoutesTitle, otherRoutesText}};
    return {{QStringLiteral("person.3.fill"), shareRoomTitle, shareRoomText},
            {QStringLiteral("tshirt.fill"), raceGreenTitle, raceGreenText}};
}

QString accountLine(bool guest)
{
    return guest ? onlinetext::guest : socialuitext::signedIn;
}

QString leaveLabel(bool guest)
{
    return guest ? socialuitext::leave : socialuitext::signOut;
}

QList<OnlineAccess> signInTabs(bool membersOnly)
{
    QList<OnlineAccess> tabs = onlineaccess::allCases();
    // Members-only drops the guest tab, so initialMode() must not return guest in that case.
    if (membersOnly)
        tabs.removeAll(OnlineAccess::guest);
    return tabs;
}

OnlineAccess initialMode(bool membersOnly)
{
    return membersOnly ? OnlineAccess::login : OnlineAccess::guest;
}

QString signInButton(bool connecting, OnlineAccess mode)
{
    // Comes before the mode, so the label is the same on all tabs while a connection is being
    // made.
    if (connecting)
        return multiplayertext::joining;
    switch (mode) {
    case OnlineAccess::guest:
        return socialuitext::joinAsGuest;
    case OnlineAccess::login:
        return socialuitext::signInAndJoin;
    case OnlineAccess::registration:
        return socialuitext::createAndJoin;
    }
    // Reached only by a value outside the enumerators handled above.
    return {};
}

Note signInMessage(const QString &error)
{
    if (!error.isEmpty())
        return {error, true};
    return {socialuitext::privacyNote};
}

} // namespace pm::onlinepane
