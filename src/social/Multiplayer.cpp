#include "social/Multiplayer.h"

#include "online/OnlineTexts.h"
#include "online/OnlineTick.h"
#include "online/RiderPack.h"
#include "reallife/RealTrack.h"
#include "ride/Ride.h"
#include "ride/TextRules.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QUrlQuery>
#include <QVariantMap>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

const QByteArray finishMessage = QByteArrayLiteral("{\"type\":\"finish\"}");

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
    const qsizetype n = text.toUtf8().size();
    return n >= low && n <= high;
}

bool isRoomName(const QString &name)
{
    return !name.isEmpty() && textrules::characterCount(name) <= 30;
}

// Closes an open socket with the code; a socket still opening is dropped.
void closeWith(QWebSocket *socket, QWebSocketProtocol::CloseCode code)
{
    if (socket->state() == QAbstractSocket::ConnectedState)
        socket->close(code);
    else
        socket->abort();
}

} // namespace

int handshakeStatus(const QString &errorText)
{
    static const QRegularExpression pattern(QStringLiteral("Unhandled http status code: (\\d{3})"));
    const QRegularExpressionMatch m = pattern.match(errorText);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

Multiplayer::Multiplayer(std::function<double()> now, std::unique_ptr<OnlineSession> session, QObject *parent)
    : QObject(parent), m_now(std::move(now)), m_session(session ? std::move(session) : makeOnlineSession())
{
}

Multiplayer::~Multiplayer()
{
    for (QWebSocket *socket : {m_socket.data(), m_closing.data()})
        if (socket) {
            socket->disconnect(this);
            socket->abort();
        }
    delete m_login;
}

// ---------------------------------------------------------------- lobby settings

void Multiplayer::setAddress(const QString &address)
{
    m_address = address;
    announce();
}

void Multiplayer::setRoom(const QString &room)
{
    const bool otherRoom = room.toUpper() != m_room.toUpper();
    m_room = room;
    if (otherRoom) {
        setShareLocation(false);
        setAllowFriendsToJoin(false);
    }
    announce();
}

void Multiplayer::setBanded(bool on)
{
    m_banded = on;
    announce();
}

void Multiplayer::setParticipate(bool on)
{
    m_participate = on;
    if (!on) {
        setShareLocation(false);
        setAllowFriendsToJoin(false);
    }
    announce();
}

void Multiplayer::setShareLocation(bool on)
{
    m_shareLocation = on;
    if (!on && !m_locations.isEmpty())
        m_locations.clear();
    announce();
}

void Multiplayer::setAllowFriendsToJoin(bool on)
{
    m_allowFriends = on;
    announce();
}

void Multiplayer::setError(std::optional<QString> text)
{
    m_error = std::move(text);
    announce();
}

void Multiplayer::setSocialError(std::optional<QString> text)
{
    m_socialError = std::move(text);
    announce();
}

void Multiplayer::setLocations(QList<RealLocation> locations)
{
    m_locations = std::move(locations);
    announce();
}

QVariantList Multiplayer::riderList() const
{
    QVariantList out;
    for (const OnlineRider &r : m_riders)
        out.append(QVariantMap{{QStringLiteral("id"), r.id},
                               {QStringLiteral("name"), r.name},
                               {QStringLiteral("distance"), r.distance},
                               {QStringLiteral("speed"), r.speed},
                               {QStringLiteral("watts"), qint64(r.watts)}});
    return out;
}

QStringList Multiplayer::accessLabels() const
{
    QStringList out;
    for (OnlineAccess a : onlineaccess::allCases())
        out.append(onlineaccess::label(a));
    return out;
}

// ---------------------------------------------------------------- lobby rules

bool Multiplayer::isRoomValid() const
{
    const QByteArray bytes = m_room.toUtf8();
    return bytes.size() <= 16 && std::all_of(bytes.begin(), bytes.end(), [](char c) {
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
           });
}

bool Multiplayer::isPrivateRoom() const
{
    const QByteArray code = (m_riding ? m_mapRoom : m_room.toUpper()).toUtf8();
    return code.size() == 16 && code.startsWith("RVE") && std::all_of(code.begin() + 3, code.end(), isBase32Letter);
}

QString Multiplayer::roomLabel() const
{
    return m_room.isEmpty() ? multiplayertext::publicRoom : m_room.toUpper();
}

bool Multiplayer::canRideOnline() const
{
    return m_participate && m_identity && isRoomValid();
}

QString Multiplayer::statusLine() const
{
    if (m_connecting)
        return multiplayertext::joining;
    if (m_reconnecting)
        return multiplayertext::reconnecting;
    if (m_participate && !isRoomValid())
        return multiplayertext::checkRoom;
    if (!canRideOnline())
        return multiplayertext::offline;
    if (m_room.isEmpty())
        return multiplayertext::onlinePublic;
    return multiplayertext::roomPrefix + roomLabel();
}

bool Multiplayer::holdsGreen() const
{
    return m_state && m_state->green;
}

double Multiplayer::bandPace() const
{
    if (!m_banded || m_inactive || !m_state || !(m_now() - m_lastPacket < paceAge))
        return 0;
    return m_state->pace;
}

std::optional<bool> Multiplayer::friendsFlag() const
{
    if (!m_identity || m_identity->guest || isPrivateRoom())
        return std::nullopt;
    return m_allowFriends;
}

bool Multiplayer::canShareLocation() const
{
    return m_shareLocation && !m_inactive && m_riding && canRideOnline() && m_mapTrackID && !m_room.isEmpty()
        && m_room.toUpper() == m_mapRoom;
}

// ---------------------------------------------------------------- account and rankings

void Multiplayer::join(const QString &kind, const QString &username, const QString &password,
                       const QString &displayName)
{
    if (const auto access = onlineaccess::fromLabel(kind))
        join(*access, username, password, displayName);
}

void Multiplayer::join(OnlineAccess kind, const QString &username, const QString &password, const QString &displayName)
{
    if (m_identity || m_connecting)
        return;
    const std::optional<OnlineServer> server = OnlineServer::fromAddress(m_address);
    if (!server) {
        setError(onlinetext::refusedAddress);
        return;
    }
    const QUuid generation = m_generation;
    m_error.reset();
    m_connecting = true;
    announce();
    auto request = makeAccountRequest(server->url(), kind, username, password, displayName);
    if (const auto *e = std::get_if<OnlineError>(&request)) {
        m_error = e->description();
        m_connecting = false;
        announce();
        return;
    }
    delete m_login;
    m_login = new QObject(this);
    performAccount<OnlineIdentity>(
        *m_session, std::get<OnlineRequest>(request), m_login, [this, generation, server](OnlineResult<OnlineIdentity> r) {
            if (generation != m_generation)
                return;
            if (const auto *identity = std::get_if<OnlineIdentity>(&r)) {
                if (identity->isValid())
                    adopt(*server, *identity);
                else
                    m_error = onlinetext::badResponse;
            } else {
                m_error = failureText(r);
            }
            m_connecting = false;
            if (m_login)
                m_login->deleteLater();
            m_login = nullptr;
            announce();
        });
}

void Multiplayer::adopt(const OnlineServer &server, const OnlineIdentity &identity)
{
    m_server = server;
    m_identity = identity;
    setParticipate(true);
}

void Multiplayer::refreshRankings(const RideWorld &world)
{
    if (!m_server || !m_identity || m_refreshing)
        return;
    const QUuid generation = m_generation;
    m_refreshing = true;
    m_error.reset();
    announce();
    const OnlineRequest leaders = leadersRequest(*m_server, m_identity->token, world);
    const OnlineRequest stats = statsRequest(*m_server, m_identity->token);
    const bool guest = m_identity->guest;
    const auto fail = [this, generation](const QString &text, bool expired) {
        if (generation != m_generation)
            return;
        if (expired)
            signOut();
        m_error = text;
        if (generation == m_generation)
            m_refreshing = false;
        announce();
    };
    performAccount<OnlineLeaders>(*m_session, leaders, this, [=, this](OnlineResult<OnlineLeaders> r) {
        if (generation != m_generation)
            return;
        if (!std::holds_alternative<OnlineLeaders>(r)) {
            const auto *e = std::get_if<OnlineError>(&r);
            return fail(failureText(r), e && e->kind() == OnlineError::Kind::expired);
        }
        m_leaders = std::get<OnlineLeaders>(r);
        if (guest) {
            m_refreshing = false;
            announce();
            return;
        }
        announce();
        performAccount<OnlineStats>(*m_session, stats, this, [=, this](OnlineResult<OnlineStats> s) {
            if (generation != m_generation)
                return;
            if (!std::holds_alternative<OnlineStats>(s)) {
                const auto *e = std::get_if<OnlineError>(&s);
                return fail(failureText(s), e && e->kind() == OnlineError::Kind::expired);
            }
            m_stats = std::get<OnlineStats>(s);
            m_refreshing = false;
            announce();
        });
    });
}

void Multiplayer::signOut()
{
    m_generation = QUuid::createUuid();
    delete m_login;
    m_login = nullptr;
    restoreLobby();
    if (m_server && m_identity) {
        OnlineRequest logout;
        logout.url = m_server->url(QStringLiteral("/v1/logout"));
        logout.method = "POST";
        logout.body = QByteArrayLiteral("{}");
        logout.setBearer(m_identity->token);
        logout.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
        sendLogout(logout);
    }
    m_closing = nullptr;
    m_server.reset();
    m_identity.reset();
    m_address = builtInAddress;
    setParticipate(false);
    setRoom(QString());
    m_banded = false;
    m_stats.reset();
    m_leaders.reset();
    m_social.reset();
    m_socialBusy = false;
    m_connecting = false;
    m_refreshing = false;
    m_socialError.reset();
    m_error.reset();
    announce();
}

void Multiplayer::sendLogout(const OnlineRequest &request)
{
    const auto send = [this, request] {
        m_session->fetch(request, onlinelimits::accountReplyBytes, this, [](FetchResult) {});
    };
    if (QWebSocket *closing = m_closing)
        connect(closing, &QObject::destroyed, this, send);
    else
        send();
}

// ---------------------------------------------------------------- joined rides and the lobby

bool Multiplayer::beginJoinedRide(const RideJoin &join)
{
    if (m_riding || !m_identity || m_identity->guest || !join.generation || *join.generation != m_generation)
        return false;
    if (!m_previousLobby)
        m_previousLobby = Lobby{m_room, m_banded, m_participate};
    setAllowFriendsToJoin(false);
    setShareLocation(false);
    setRoom(join.room);
    setBanded(join.band);
    setParticipate(true);
    return true;
}

void Multiplayer::restoreLobby()
{
    setAllowFriendsToJoin(false);
    if (m_previousLobby) {
        const Lobby lobby = *m_previousLobby;
        m_previousLobby.reset();
        setRoom(lobby.room);
        setBanded(lobby.banded);
        setParticipate(lobby.participate);
    }
    setShareLocation(false);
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

// ---------------------------------------------------------------- the ride stream

void Multiplayer::rideEndpoint(const Ride &ride)
{
    if (m_riding)
        return;
    if (!canRideOnline() || !m_server || !m_identity) {
        setShareLocation(false);
        return;
    }
    m_mapRoom = m_room.toUpper();
    if (!m_mapRoom.isEmpty() && ride.world.isRoute() && ride.world.track()) {
        m_mapTrackID = ride.world.track()->id();
    } else {
        m_mapTrackID.reset();
        setShareLocation(false);
    }
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("world"), ride.world.rawValue());
    query.addQueryItem(QStringLiteral("room"), m_room.toUpper());
    query.addQueryItem(QStringLiteral("band"), m_banded && !isTest(ride.mode) ? QStringLiteral("1") : QStringLiteral("0"));
    query.addQueryItem(QStringLiteral("demo"), ride.source == RideInput::demo ? QStringLiteral("1") : QStringLiteral("0"));
    OnlineRequest request;
    request.url = m_server->url(QStringLiteral("/v1/ride"));
    request.url.setQuery(query);
    request.url.setScheme(m_server->url().scheme() == QLatin1String("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    request.setBearer(m_identity->token);
    QNetworkRequest r = request.networkRequest();
    r.setTransferTimeout(onlinelimits::timeoutMs);
    m_endpoint = r;
    m_riding = true;
    m_retryDelay = firstRetry;
    connectStream();
    announce();
}

void Multiplayer::connectStream()
{
    if (!m_endpoint)
        return;
    QNetworkRequest request = *m_endpoint;
    request.setUrl(allowingFriends(request.url(), friendsFlag().value_or(false)));
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(onlinelimits::streamMessageBytes);
    socket->setMaxAllowedIncomingFrameSize(onlinelimits::streamMessageBytes);
    m_socket = socket;
    m_lastPacket = m_now();
    m_lastSent = -std::numeric_limits<double>::infinity();
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString &message) { receive(socket, message.toUtf8()); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray &message) { receive(socket, message); });
    const auto lost = [this, socket] { connectionLost(socket, handshakeStatus(socket->errorString())); };
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, lost);
    connect(socket, &QWebSocket::disconnected, this, lost);
    socket->open(request);
}

void Multiplayer::receive(QWebSocket *socket, const QByteArray &message)
{
    if (m_socket != socket)
        return;
    auto event = OnlineEvent::decode(message);
    if (!std::holds_alternative<OnlineEvent>(event))
        return connectionLost(socket);
    handleEvent(std::get<OnlineEvent>(event));
}

void Multiplayer::handleEvent(const OnlineEvent &event)
{
    const double t = m_now();
    if (event.kind == OnlineEvent::Kind::cheer) {
        m_cheerMessage = event.cheerName + multiplayertext::cheered;
        m_cheerUntil = t + cheerInterval;
        announce();
        return;
    }
    m_lastPacket = t;
    m_retryDelay = firstRetry;
    m_reconnecting = false;
    m_riders = acceptedRiders(event.state.riders.mid(0, maxRiders), m_riders);
    QList<RealLocation> candidates;
    if (canShareLocation() && event.state.mapAvailable.value_or(false) && event.state.locations)
        candidates = event.state.locations->mid(0, maxLocations);
    QList<RealLocation> accepted = acceptedLocations(candidates);
    if (accepted != m_locations)
        m_locations = std::move(accepted);
    m_state = event.state;
    m_state->locations.reset();
    announce();
}

void Multiplayer::tick(const Ride &ride, bool paused)
{
    if (!m_riding)
        return;
    const double t = m_now();
    if (m_cheerMessage && t >= m_cheerUntil) {
        m_cheerMessage.reset();
        announce();
    }
    if (!m_socket) {
        if (t >= m_retryAt)
            connectStream();
        return;
    }
    const double silence = t - m_lastPacket;
    if (silence > lossSilence)
        return connectionLost(m_socket);
    const bool wasInactive = m_inactive;
    m_inactive = paused;
    if ((silence >= clearSilence || paused) && !m_locations.isEmpty())
        setLocations({});
    if (m_sending)
        return;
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
        const double d = std::min(ride.routeOffset + ride.distance, track->length());
        const RealTrack::Pose pose = track->pose(d);
        const GeoPoint geo = track->map().geoPoint({pose.position.x, -pose.position.z}, pose.position.y);
        if (std::abs(geo.latitude) <= 90 && std::abs(geo.longitude) <= 180) {
            tick.latitude = geo.latitude;
            tick.longitude = geo.longitude;
        }
    }
    const std::optional<QByteArray> bytes = tick.encode();
    if (!bytes) {
        m_sending = false;
        return;
    }
    QPointer<QWebSocket> socket = m_socket;
    const bool position = tick.latitude.has_value();
    const bool friendsTrue = tick.friends.value_or(false);
    QMetaObject::invokeMethod(
        this, [this, socket, bytes = *bytes, position, friendsTrue] { sendMessage(socket, bytes, position, friendsTrue, true); },
        Qt::QueuedConnection);
}

void Multiplayer::sendMessage(QWebSocket *socket, const QByteArray &bytes, bool position, bool friendsTrue,
                              bool clearsSending)
{
    if (!socket || m_socket != socket)
        return;
    if ((position && !canShareLocation()) || (friendsTrue && friendsFlag() != std::optional<bool>(true))) {
        m_sending = false;
        return;
    }
    if (socket->state() != QAbstractSocket::ConnectedState) {
        // The message goes out once the connection is open; a failed opening ends the socket.
        QPointer<QWebSocket> guard = socket;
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

void Multiplayer::cheer(const QString &riderID)
{
    for (const OnlineRider &r : m_riders)
        if (r.id == riderID)
            return cheer(r);
}

void Multiplayer::cheer(const OnlineRider &rider)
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

void Multiplayer::connectionLost(QWebSocket *socket, int status)
{
    if (!m_socket || m_socket != socket)
        return;
    if (status == 403 || status == 404) {
        closeSocket(false);
        restoreLobby();
        setParticipate(false);
        m_socialError = multiplayertext::roomGone;
        m_error = multiplayertext::roomGone;
        announce();
        return;
    }
    if (status == 401) {
        signOut();
        setError(onlinetext::expired);
        return;
    }
    closeSocket(false);
    m_retryAt = m_now() + m_retryDelay;
    m_retryDelay = std::min(m_retryDelay * 2, retryCeiling);
    m_reconnecting = true;
    announce();
}

void Multiplayer::closeSocket(bool finishing)
{
    QPointer<QWebSocket> socket = m_socket;
    m_socket = nullptr;
    m_state.reset();
    m_locations.clear();
    m_riders.clear();
    m_designSender.sent.reset();
    m_inactive = true;
    m_sending = false;
    announce();
    if (!socket)
        return;
    socket->disconnect(this);
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(2 * finishGraceMs, socket, &QObject::deleteLater);
    if (!finishing) {
        closeWith(socket, QWebSocketProtocol::CloseCodeGoingAway);
        return;
    }
    m_closing = socket;
    finishSocket(socket);
}

void Multiplayer::finishSocket(QWebSocket *socket)
{
    auto *watchdog = new QTimer(socket);
    watchdog->setSingleShot(true);
    connect(watchdog, &QTimer::timeout, socket, [socket] { closeWith(socket, QWebSocketProtocol::CloseCodeGoingAway); });
    watchdog->start(finishGraceMs);
    const auto finish = [socket, watchdog] {
        watchdog->stop();
        closeWith(socket, QWebSocketProtocol::CloseCodeNormal);
    };
    if (socket->state() != QAbstractSocket::ConnectedState || socket->sendTextMessage(QString::fromUtf8(finishMessage)) <= 0)
        return finish();
    connect(socket, &QWebSocket::bytesWritten, socket, finish, Qt::SingleShotConnection);
}

// ---------------------------------------------------------------- room state filters

QList<OnlineRider> Multiplayer::acceptedRiders(const QList<OnlineRider> &riders, const QList<OnlineRider> &previous) const
{
    QList<OnlineRider> out;
    QSet<QString> seen;
    for (const OnlineRider &r : riders.mid(0, maxRiders)) {
        if (!RiderPack::isDrawable(r) || (m_identity && r.id == m_identity->id) || seen.contains(r.id))
            continue;
        seen.insert(r.id);
        OnlineRider accepted = r;
        accepted.sharedKit.reset();
        if (r.design) {
            accepted.sharedKit = DesignSender::decodeDesign(*r.design, r.bike);
        } else {
            const auto before = std::find_if(previous.begin(), previous.end(),
                                             [&](const OnlineRider &p) { return p.id == r.id; });
            if (before != previous.end() && before->sharedKit
                && before->sharedKit->clubBikeOrDefault().key() == r.bike)
                accepted.sharedKit = before->sharedKit;
        }
        out.append(std::move(accepted));
    }
    return out;
}

QList<RealLocation> Multiplayer::acceptedLocations(const QList<RealLocation> &locations) const
{
    QList<RealLocation> out;
    QSet<QString> seen;
    for (const RealLocation &l : locations.mid(0, maxLocations)) {
        const QByteArray track = l.trackID.toUtf8();
        const bool valid = hasBytesBetween(l.id, 1, 128) && isRoomName(l.name) && std::abs(l.latitude) <= 90
            && std::abs(l.longitude) <= 180 && track.size() >= 1 && track.size() <= 32
            && std::all_of(track.begin(), track.end(), isLowerHex);
        if (!valid || (m_identity && l.id == m_identity->id) || seen.contains(l.id))
            continue;
        seen.insert(l.id);
        out.append(l);
    }
    return out;
}

// ---------------------------------------------------------------- social operations

template <class T>
void Multiplayer::performSocial(Operation<T> operation, std::function<void(std::optional<T>)> answer)
{
    const auto reply = [answer](std::optional<T> value) {
        if (answer)
            answer(std::move(value));
    };
    if (m_socialBusy)
        return reply(std::nullopt);
    if (!m_server || !m_identity || m_identity->guest) {
        setSocialError(multiplayertext::signInForFriends);
        return reply(std::nullopt);
    }
    const QUuid generation = m_generation;
    m_socialBusy = true;
    m_socialError.reset();
    announce();
    const SocialClient client(*m_server, m_session.get(), m_identity->token);
    operation(client, [this, generation, reply](OnlineResult<T> result) {
        if (generation != m_generation)
            return reply(std::nullopt);
        if (auto *value = std::get_if<T>(&result)) {
            m_socialBusy = false;
            announce();
            return reply(std::move(*value));
        }
        if (const auto *e = std::get_if<OnlineError>(&result); e && e->kind() == OnlineError::Kind::expired) {
            signOut();
            setError(e->description());
            return reply(std::nullopt);
        }
        m_socialError = failureText(result);
        m_socialBusy = false;
        announce();
        reply(std::nullopt);
    });
}

void Multiplayer::refreshSocial(std::function<void(std::optional<OnlineSocial>)> answer)
{
    performSocial<OnlineSocial>(
        [this](const SocialClient &client, auto done) { client.refresh(this, std::move(done)); },
        [this, answer](std::optional<OnlineSocial> social) {
            if (social) {
                m_social = *social;
                announce();
            }
            if (answer)
                answer(std::move(social));
        });
}

void Multiplayer::changing(Operation<bool> operation, Answer answer)
{
    performSocial<bool>(std::move(operation), [this, answer](std::optional<bool> done) {
        if (!done) {
            if (answer)
                answer(false);
            return;
        }
        refreshSocial([answer](std::optional<OnlineSocial>) {
            if (answer)
                answer(true);
        });
    });
}

void Multiplayer::requestFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("request"), username, this, done); },
             std::move(answer));
}

void Multiplayer::acceptFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("accept"), username, this, done); },
             std::move(answer));
}

void Multiplayer::declineFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("decline"), username, this, done); },
             std::move(answer));
}

void Multiplayer::removeFriend(const QString &username, Answer answer)
{
    changing([this, username](const SocialClient &c, auto done) { c.updateFriend(QStringLiteral("remove"), username, this, done); },
             std::move(answer));
}

void Multiplayer::respondToRide(const ScheduledRide &ride, bool going, Answer answer)
{
    changing([this, id = ride.id, going](const SocialClient &c, auto done) { c.respondToRide(id, going, this, done); },
             std::move(answer));
}

void Multiplayer::cancelScheduledRide(const ScheduledRide &ride, Answer answer)
{
    changing([this, id = ride.id](const SocialClient &c, auto done) { c.cancelRide(id, this, done); }, std::move(answer));
}

void Multiplayer::scheduleRide(const QString &title, const RideWorld &world, const QString &routeName, double startsAt,
                               bool band, const QStringList &invitees, Answer answer)
{
    changing(
        [=, this](const SocialClient &c, auto done) {
            c.scheduleRide(title, world, routeName, startsAt, band, invitees, this, done);
        },
        std::move(answer));
}

void Multiplayer::joinWith(const std::optional<QString> &username, const std::optional<ScheduledRide> &ride,
                           const std::optional<RouteList> &routes, JoinAnswer answer)
{
    if (m_riding) {
        setSocialError(multiplayertext::finishFirst);
        return answer(std::nullopt);
    }
    performSocial<RideJoin>(
        [=, this](const SocialClient &c, auto done) { c.join(username, ride, routes, this, done); },
        [this, answer](std::optional<RideJoin> join) {
            if (m_riding || !join)
                return answer(std::nullopt);
            join->generation = m_generation;
            answer(join);
        });
}

void Multiplayer::joinFriend(const QString &username, const std::optional<RouteList> &routes, JoinAnswer answer)
{
    joinWith(username, std::nullopt, routes, std::move(answer));
}

void Multiplayer::joinScheduledRide(const ScheduledRide &ride, const std::optional<RouteList> &routes, JoinAnswer answer)
{
    joinWith(std::nullopt, ride, routes, std::move(answer));
}

std::optional<ScheduledRide> Multiplayer::scheduledRide(const QString &id) const
{
    if (m_social)
        for (const ScheduledRide &ride : m_social->rides)
            if (ride.id == id)
                return ride;
    return std::nullopt;
}

void Multiplayer::refreshFriends()
{
    refreshSocial();
}

void Multiplayer::friendAction(const QString &action, const QString &username)
{
    if (action == QLatin1String("request"))
        requestFriend(username);
    else if (action == QLatin1String("accept"))
        acceptFriend(username);
    else if (action == QLatin1String("decline"))
        declineFriend(username);
    else if (action == QLatin1String("remove"))
        removeFriend(username);
}

void Multiplayer::respondToRide(const QString &rideID, bool going)
{
    if (const auto ride = scheduledRide(rideID))
        respondToRide(*ride, going);
}

void Multiplayer::cancelScheduledRide(const QString &rideID)
{
    if (const auto ride = scheduledRide(rideID))
        cancelScheduledRide(*ride);
}

void Multiplayer::joinFriend(const QString &username)
{
    joinFriend(username, std::nullopt, [this](std::optional<RideJoin> join) {
        if (join)
            emit joinReady(*join);
    });
}

void Multiplayer::joinScheduledRide(const QString &rideID)
{
    const auto ride = scheduledRide(rideID);
    if (!ride)
        return;
    joinScheduledRide(*ride, std::nullopt, [this](std::optional<RideJoin> join) {
        if (join)
            emit joinReady(*join);
    });
}

void Multiplayer::offerJoin(const RideJoin &join)
{
    if (join.generation == m_generation && !m_riding)
        emit joinReady(join);
}

} // namespace pm
