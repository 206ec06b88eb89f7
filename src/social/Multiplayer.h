#pragma once

#include "online/OnlineSession.h"
#include "social/OnlineAccount.h"
#include "social/OnlineLobby.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "social/RideStream.h"
#include "social/SocialClient.h"
#include "social/SocialTexts.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

// The application's one connection to the game server, the owner of its three parts: the
// account and rankings (OnlineAccount), the lobby (OnlineLobby) and the ride stream of an online
// ride (RideStream). It wires them, orders the steps that span them (a sign-out, a joined ride
// and its end, a refused room), gives the status line, and runs the friends and group-ride
// operations through SocialClient. Main thread only; every asynchronous answer is applied only
// while the sign-in generation it started under is still current.
class Multiplayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(pm::OnlineAccount *account READ accountObject CONSTANT)
    Q_PROPERTY(pm::OnlineLobby *lobby READ lobbyObject CONSTANT)
    Q_PROPERTY(pm::RideStream *stream READ streamObject CONSTANT)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool socialBusy READ socialBusy NOTIFY changed)
    Q_PROPERTY(QString socialError READ socialErrorText NOTIFY changed)
    Q_PROPERTY(bool hasSocial READ hasSocial NOTIFY changed)

public:
    // `now` reads seconds of the system uptime; `session` carries every request (none: the
    // game server's session).
    Multiplayer(std::function<double()> now, std::unique_ptr<OnlineSession> session = nullptr,
                QObject *parent = nullptr);
    ~Multiplayer() override;

    OnlineAccount &account() { return m_account; }
    const OnlineAccount &account() const { return m_account; }
    OnlineLobby &lobby() { return m_lobby; }
    const OnlineLobby &lobby() const { return m_lobby; }
    RideStream &stream() { return m_stream; }
    const RideStream &stream() const { return m_stream; }
    OnlineAccount *accountObject() { return &m_account; }
    OnlineLobby *lobbyObject() { return &m_lobby; }
    RideStream *streamObject() { return &m_stream; }

    QString statusLine() const;
    const std::optional<OnlineSocial> &social() const { return m_social; }
    bool hasSocial() const { return m_social.has_value(); }
    bool socialBusy() const { return m_socialBusy; }
    const std::optional<QString> &socialError() const { return m_socialError; }
    QString socialErrorText() const { return m_socialError.value_or(QString()); }

    // --- the steps that span the parts
    // Ends the account: the lobby comes back and goes offline, the stream finishes, then the
    // server hears of the logout.
    Q_INVOKABLE void signOut();
    // Starts a friend's or group ride from the current sign-in when no ride runs: its room and
    // band stand in for the lobby.
    bool beginJoinedRide(const RideJoin &join);
    // The end of a ride: the lobby comes back and the stream finishes.
    void restoreLobby();

    // --- social operations; each answers once, on this thread (nothing, false or true)
    using Answer = std::function<void(bool)>;
    void refreshSocial(std::function<void(std::optional<OnlineSocial>)> answer = {});
    // A refresh no rider asked for (the Friends pane's and the badge's, every 10 s). It leaves
    // the message of the rider's own operations (and of a lost room) on the error line until
    // the rider's next operation, and clears or replaces only what such a refresh said before.
    void refreshInBackground();
    void requestFriend(const QString &username, Answer answer = {});
    void acceptFriend(const QString &username, Answer answer = {});
    void declineFriend(const QString &username, Answer answer = {});
    void removeFriend(const QString &username, Answer answer = {});
    void respondToRide(const ScheduledRide &ride, bool going, Answer answer = {});
    void cancelScheduledRide(const ScheduledRide &ride, Answer answer = {});
    void scheduleRide(const QString &title, const RideWorld &world, const QString &routeName, double startsAt,
                      bool band, const QStringList &invitees, Answer answer = {});
    using JoinAnswer = std::function<void(std::optional<RideJoin>)>;
    // `routes`: the routes the screen knows, among which a route course is found.
    void joinFriend(const QString &username, const RouteList &routes, JoinAnswer answer);
    void joinScheduledRide(const ScheduledRide &ride, const RouteList &routes, JoinAnswer answer);

    // The screens' calls by name or id.
    Q_INVOKABLE void refreshFriends();
    Q_INVOKABLE void respondToRide(const QString &rideID, bool going);
    Q_INVOKABLE void cancelScheduledRide(const QString &rideID);
    // A join a screen asked for with its own routes and checked: announced by `joinReady` while
    // it belongs to the current sign-in and no ride runs.
    void offerJoin(const RideJoin &join);

signals:
    // Any part changed, or the social state.
    void changed();
    // A friend's or group ride that the ride session may start now.
    void joinReady(const pm::RideJoin &join);

private:
    template <class T>
    using Operation = std::function<void(const SocialClient &, std::function<void(OnlineResult<T>)>)>;
    // Who asked for an operation: the rider (a button, a field, a join), or the refresh that
    // runs by itself.
    enum class Asker { rider, background };
    template <class T>
    void performSocial(Operation<T> operation, std::function<void(std::optional<T>)> answer, Asker asker = Asker::rider);
    void refresh(std::function<void(std::optional<OnlineSocial>)> answer, Asker asker);
    // Sets the error line's text for what `asker` started; a background refresh leaves the
    // rider's message as it is.
    void setSocialError(std::optional<QString> text, Asker asker);
    void changing(Operation<bool> operation, Answer answer);
    void joinWith(const std::optional<QString> &username, const std::optional<ScheduledRide> &ride,
                  const RouteList &routes, JoinAnswer answer);
    std::optional<ScheduledRide> scheduledRide(const QString &id) const;
    void roomGone();
    void announce() { emit changed(); }

    std::unique_ptr<OnlineSession> m_session;
    OnlineAccount m_account;
    OnlineLobby m_lobby;
    RideStream m_stream;
    std::optional<OnlineSocial> m_social;
    bool m_socialBusy = false;
    std::optional<QString> m_socialError;
    // The error line holds what a background refresh said, not the rider's message.
    bool m_backgroundError = false;
};

} // namespace pm
