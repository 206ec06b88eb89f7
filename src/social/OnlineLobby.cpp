/*
 * Holds the settings of the next online ride and swaps them for a joined ride's until restore().
 * Turning sharing and friends off is built into setRoom() and setParticipate(), so the larger
 * steps go through the setters, and one step may send `changed` several times.
 */
#include "social/OnlineLobby.h"

#include "social/LobbyRules.h"
#include "social/OnlineAccount.h"

namespace pm {

OnlineLobby::OnlineLobby(const OnlineAccount &account, QObject *parent)
    : QObject(parent), m_account(account)
{
    connect(&account, &OnlineAccount::changed, this, &OnlineLobby::changed);
}

void OnlineLobby::setRoom(const QString &room)
{
    // Case is ignored: going from "ab12" to "AB12" stores the new spelling but keeps sharing and
    // friends as they are.
    const bool otherRoom = room.toUpper() != m_room.toUpper();
    m_room = room;
    if (otherRoom) {
        setShareLocation(false);
        setAllowFriendsToJoin(false);
    }
    announce();
}

void OnlineLobby::setBanded(bool on)
{
    m_banded = on;
    announce();
}

void OnlineLobby::setParticipate(bool on)
{
    m_participate = on;
    if (!on) {
        setShareLocation(false);
        setAllowFriendsToJoin(false);
    }
    announce();
}

void OnlineLobby::setShareLocation(bool on)
{
    m_shareLocation = on;
    announce();
}

void OnlineLobby::setAllowFriendsToJoin(bool on)
{
    m_allowFriends = on;
    announce();
}

bool OnlineLobby::isRoomValid() const
{
    return lobbyrules::isRoomValid(m_room);
}

QString OnlineLobby::roomLabel() const
{
    return lobbyrules::roomLabel(m_room);
}

bool OnlineLobby::canRideOnline() const
{
    return lobbyrules::canRideOnline(m_participate, m_account.signedIn(), m_room);
}

void OnlineLobby::enterJoinedRide(const QString &room, bool band)
{
    if (!m_saved)
        m_saved = Saved{m_room, m_banded, m_participate};
    // Done explicitly, because setRoom() leaves both on when the joined room is the current one.
    setAllowFriendsToJoin(false);
    setShareLocation(false);
    setRoom(room);
    setBanded(band);
    setParticipate(true);
}

void OnlineLobby::restore()
{
    setAllowFriendsToJoin(false);
    if (m_saved) {
        const Saved lobby = *m_saved;
        m_saved.reset();
        setRoom(lobby.room);
        setBanded(lobby.banded);
        setParticipate(lobby.participate);
    }
    setShareLocation(false);
}

// Leaves m_saved alone; signOut() has already emptied it through restore().
void OnlineLobby::reset()
{
    setParticipate(false);
    setRoom(QString());
    m_banded = false;
    announce();
}

} // namespace pm
