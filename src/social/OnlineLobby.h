#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace pm {

class OnlineAccount;

// The lobby of the online session: the settings of the next online ride (the room, riding in a
// band, riding online at all, sharing the map position, letting friends join), the rules that
// follow from them and the account (see LobbyRules.h for the rules and the room-state filters as
// functions), and the lobby a joined ride stands in for until it ends. A setter runs the
// observers of the settings: another room or riding offline turns sharing and friends off.
// `changed` also follows the account's. Main thread only.
class OnlineLobby : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY changed)
    Q_PROPERTY(bool banded READ banded WRITE setBanded NOTIFY changed)
    Q_PROPERTY(bool participate READ participate WRITE setParticipate NOTIFY changed)
    Q_PROPERTY(bool shareLocation READ shareLocation WRITE setShareLocation NOTIFY changed)
    Q_PROPERTY(bool allowFriendsToJoin READ allowFriendsToJoin WRITE setAllowFriendsToJoin NOTIFY changed)
    Q_PROPERTY(QString roomLabel READ roomLabel NOTIFY changed)
    Q_PROPERTY(bool roomValid READ isRoomValid NOTIFY changed)
    Q_PROPERTY(bool canRideOnline READ canRideOnline NOTIFY changed)

public:
    explicit OnlineLobby(const OnlineAccount &account, QObject *parent = nullptr);

    QString room() const { return m_room; }
    void setRoom(const QString &room);
    bool banded() const { return m_banded; }
    void setBanded(bool on);
    bool participate() const { return m_participate; }
    void setParticipate(bool on);
    bool shareLocation() const { return m_shareLocation; }
    void setShareLocation(bool on);
    bool allowFriendsToJoin() const { return m_allowFriends; }
    void setAllowFriendsToJoin(bool on);

    bool isRoomValid() const;
    QString roomLabel() const;
    bool canRideOnline() const;

    // A joined ride's room and band stand in for the lobby, riding online, with sharing and
    // friends off; the first lobby is kept through several joins.
    void enterJoinedRide(const QString &room, bool band);
    // The end of a ride: the lobby a joined ride stood in for comes back; sharing and friends off.
    void restore();
    // Signed out: offline, the public room, no band.
    void reset();

signals:
    void changed();

private:
    void announce() { emit changed(); }

    const OnlineAccount &m_account;
    QString m_room;
    bool m_banded = false;
    bool m_participate = false;
    bool m_shareLocation = false;
    bool m_allowFriends = false;
    struct Saved
    {
        QString room;
        bool banded = false;
        bool participate = false;
    };
    std::optional<Saved> m_saved;
};

} // namespace pm
