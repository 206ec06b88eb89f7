/*
 * Decides which rooms are accepted, what the online status line says and which received riders and
 * locations are kept. Both list filters cut the input to a limit, then drop invalid entries, the
 * rider's own id and repeated ids, keeping the order. acceptedRiders also takes the previous list,
 * because a rider may arrive without a design and then keeps the kit known before. Nothing is
 * stored here, so the caller has to hold that list.
 */
#include "social/LobbyRules.h"

#include "base/TextRules.h"
#include "online/DesignSender.h"
#include "online/RiderPack.h"
#include "social/SocialTexts.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace pm::lobbyrules {

namespace {

bool isBase32Letter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7');
}

bool isLowerHex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool hasBytesBetween(const QString &text, qsizetype low, qsizetype high)
{
    // Counts UTF-8 bytes, not characters: "é" counts as 2.
    const qsizetype n = text.toUtf8().size();
    return n >= low && n <= high;
}

bool isRoomName(const QString &name)
{
    return !name.isEmpty() && textrules::characterCount(name) <= 30;
}

} // namespace

bool isRoomValid(const QString &room)
{
    const QByteArray bytes = room.toUtf8();
    // An empty room passes, since all_of is true for no bytes, and stands for the public room.
    // Bytes of non-ASCII letters fall outside the three ranges and fail.
    return bytes.size() <= 16 && std::all_of(bytes.begin(), bytes.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

bool isPrivateRoom(const QString &code)
{
    const QByteArray bytes = code.toUtf8();
    // "RVE" and 13 characters from A to Z or 2 to 7; lower case and the digits 0, 1, 8 and 9 fail.
    // The length is tested first, so skipping three bytes stays within the array.
    return bytes.size() == 16 && bytes.startsWith("RVE") && std::all_of(bytes.begin() + 3, bytes.end(), isBase32Letter);
}

QString roomLabel(const QString &room)
{
    return room.isEmpty() ? multiplayertext::publicRoom : room.toUpper();
}

bool canRideOnline(bool participate, bool signedIn, const QString &room)
{
    return participate && signedIn && isRoomValid(room);
}

QString statusLine(const Status &s)
{
    // The first match wins, so a join in progress hides a bad room code.
    if (s.connecting)
        return multiplayertext::joining;
    if (s.reconnecting)
        return multiplayertext::reconnecting;
    // Must come before the next test, which also fails for a bad room and would show only the
    // offline text.
    if (s.participate && !isRoomValid(s.room))
        return multiplayertext::checkRoom;
    if (!canRideOnline(s.participate, s.signedIn, s.room))
        return multiplayertext::offline;
    if (s.room.isEmpty())
        return multiplayertext::onlinePublic;
    return multiplayertext::roomPrefix + roomLabel(s.room);
}

std::optional<bool> friendsFlag(const std::optional<OnlineIdentity> &identity, bool privateRoom, bool allowFriends)
{
    // No value is not the same as false: without an identity, for a guest or in a private room the
    // setting is left out, whatever allowFriends says.
    if (!identity || identity->guest || privateRoom)
        return std::nullopt;
    return allowFriends;
}

QList<OnlineRider> acceptedRiders(const QList<OnlineRider> &riders, const QList<OnlineRider> &previous,
                                  const std::optional<QString> &ownID)
{
    QList<OnlineRider> out;
    QSet<QString> seen;
    // The cut comes before the checks, so rejected entries use up places too.
    for (const OnlineRider &r : riders.mid(0, maxRiders)) {
        // An absent ownID equals no id, so nobody is dropped for it. Ids are noted only after
        // these checks, so an undrawable entry does not block a later good one with the same id.
        if (!RiderPack::isDrawable(r) || r.id == ownID || seen.contains(r.id))
            continue;
        seen.insert(r.id);
        OnlineRider accepted = r;
        // A kit already in the incoming entry is discarded; it can come only from the design or
        // from the previous list.
        accepted.sharedKit.reset();
        if (r.design) {
            accepted.sharedKit = DesignSender::decodeDesign(*r.design, r.bike);
        } else {
            const auto before = std::find_if(previous.begin(), previous.end(),
                                             [&](const OnlineRider &p) { return p.id == r.id; });
            // The old kit is kept only while its bike is the one the rider now reports; after a
            // change of bike it would no longer match.
            if (before != previous.end() && before->sharedKit
                && before->sharedKit->clubBikeOrDefault().key() == r.bike)
                accepted.sharedKit = before->sharedKit;
        }
        out.append(std::move(accepted));
    }
    return out;
}

QList<RealLocation> acceptedLocations(const QList<RealLocation> &locations, const std::optional<QString> &ownID)
{
    QList<RealLocation> out;
    QSet<QString> seen;
    for (const RealLocation &l : locations.mid(0, maxLocations)) {
        const QByteArray track = l.trackID.toUtf8();
        // A NaN coordinate fails these comparisons and is rejected. The track needs its own
        // minimum length because all_of accepts an empty one.
        const bool valid = hasBytesBetween(l.id, 1, 128) && isRoomName(l.name) && std::abs(l.latitude) <= 90
            && std::abs(l.longitude) <= 180 && track.size() >= 1 && track.size() <= 32
            && std::all_of(track.begin(), track.end(), isLowerHex);
        if (!valid || l.id == ownID || seen.contains(l.id))
            continue;
        seen.insert(l.id);
        out.append(l);
    }
    return out;
}

} // namespace pm::lobbyrules
