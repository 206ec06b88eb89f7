#pragma once

#include "online/DesignSender.h"
#include "online/OnlineEvent.h"
#include "social/RoomRiders.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <optional>

class QWebSocket;

namespace pm {

class OnlineAccount;
class OnlineLobby;
struct Ride;

// The ride stream of an online ride: the WebSocket to the game server with its ticks, cheers,
// silence checks and reconnections, the room state it reports (riders, shared locations, the
// sprint and band values), and the rules that hold while the ride runs (the room is private,
// friends may join, the position is shared, the band's pace). It reads the account and the
// lobby; a refused stream is reported by `roomGone` or `expired` for the session to act on.
// `changed` also follows the lobby's (and so the account's). Main thread only; every socket
// answer is applied only while its socket is the current one.
class RideStream : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool riding READ riding NOTIFY changed)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    Q_PROPERTY(QString cheerMessage READ cheerText NOTIFY changed)
    Q_PROPERTY(bool privateRoom READ isPrivateRoom NOTIFY changed)
    Q_PROPERTY(int roomCount READ roomCount NOTIFY changed)
    Q_PROPERTY(pm::RoomRiders *riderList READ riderList CONSTANT)

public:
    // Stream constants, in seconds unless named otherwise.
    static constexpr double tickPeriod = 0.25;
    static constexpr double clearSilence = 3;
    static constexpr double lossSilence = 7;
    static constexpr double firstRetry = 1;
    static constexpr double retryCeiling = 20;
    static constexpr double cheerInterval = 3;
    static constexpr int finishGraceMs = 2000;
    static constexpr double paceAge = 2;

    // `now` reads seconds of the system uptime.
    RideStream(std::function<double()> now, const OnlineAccount &account, OnlineLobby &lobby, QObject *parent = nullptr);
    ~RideStream() override;

    bool riding() const { return m_riding; }
    bool reconnecting() const { return m_reconnecting; }
    const std::optional<OnlineState> &state() const { return m_state; }
    const QList<OnlineRider> &riders() const { return m_riders; }
    RoomRiders *riderList() { return &m_riderList; }
    const QList<RealLocation> &locations() const { return m_locations; }
    const std::optional<QString> &cheerMessage() const { return m_cheerMessage; }
    QString cheerText() const { return m_cheerMessage.value_or(QString()); }
    int roomCount() const { return m_state ? int(m_state->count) : 0; }
    // The stream request of the current online ride (absent while not riding).
    const std::optional<QNetworkRequest> &endpoint() const { return m_endpoint; }
    double retryDelay() const { return m_retryDelay; }
    double retryAt() const { return m_retryAt; }
    bool hasSocket() const { return !m_socket.isNull(); }

    // The room ridden in, else the lobby's, is a generated private room.
    bool isPrivateRoom() const;
    bool holdsGreen() const;
    double bandPace() const;
    std::optional<bool> friendsFlag() const;
    bool canShareLocation() const;

    // The ride session's calls: the start of a ride (online when the lobby allows it), every
    // frame, a cheer, one decoded stream event, and the end of the ride.
    void rideEndpoint(const Ride &ride);
    void tick(const Ride &ride, bool paused);
    void cheer(const OnlineRider &rider);
    Q_INVOKABLE void cheer(const QString &riderID);
    void handleEvent(const OnlineEvent &event);
    void leave();
    // Runs `then` once the socket that finishes the last ride is gone (at once without one),
    // and forgets that socket.
    void afterFinish(std::function<void()> then);

signals:
    void changed();
    // The server refused the room (403 or 404): the ride continues offline.
    void roomGone();
    // The server refused the account's token (401).
    void expired();

private:
    void announce() { emit changed(); }
    void setRiders(QList<OnlineRider> riders);
    void connectStream();
    void receive(QWebSocket *socket, const QByteArray &message);
    void sendMessage(QWebSocket *socket, const QByteArray &bytes, bool position, bool friendsTrue, bool clearsSending);
    void connectionLost(QWebSocket *socket, int status = 0);
    void closeSocket(bool finishing);
    void finishSocket(QWebSocket *socket);

    std::function<double()> m_now;
    const OnlineAccount &m_account;
    OnlineLobby &m_lobby;

    bool m_riding = false;
    std::optional<OnlineState> m_state;
    QList<OnlineRider> m_riders;
    RoomRiders m_riderList;
    QList<RealLocation> m_locations;
    std::optional<QString> m_cheerMessage;
    bool m_reconnecting = false;

    DesignSender m_designSender;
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
};

// The HTTP status of a refused WebSocket upgrade as the socket reports it in its error text;
// 0 when the text names none.
int handshakeStatus(const QString &errorText);

} // namespace pm
