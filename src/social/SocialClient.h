#pragma once

#include "online/OnlineError.h"
#include "online/OnlineServer.h"
#include "online/OnlineSession.h"
#include "social/OnlineSocial.h"
#include "social/RideJoin.h"

#include <QByteArray>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace pm {

class OnlineSession;

// The client of the social API, made for one operation from the server, the session of the
// game server and the account's token. Each operation checks its input first (a failed check
// calls `done` at once with OnlineError.message and sends nothing), then posts its body and
// checks the reply. `done` runs once on the caller's thread, unless `context` is destroyed first.
class SocialClient
{
public:
    using Done = std::function<void(OnlineResult<bool>)>;
    using Body = std::variant<QByteArray, OnlineError, TransportError>;

    SocialClient(const OnlineServer &server, OnlineSession *session, const QString &token)
        : m_server(server), m_session(session), m_token(token)
    {
    }

    // GET "/v1/social"; a reply that fails OnlineSocial::isValid is badResponse.
    void refresh(QObject *context, std::function<void(OnlineResult<OnlineSocial>)> done) const;
    // POST "/v1/friends" with "action" and the trimmed, lower-cased username.
    void updateFriend(const QString &action, const QString &username, QObject *context, Done done) const;
    // POST "/v1/schedule" with the invitation.
    void scheduleRide(const QString &title, const RideWorld &world, const QString &routeName, double startsAt,
                      bool band, const QStringList &invitees, QObject *context, Done done) const;
    // POST "/v1/schedule" with "action" "rsvp", the id and "going" or "declined".
    void respondToRide(const QString &id, bool going, QObject *context, Done done) const;
    // POST "/v1/schedule" with "action" "cancel" and the id.
    void cancelRide(const QString &id, QObject *context, Done done) const;
    // POST "/v1/join" for a friend's live ride (username) or a scheduled ride (ride; its course
    // is resolved before anything is sent), turned into a RideJoin without generation.
    void join(const std::optional<QString> &username, const std::optional<ScheduledRide> &ride,
              const RouteList &tracks, QObject *context,
              std::function<void(OnlineResult<RideJoin>)> done) const;

    // The invitation body of a new ride, or the first failed check.
    static std::variant<QJsonObject, OnlineError> invitation(const QString &title, const RideWorld &world,
                                                             const QString &routeName, double startsAt, bool band,
                                                             const QStringList &invitees);
    // The judgement of a social reply: 2xx → the body; 429, 404 on "/v1/social", 401, 5xx → their
    // errors; any other status → the server's own `error` text when it can be shown, else badResponse.
    static std::variant<QByteArray, OnlineError> judge(const HttpReply &reply, const QString &path);

    // SocialClient.send: GET without a body, POST with it, with the bearer token; the reply is
    // read up to 1,048,576 bytes and judged.
    void send(const QString &path, const std::optional<QByteArray> &body, QObject *context,
              std::function<void(Body)> done) const;

private:
    void postFields(const QJsonObject &fields, const QString &path, QObject *context, Done done) const;

    OnlineServer m_server;
    OnlineSession *m_session;
    QString m_token;
};

// The ride-stream URL with the query item friends=1 appended when `allow` is true.
QUrl allowingFriends(const QUrl &url, bool allow);

} // namespace pm
