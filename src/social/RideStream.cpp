/*
 * Keeps an online ride connected to the game server and holds what the server last said about the
 * room. rideEndpoint stores the request and opens the first socket; tick then runs every frame to
 * watch for silence, reconnect and send the rider's state. Incoming messages pass through receive
 * to handleEvent, which replaces the room state. Losses go through connectionLost, which either
 * plans a retry or reports a refusal. closeSocket is the one place that clears what belongs to a
 * connection, and leave ends the ride with a finish message.
 */
#include "social/RideStream.h"

#include "online/OnlineSession.h"
#include "online/OnlineTick.h"
#include "reallife/RealTrack.h"
#include "ride/Ride.h"
#include "social/LobbyRules.h"
#include "social/OnlineAccount.h"
#include "social/OnlineLobby.h"
#include "social/SocialClient.h"
#include "social/SocialTexts.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

const QByteArray finishMessage = QByteArrayLiteral("{\"type\":\"finish\"}");

// Closes an open socket with the code; a socket still opening is dropped.
void closeWith(QWebSocket *socket, QWebSocketProtocol::CloseCode code)
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(code);
    else
        socket->abort();
}

std::optional<QString> ownID(const OnlineAccount &account)
{
    return account.identity() ? std::optional<QString>(account.identity()->id) : std::nullopt;
}

} // namespace

// Depends on the wording of Qt's error text: "Unhandled http status code: 404" gives 404. With 0,
// connectionLost treats the failure as an ordinary loss and retries.
int handshakeStatus(const QString &errorText)
{
    static const QRegularExpression pattern(QStringLiteral("Unhandled http status code: (\\d{3})"));
    const QRegularExpressionMatch m = pattern.match(errorText);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

// The account and lobby are kept by reference, so both must outlive the stream.
RideStream::RideStream(std::function<double()> now, const OnlineAccount &account, OnlineLobby &lobby, QObject *parent)
    : QObject(parent), m_now(std::move(now)), m_account(account), m_lobby(lobby), m_riderList(this)
{
    // Turning sharing off drops the shared locations before anyone hears of it.
    connect(&lobby, &OnlineLobby::changed, this, [this] {
        if (!m_lobby.shareLocation())
            m_locations.clear();
        announce();
    });
}

RideStream::~RideStream()
{
    for (QWebSocket *socket : {m_socket.data(), m_closing.data()})
        if (socket) {
            // Disconnected first, because abort() can emit signals that would call back into an
            // object being destroyed.
            socket->disconnect(this);
            socket->abort();
        }
}

// ---------------------------------------------------------------- the rules of the ride

bool RideStream::isPrivateRoom() const
{
    // During a ride the room stored at its start counts, so editing the lobby's room does not
    // change the answer.
    return lobbyrules::isPrivateRoom(m_riding ? m_mapRoom : m_lobby.room().toUpper());
}

bool RideStream::holdsGreen() const
{
    return m_state && m_state->green;
}

// The pace is trusted only while fresh: with the last state at 10.0 it holds at 11.9 and is 0 from
// 12.0 on. It is also 0 while paused, and after a new connection until both a state and an
// unpaused tick have come.
double RideStream::bandPace() const
{
    if (!m_lobby.banded() || m_inactive || !m_state || !(m_now() - m_lastPacket < paceAge))
        return 0;
    return m_state->pace;
}

std::optional<bool> RideStream::friendsFlag() const
{
    return lobbyrules::friendsFlag(m_account.identity(), isPrivateRoom(), m_lobby.allowFriendsToJoin());
}

// Asked when locations arrive, when a tick is built and again just before it is sent, since the
// answer can change in between. The lobby's room must still be the one the ride started in, so
// changing it mid-ride stops the sharing.
bool RideStream::canShareLocation() const
{
    const QString room = m_lobby.room();
    return m_lobby.shareLocation() && !m_inactive && m_riding && m_lobby.canRideOnline() && m_mapTrackID
        && !room.isEmpty() && room.toUpper() == m_mapRoom;
}

// ---------------------------------------------------------------- the ride session's calls

void RideStream::rideEndpoint(const Ride &ride)
{
    // A second call during a ride changes nothing; leave() has to come first.
    if (m_riding)
        return;
    const auto &server = m_account.server();
    const auto &identity = m_account.identity();
    if (!m_lobby.canRideOnline() || !server || !identity) {
        m_lobby.setShareLocation(false);
        return;
    }
    m_mapRoom = m_lobby.room().toUpper();
    // Sharing needs a named room and a route with a track. Without them the lobby's switch is
    // turned off, so that it does not show sharing that cannot happen.
    if (!m_mapRoom.isEmpty() && ride.world.isRoute() && ride.world.track()) {
        m_mapTrackID = ride.world.track()->id();
    } else {
        m_mapTrackID.reset();
        m_lobby.setShareLocation(false);
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("world"), ride.world.rawValue());
    query.addQueryItem(QStringLiteral("room"), m_lobby.room().toUpper());
    // A test ride asks for no band even when the lobby is banded.
    query.addQueryItem(QStringLiteral("band"),
                       m_lobby.banded() && !isTest(ride.mode) ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("demo"), ride.source == RideInput::demo ? QStringLiteral("1") : QStringLiteral("0"));
    OnlineRequest request;
    request.url = server->url(QStringLiteral("/v1/ride"));
    request.url.setQuery(query);
    request.url.setScheme(server->url().scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    request.setBearer(identity->token);
    QNetworkRequest r = request.networkRequest();
    r.setTransferTimeout(onlinelimits::timeoutMs);
    // Kept without the friends flag, which connectStream adds for each connection.
    m_endpoint = r;
    m_riding = true;
    m_retryDelay = firstRetry;
    connectStream();
    announce();
}

// The endpoint and the riding flag are cleared before the socket closes, so whoever hears the
// announcement from closeSocket already sees the ride as ended.
void RideStream::leave()
{
    m_mapRoom.clear();
    m_mapTrackID.reset();
    if (m_riding) {
        m_riding = false;
        m_reconnecting = false;
        m_endpoint.reset();
        m_cheerMessage.reset();
        m_nextCheer = 0;
        closeSocket(true);
    }
    announce();
}

// An empty function only forgets the socket. Forgetting does not cancel the wait, because the
// connection to destroyed is already made.
void RideStream::afterFinish(std::function<void()> then)
{
    if (then) {
        if (QWebSocket *closing = m_closing)
            connect(closing, &QObject::destroyed, this, std::move(then));
        else
            then();
    }
    m_closing = nullptr;
}

void RideStream::setRiders(QList<OnlineRider> riders)
{
    // Updates the plain list and the model together; assigning m_riders alone would leave the
    // model showing old riders.
    m_riders = std::move(riders);
    m_riderList.update(m_riders);
}

// ---------------------------------------------------------------- the socket

void RideStream::connectStream()
{
    if (!m_endpoint)
        return;
    QNetworkRequest request = *m_endpoint;
    // Worked out anew for each connection, so a reconnection carries the lobby's current choice.
    // No answer counts as false.
    request.setUrl(allowingFriends(request.url(), friendsFlag().value_or(false)));
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(onlinelimits::streamMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(onlinelimits::streamMessageBytes);
    m_socket = socket;
    // Gives the new socket a full lossSilence to open and deliver a state. With the old time, tick
    // could drop it on the next frame after a long outage.
    m_lastPacket = m_now();
    // Makes the first tick on this socket due at once.
    m_lastSent = -std::numeric_limits<double>::infinity();
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { receive(socket, message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &message) { receive(socket, message); });
    // One failure can raise both error and disconnected. For a loss that closes the socket, the
    // second finds another m_socket or none and is ignored.
    const auto lost = [this, socket] { connectionLost(socket, handshakeStatus(socket->errorString())); };
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, lost);
    connect(socket, &QWebSocket::disconnected, this, lost);
    socket->open(request);
}

void RideStream::receive(QWebSocket *socket, const QByteArray &message)
{
    if (m_socket != socket)
        return;
    auto event = OnlineEvent::decode(message);
    // A message that does not decode ends the connection like a network loss, and a retry follows.
    if (!std::holds_alternative<OnlineEvent>(event))
        return connectionLost(socket);
    handleEvent(std::get<OnlineEvent>(event));
}

void RideStream::handleEvent(const OnlineEvent &event)
{
    const double t = m_now();
    // A cheer does not count as a sign of life: it leaves m_lastPacket alone, so a stream that
    // brings only cheers is still dropped for silence.
    if (event.kind == OnlineEvent::Kind::cheer) {
        m_cheerMessage = event.cheerName + multiplayertext::cheered;
        m_cheerUntil = t + cheerInterval;
        announce();
        return;
    }
    m_lastPacket = t;
    // Only a received state resets the backoff. Merely opening a socket does not, so a server that
    // accepts and then drops connections still sees growing delays.
    m_retryDelay = firstRetry;
    m_reconnecting = false;
    setRiders(lobbyrules::acceptedRiders(event.state.riders, m_riders, ownID(m_account)));
    // Stays empty unless sharing is allowed here and the server reports the map as available, so
    // old locations vanish with the next state once either ends.
    QList<RealLocation> candidates;
    if (canShareLocation() && event.state.mapAvailable.value_or(false) && event.state.locations)
        candidates = *event.state.locations;
    QList<RealLocation> accepted = lobbyrules::acceptedLocations(candidates, ownID(m_account));
    if (accepted != m_locations)
        m_locations = std::move(accepted);
    m_state = event.state;
    // The filtered m_locations stays the only copy, so readers of state() cannot reach locations
    // that were not accepted.
    m_state->locations.reset();
    announce();
}

void RideStream::tick(const Ride &ride, bool paused)
{
    if (!m_riding)
        return;
    const double t = m_now();
    if (m_cheerMessage && t >= m_cheerUntil) {
        m_cheerMessage.reset();
        announce();
    }
    // Without a socket the frames only wait for the retry time; nothing is built or queued for
    // later.
    if (!m_socket) {
        if (t >= m_retryAt)
            connectStream();
        return;
    }
    // With the last state at 100, shared locations are cleared from 103 on, while the connection
    // is given up only after 107, not at 107 itself.
    const double silence = t - m_lastPacket;
    if (silence > lossSilence)
        return connectionLost(m_socket);
    const bool wasInactive = m_inactive;
    // Updated before the position is considered below, because canShareLocation reads it: the very
    // tick that reports a pause carries no location.
    m_inactive = paused;
    if ((silence >= clearSilence || paused) && !m_locations.isEmpty()) {
        m_locations.clear();
        announce();
    }
    // One tick at a time: while the last is queued, waiting for the connection or unwritten,
    // frames are skipped, so a slow network thins the ticks instead of piling them up.
    if (m_sending)
        return;
    // A change between paused and riding is sent at once; otherwise ticks keep 0.25 seconds apart,
    // also while paused.
    if (paused == wasInactive && t - m_lastSent < tickPeriod)
        return;
    m_lastSent = t;
    m_sending = true;
    OnlineTick tick = OnlineTick::fromRide(ride, paused);
    tick.friends = friendsFlag();
    if (m_state && m_state->designs.value_or(false))
        tick.design = m_designSender.nextDesign(ride);
    const auto &track = ride.world.track();
    if (canShareLocation() && m_state && m_state->mapAvailable.value_or(false) && ride.world.isRoute() && track
        && m_mapTrackID && track->id() == *m_mapTrackID) {
        // Held at the route's end: offset 4900 plus 200 ridden on a 5000 route gives 5000.
        const double d = std::min(ride.routeOffset + ride.distance, track->length());
        const RealTrack::Pose pose = track->pose(d);
        const GeoPoint geo = track->map().geoPoint({pose.position.x, -pose.position.z}, pose.position.y);
        // Coordinates out of range, or NaN, are left out and the tick goes without a position.
        if (std::abs(geo.latitude) <= 90 && std::abs(geo.longitude) <= 180) {
            tick.latitude = geo.latitude;
            tick.longitude = geo.longitude;
        }
    }
    const std::optional<QByteArray> bytes = tick.encode();
    // The flag must be released here, or no later tick would be sent on this socket. m_lastSent
    // stays set, so the next try waits a tick period.
    if (!bytes) {
        m_sending = false;
        return;
    }
    QPointer<QWebSocket> socket = m_socket;
    const bool position = tick.latitude.has_value();
    const bool friendsTrue = tick.friends.value_or(false);
    // Sent from the event loop, not inside the frame. By then the socket may be deleted, hence the
    // QPointer, and permissions may have changed, hence the flags passed along for a new check.
    QMetaObject::invokeMethod(
        this, [this, socket, bytes = *bytes, position, friendsTrue] { sendMessage(socket, bytes, position, friendsTrue, true); },
        Qt::QueuedConnection);
}

void RideStream::sendMessage(QWebSocket *socket, const QByteArray &bytes, bool position, bool friendsTrue,
                             bool clearsSending)
{
    // m_sending is left alone here: closeSocket has already cleared it, and it may now belong to a
    // newer socket.
    if (!socket || m_socket != socket)
        return;
    // Permission may have been withdrawn since the message was built. The whole message is then
    // dropped, and a later tick is built from the current settings.
    if ((position && !canShareLocation()) || (friendsTrue && friendsFlag() != std::optional<bool>(true))) {
        m_sending = false;
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // The message goes out once the connection is open; a failed opening ends the socket.
        QPointer<QWebSocket> guard = socket;
        // Calling this method again repeats every check, because the wait can be long enough for
        // the socket or the permissions to change.
        connect(
            socket, &QWebSocket::connected, this,
            [this, guard, bytes, position, friendsTrue, clearsSending] {
                sendMessage(guard, bytes, position, friendsTrue, clearsSending);
            },
            Qt::SingleShotConnection);
        return;
    }
    if (socket->sendTextMessage(QString::fromUtf8(bytes)) <= 0)
        return connectionLost(socket);
    // Cheers pass false, so sending one does not arm a release of the flag that guards ticks.
    if (clearsSending) {
        connect(
            socket, &QWebSocket::bytesWritten, this,
            [this, socket] {
                if (m_socket == socket)
                    m_sending = false;
            },
            Qt::SingleShotConnection);
    }
}

void RideStream::cheer(const QString &riderID)
{
    for (const OnlineRider &r : m_riders)
        if (r.id == riderID)
            return cheer(r);
}

// Ignored without a socket, for a rider no longer in the room, or too soon: a cheer at 10 blocks
// the next until 13, and its text shows for the same time.
void RideStream::cheer(const OnlineRider &rider)
{
    const double t = m_now();
    if (!m_socket || t < m_nextCheer
        || std::none_of(m_riders.begin(), m_riders.end(), [&](const OnlineRider &r) { return r.id == rider.id; }))
        return;
    const QByteArray bytes = QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("cheer")},
                                                       {QStringLiteral("id"), rider.id}})
                                 .toJson(QJsonDocument::Compact);
    QPointer<QWebSocket> socket = m_socket;
    QMetaObject::invokeMethod(
        this, [this, socket, bytes] { sendMessage(socket, bytes, false, false, false); }, Qt::QueuedConnection);
    m_nextCheer = t + cheerInterval;
    m_cheerMessage = multiplayertext::cheering + rider.name;
    m_cheerUntil = m_nextCheer;
    announce();
}

// Only the current socket may report a loss; late reports from a replaced one do nothing.
void RideStream::connectionLost(QWebSocket *socket, int status)
{
    if (!m_socket || m_socket != socket)
        return;
    // A refusal plans no retry, but the ride and its endpoint stay set. The listener of roomGone
    // has to call leave(), or tick may connect again.
    if (status == 403 || status == 404) {
        closeSocket(false);
        emit roomGone();
        return;
    }
    if (status == 401) {
        emit expired();
        return;
    }
    closeSocket(false);
    m_retryAt = m_now() + m_retryDelay;
    // Doubled after use, so repeated losses wait 1, 2, 4, 8, 16 and then 20 seconds each.
    m_retryDelay = std::min(m_retryDelay * 2, retryCeiling);
    m_reconnecting = true;
    announce();
}

// The member is emptied first, so that listeners and late callbacks find no current socket while
// the rest is cleared.
void RideStream::closeSocket(bool finishing)
{
    QPointer<QWebSocket> socket = m_socket;
    m_socket = nullptr;
    m_state.reset();
    m_locations.clear();
    setRiders({});
    m_designSender.sent.reset();
    // Blocks location sharing until a tick reports riding, and makes the first unpaused tick of
    // the next connection count as a change, which is sent at once.
    m_inactive = true;
    m_sending = false;
    announce();
    if (!socket)
        return;
    // Removes only the connections to this stream. The ones made below have the socket as
    // receiver, so it can finish and delete itself alone.
    socket->disconnect(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    // A fallback after 4 seconds for a socket that never reports disconnected; it does nothing if
    // the socket is already gone.
    QTimer::singleShot(2 * finishGraceMs, socket, &QObject::deleteLater);
    if (!finishing) {
        closeWith(socket, QWebSocketProtocol::CloseCodeGoingAway);
        return;
    }
    // Remembered so that afterFinish can wait for it and the destructor can abort it.
    m_closing = socket;
    finishSocket(socket);
}

// Closes normally only after the finish message has been written, since closing straight away
// could lose it. The watchdog limits that wait to 2 seconds, and as a child of the socket it dies
// with it.
void RideStream::finishSocket(QWebSocket *socket)
{
    auto *watchdog = new QTimer(socket);
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, socket, [socket] { closeWith(socket, QWebSocketProtocol::CloseCodeGoingAway); });
    watchdog->start(finishGraceMs);
    const auto finish = [socket, watchdog] {
        watchdog->stop();
        closeWith(socket, QWebSocketProtocol::CloseCodeNormal);
    };
    // A socket not yet open, or a failed send, has nothing to wait for and is closed or dropped
    // immediately.
    if (socket->state() != QAbstractSocket::ConnectedState || socket->sendTextMessage(QString::fromUtf8(finishMessage)) <= 0)
        return finish();
    connect(socket, &QWebSocket::bytesWritten, socket, finish, Qt::SingleShotConnection);
}

} // namespace pm
