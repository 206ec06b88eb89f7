#pragma once

#include "online/OnlineEvent.h"
#include "online/OnlineIdentity.h"

#include <QList>
#include <QString>

#include <optional>

// The rules of the online lobby and the filters of the room state the ride stream reports, as
// pure functions of the settings, the account and the reported values.
namespace pm::lobbyrules {

// The room state: at most this many riders and shared locations are looked at.
inline constexpr int maxRiders = 12;
inline constexpr int maxLocations = 64;

// At most 16 bytes, each an ASCII letter or digit; empty is the public room.
bool isRoomValid(const QString &room);
// A generated private room: "RVE" and 13 of A–Z and 2–7; `code` as sent (upper case).
bool isPrivateRoom(const QString &code);
// "Public" for the public room, else the code in upper case.
QString roomLabel(const QString &room);
// Riding online is on, an account is signed in and the room is valid.
bool canRideOnline(bool participate, bool signedIn, const QString &room);

// What the status line reads from.
struct Status
{
    bool connecting = false;   // a sign-in is on its way
    bool reconnecting = false; // the ride stream waits to reconnect
    bool participate = false;
    bool signedIn = false;
    QString room;
};
// "Joining…", "Reconnecting…", "Check room code", "Offline", "Online · Public" or "Room " and
// the code, the first that holds.
QString statusLine(const Status &status);

// The friends flag of the stream request and ticks: absent for a guest, without an account and
// in a private room; else whether friends may join.
std::optional<bool> friendsFlag(const std::optional<OnlineIdentity> &identity, bool privateRoom, bool allowFriends);

// The reported riders that are drawn: among the first 12, the drawable ones, not the account's
// own entry (`ownID`), the first of each id. A rider's kit comes from its design, else stays the
// one `previous` holds for it while the bike is the same.
QList<OnlineRider> acceptedRiders(const QList<OnlineRider> &riders, const QList<OnlineRider> &previous,
                                  const std::optional<QString> &ownID);
// The shared locations that are shown: among the first 64, those with an id of 1–128 bytes, a
// name of 1–30 characters, a latitude and longitude in range and a track id of 1–32 lower-case
// hex digits, not the account's own, the first of each id.
QList<RealLocation> acceptedLocations(const QList<RealLocation> &locations, const std::optional<QString> &ownID);

} // namespace pm::lobbyrules
