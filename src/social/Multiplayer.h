#pragma once

#include "online/DesignSender.h"
#include "online/OnlineAccess.h"
#include "online/OnlineEvent.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineRequest.h"
#include "online/OnlineServer.h"
#include "online/OnlineSession.h"
#include "online/OnlineStats.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"
#include "social/SocialClient.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariantList>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

class QWebSocket;

namespace pm {

struct Ride;

// The fixed texts and limits of the online session.
namespace multiplayertext {
inline const QString joining = QStringLiteral("Joining…");
inline const QString reconnecting = QStringLiteral("Reconnecting…");
inline const QString checkRoom = QStringLiteral("Check room code");
inline const QString offline = QStringLiteral("Offline");
inline const QString onlinePublic = QStringLiteral("Online · Public");
inline const QString roomPrefix = QStringLiteral("Room ");
inline const QString publicRoom = QStringLiteral("Public");
inline const QString roomGone = QStringLiteral("This room is no longer available. Your ride is continuing offline.");
inline const QString cheered = QStringLiteral(" cheered you!");
inline const QString cheering = QStringLiteral("Cheered ");
inline const QString signInForFriends = QStringLiteral("Sign in to ride with friends.");
inline const QString finishFirst = QStringLiteral("Finish your current ride before joining another.");
} // namespace multiplayertext

// The application's one connection to the game server: the lobby settings, the account, the
// rankings, the ride stream of an online ride with the room it reports, and the friends and
// group-ride operations. Main thread only; every asynchronous answer is applied only while the
// sign-in generation (requests) or the socket (stream) it started under is still current.
class Multiplayer : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString room READ room WRITE setRoom NOTIFY changed)
    Q_PROPERTY(bool banded READ banded WRITE setBanded NOTIFY changed)
    Q_PROPERTY(bool participate READ participate WRITE setParticipate NOTIFY changed)
    Q_PROPERTY(bool shareLocation READ shareLocation WRITE setShareLocation NOTIFY changed)
    Q_PROPERTY(bool allowFriendsToJoin READ allowFriendsToJoin WRITE setAllowFriendsToJoin NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
    Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(bool riding READ riding NOTIFY changed)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    Q_PROPERTY(QString cheerMessage READ cheerText NOTIFY changed)
    Q_PROPERTY(bool socialBusy READ socialBusy NOTIFY changed)
    Q_PROPERTY(QString socialError READ socialErrorText NOTIFY changed)
    Q_PROPERTY(bool hasSocial READ hasSocial NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString roomLabel READ roomLabel NOTIFY changed)
    Q_PROPERTY(bool roomValid READ isRoomValid NOTIFY changed)
    Q_PROPERTY(bool privateRoom READ isPrivateRoom NOTIFY changed)
    Q_PROPERTY(bool canRideOnline READ canRideOnline NOTIFY changed)
    Q_PROPERTY(int roomCount READ roomCount NOTIFY changed)
    // The other riders of the room: maps of id, name, distance (m), speed (m/s) and watts.
    Q_PROPERTY(QVariantList riderList READ riderList NOTIFY changed)
    Q_PROPERTY(QStringList accessLabels READ accessLabels CONSTANT)

public:
    // The built-in public game server.
    static inline const QString builtInAddress = QStringLiteral("https://ride.pedalmoor.net");

    // Stream constants, in seconds unless named otherwise.
    static constexpr double tickPeriod = 0.25;
    static constexpr double clearSilence = 3;
    static constexpr double lossSilence = 7;
    static constexpr double firstRetry = 1;
    static constexpr double retryCeiling = 20;
    static constexpr double cheerInterval = 3;
    static constexpr int finishGraceMs = 2000;
    static constexpr int maxRiders = 12;
    static constexpr int maxLocations = 64;
    static constexpr double paceAge = 2;

    // `now` reads seconds of the system uptime; `session` carries every request (none: the
    // game server's session).
    Multiplayer(std::function<double()> now, std::unique_ptr<OnlineSession> session = nullptr,
                QObject *parent = nullptr);
    ~Multiplayer() override;

    // --- lobby settings (setters run the observers)
    QString address() const { return m_address; }
    void setAddress(const QString &address);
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

    // --- published state
    const std::optional<OnlineIdentity> &identity() const { return m_identity; }
    bool signedIn() const { return m_identity.has_value(); }
    bool guest() const { return m_identity && m_identity->guest; }
    QString accountName() const { return m_identity ? m_identity->name : QString(); }
    bool connecting() const { return m_connecting; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    const std::optional<OnlineStats> &stats() const { return m_stats; }
    const std::optional<OnlineLeaders> &leaders() const { return m_leaders; }
    bool refreshing() const { return m_refreshing; }
    bool riding() const { return m_riding; }
    const std::optional<OnlineState> &state() const { return m_state; }
    const QList<OnlineRider> &riders() const { return m_riders; }
    const QList<RealLocation> &locations() const { return m_locations; }
    const std::optional<QString> &cheerMessage() const { return m_cheerMessage; }
    QString cheerText() const { return m_cheerMessage.value_or(QString()); }
    bool reconnecting() const { return m_reconnecting; }
    const std::optional<OnlineSocial> &social() const { return m_social; }
    bool hasSocial() const { return m_social.has_value(); }
    bool socialBusy() const { return m_socialBusy; }
    const std::optional<QString> &socialError() const { return m_socialError; }
    QString socialErrorText() const { return m_socialError.value_or(QString()); }
    const std::optional<OnlineServer> &server() const { return m_server; }
    QUuid generation() const { return m_generation; }
    int roomCount() const { return m_state ? int(m_state->count) : 0; }
    QVariantList riderList() const;
    QStringList accessLabels() const;
    // The stream request of the current online ride (absent while not riding).
    const std::optional<QNetworkRequest> &endpoint() const { return m_endpoint; }
    double retryDelay() const { return m_retryDelay; }
    double retryAt() const { return m_retryAt; }
    bool hasSocket() const { return !m_socket.isNull(); }

    // --- lobby rules
    bool isRoomValid() const;
    bool isPrivateRoom() const;
    QString roomLabel() const;
    bool canRideOnline() const;
    QString statusLine() const;
    bool holdsGreen() const;
    double bandPace() const;
    std::optional<bool> friendsFlag() const;
    bool canShareLocation() const;

    // --- account and rankings
    void join(OnlineAccess kind, const QString &username, const QString &password, const QString &displayName);
    // The sign-in sheet's call: the kind by its label ("Guest", "Sign in", "Sign up").
    Q_INVOKABLE void join(const QString &kind, const QString &username, const QString &password,
                          const QString &displayName);
    void refreshRankings(const RideWorld &world);
    Q_INVOKABLE void signOut();
    // What a successful join stores: the checked server and the account, riding online from
    // the next ride.
    void adopt(const OnlineServer &server, const OnlineIdentity &identity);

    // --- the ride session's calls
    bool beginJoinedRide(const RideJoin &join);
    void restoreLobby();
    void rideEndpoint(const Ride &ride);
    void tick(const Ride &ride, bool paused);
    void cheer(const OnlineRider &rider);
    Q_INVOKABLE void cheer(const QString &riderID);
    void handleEvent(const OnlineEvent &event);

    // --- room state filters
    QList<OnlineRider> acceptedRiders(const QList<OnlineRider> &riders, const QList<OnlineRider> &previous) const;
    QList<RealLocation> acceptedLocations(const QList<RealLocation> &locations) const;

    // --- social operations; each answers once, on this thread (nothing, false or true)
    using Answer = std::function<void(bool)>;
    void refreshSocial(std::function<void(std::optional<OnlineSocial>)> answer = {});
    void requestFriend(const QString &username, Answer answer = {});
    void acceptFriend(const QString &username, Answer answer = {});
    void declineFriend(const QString &username, Answer answer = {});
    void removeFriend(const QString &username, Answer answer = {});
    void respondToRide(const ScheduledRide &ride, bool going, Answer answer = {});
    void cancelScheduledRide(const ScheduledRide &ride, Answer answer = {});
    void scheduleRide(const QString &title, const RideWorld &world, const QString &routeName, double startsAt,
                      bool band, const QStringList &invitees, Answer answer = {});
    using JoinAnswer = std::function<void(std::optional<RideJoin>)>;
    // `routes` absent: the saved-route store.
    void joinFriend(const QString &username, const std::optional<RouteList> &routes, JoinAnswer answer);
    void joinScheduledRide(const ScheduledRide &ride, const std::optional<RouteList> &routes, JoinAnswer answer);

    // The screens' calls by name or id; a join that is answered is announced by `joinReady`.
    Q_INVOKABLE void refreshFriends();
    Q_INVOKABLE void friendAction(const QString &action, const QString &username);
    Q_INVOKABLE void respondToRide(const QString &rideID, bool going);
    Q_INVOKABLE void cancelScheduledRide(const QString &rideID);
    Q_INVOKABLE void joinFriend(const QString &username);
    Q_INVOKABLE void joinScheduledRide(const QString &rideID);
    // A join a screen asked for with its own routes and checked: announced by `joinReady` while
    // it belongs to the current sign-in and no ride runs.
    void offerJoin(const RideJoin &join);

signals:
    void changed();
    // A friend's or group ride that the ride session may start now.
    void joinReady(const pm::RideJoin &join);

private:
    template <class T>
    using Operation = std::function<void(const SocialClient &, std::function<void(OnlineResult<T>)>)>;
    template <class T>
    void performSocial(Operation<T> operation, std::function<void(std::optional<T>)> answer);
    void changing(Operation<bool> operation, Answer answer);
    void joinWith(const std::optional<QString> &username, const std::optional<ScheduledRide> &ride,
                  const std::optional<RouteList> &routes, JoinAnswer answer);
    std::optional<ScheduledRide> scheduledRide(const QString &id) const;

    void setError(std::optional<QString> text);
    void setSocialError(std::optional<QString> text);
    void setLocations(QList<RealLocation> locations);
    void sendLogout(const OnlineRequest &request);

    void connectStream();
    void receive(QWebSocket *socket, const QByteArray &message);
    void sendMessage(QWebSocket *socket, const QByteArray &bytes, bool position, bool friendsTrue, bool clearsSending);
    void connectionLost(QWebSocket *socket, int status = 0);
    void closeSocket(bool finishing);
    void finishSocket(QWebSocket *socket);
    void announce() { emit changed(); }

    std::function<double()> m_now;
    std::unique_ptr<OnlineSession> m_session;

    QString m_address = builtInAddress;
    QString m_room;
    bool m_banded = false;
    bool m_participate = false;
    bool m_shareLocation = false;
    QList<RealLocation> m_locations;
    std::optional<OnlineIdentity> m_identity;
    bool m_connecting = false;
    std::optional<QString> m_error;
    std::optional<OnlineStats> m_stats;
    std::optional<OnlineLeaders> m_leaders;
    bool m_refreshing = false;
    bool m_riding = false;
    std::optional<OnlineState> m_state;
    QList<OnlineRider> m_riders;
    std::optional<QString> m_cheerMessage;
    bool m_reconnecting = false;
    bool m_allowFriends = false;
    std::optional<OnlineSocial> m_social;
    bool m_socialBusy = false;
    std::optional<QString> m_socialError;

    DesignSender m_designSender;
    std::optional<OnlineServer> m_server;
    QUuid m_generation = QUuid::createUuid();
    QPointer<QObject> m_login;
    std::optional<QNetworkRequest> m_endpoint;
    QPointer<QWebSocket> m_socket;
    QPointer<QWebSocket> m_closing;
    double m_lastPacket = 0;
    double m_lastSent = -std::numeric_limits<double>::infinity();
    double m_retryAt = 0;
    double m_retryDelay = firstRetry;
    double m_cheerUntil = 0;
    double m_nextCheer = 0;
    bool m_inactive = true;
    bool m_sending = false;
    QString m_mapRoom;
    std::optional<QString> m_mapTrackID;
    struct Lobby
    {
        QString room;
        bool banded = false;
        bool participate = false;
    };
    std::optional<Lobby> m_previousLobby;
};

// The HTTP status of a refused WebSocket upgrade as the socket reports it in its error text;
// 0 when the text names none.
int handshakeStatus(const QString &errorText);

} // namespace pm
