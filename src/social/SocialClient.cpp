/*
 * Sends the friends and group-ride requests and turns each reply into a typed result or an error.
 * Requests go out through send, which builds them from server, path and token, passes them to the
 * session and has judge sort the reply by status. postFields sits on top for the operations that
 * need no more than an acknowledgement, while refresh and join decode their own replies. Failures
 * take the same path at each level: passFailure hands a failed result to done and the handler
 * returns, so the code after it can count on a body.
 */
#include "social/SocialClient.h"

#include "online/OnlineSession.h"
#include "online/OnlineTexts.h"
#include "ride/Numeric.h"
#include "social/SocialReplies.h"
#include "social/SocialRules.h"
#include "social/SocialTexts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrlQuery>

#include <set>

namespace pm {

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// The order of the checks decides which text the user sees. A 404 on /v1/friends falls through to
// the body, so {"error":"No such rider"} is shown as it is, while the same body with status 500
// gives the fixed status5xx text.
std::variant<QByteArray, OnlineError> SocialClient::judge(const HttpReply &reply, const QString &path)
{
    const int s = reply.status;
    if (s >= 200 && s <= 299)
        return reply.body;
    if (s == 429)
        return OnlineError::message(onlinetext::status429);
    // Must stay ahead of the decoding of the error body, or a text sent by the server would
    // replace the message that the whole social API is missing.
    if (s == 404 && path == QLatin1String("/v1/social"))
        return OnlineError::message(socialtext::unavailable);
    if (s == 401)
        return OnlineError::expired();
    if (s >= 500 && s <= 599)
        return OnlineError::message(onlinetext::status5xx);
    // The text goes to the user as it arrives, so it has to pass isShowable first. A body that
    // does not decode, or an unsuitable text, ends as badResponse.
    if (const auto failure = SocialFailure::decode(reply.body); failure && failure->isShowable())
        return OnlineError::message(failure->error);
    return OnlineError::badResponse();
}

// The reply handler captures the path and done but not this, so the client may be destroyed while
// the request is still running. Keep it that way when adding to the handler.
void SocialClient::send(const QString &path, const std::optional<QByteArray> &body, QObject *context,
                        std::function<void(Body)> done) const
{
    OnlineRequest r;
    r.url = m_server.url(path);
    r.setBearer(m_token);
    // Presence decides, not content: an optional that holds an empty array is still posted.
    // Without a body the method stays at the default of OnlineRequest.
    if (body) {
        r.method = "POST";
        r.body = *body;
        r.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    }
    m_session->fetch(r, onlinelimits::socialReplyBytes, context, [path, done = std::move(done)](FetchResult result) {
        if (passFailure(result, done))
            return;
        // std::get throws on the wrong alternative, so this has to come after passFailure has
        // taken the failed results.
        auto judged = judge(std::get<HttpReply>(result), path);
        if (auto *e = std::get_if<OnlineError>(&judged))
            return done(*e);
        done(std::get<QByteArray>(judged));
    });
}

void SocialClient::refresh(QObject *context, std::function<void(OnlineResult<OnlineSocial>)> done) const
{
    send(QStringLiteral("/v1/social"), std::nullopt, context, [done = std::move(done)](Body body) {
        if (passFailure(body, done))
            return;
        const auto social = OnlineSocial::decode(std::get<QByteArray>(body));
        // Decoding and validity are separate steps, and social data that fails either is refused
        // whole, so done never sees part of it.
        if (!social || !social->isValid())
            return done(OnlineError::badResponse());
        done(*social);
    });
}

void SocialClient::postFields(const QJsonObject &fields, const QString &path, QObject *context, Done done) const
{
    send(path, compact(fields), context, [done = std::move(done)](Body body) {
        if (passFailure(body, done))
            return;
        // A 2xx status alone does not count as success. A reply of {"ok":false} becomes
        // badResponse, so done receives true or an error, never false.
        const auto ack = SocialAcknowledgement::decode(std::get<QByteArray>(body));
        if (!ack || !ack->ok)
            return done(OnlineError::badResponse());
        done(true);
    });
}

void SocialClient::updateFriend(const QString &action, const QString &username, QObject *context, Done done) const
{
    // Normalized before the check because isValidUsername refuses capitals and spaces: " Ann_7 "
    // is sent as "ann_7". The normalized form is also the one that goes into the body.
    const QString u = socialrules::normalizedUsername(username);
    if (!socialrules::isValidUsername(u))
        return done(OnlineError::message(socialtext::badUsername));
    postFields({{QStringLiteral("action"), action}, {QStringLiteral("username"), u}}, QStringLiteral("/v1/friends"),
               context, std::move(done));
}

// Checks run in the order title, route name, start, invitees, and the first that fails gives the
// error, so a form with several mistakes reports them one at a time.
std::variant<QJsonObject, OnlineError> SocialClient::invitation(const QString &title, const RideWorld &world,
                                                                const QString &routeName, double startsAt, bool band,
                                                                const QStringList &invitees)
{
    const QString t = title.trimmed();
    // Only a route world carries a route name. For other worlds the typed name is dropped here,
    // passes the check below as empty and is left out of the body.
    const QString r = world.isRoute() ? routeName.trimmed() : QString();
    if (!socialrules::isValidTitle(t))
        return OnlineError::message(socialtext::badTitle);
    if (!socialrules::isValidRouteName(r))
        return OnlineError::message(socialtext::badRouteName);
    if (!socialrules::isValidStart(startsAt))
        return OnlineError::message(socialtext::badStart);
    std::set<QString> names; // sorted by UTF-16 code unit, the same order as code points here (ASCII)
    // The set merges names that are equal after normalizing, so "Bob" and "bob " become one
    // invitee. One bad name refuses the whole invitation.
    for (const QString &typed : invitees) {
        const QString u = socialrules::normalizedUsername(typed);
        if (!socialrules::isValidUsername(u))
            return OnlineError::message(socialtext::badUsername);
        names.insert(u);
    }
    // Counted after merging: 33 typed names with one duplicate give 32 and pass.
    if (names.size() > 32)
        return OnlineError::message(socialtext::tooManyInvitees);
    QJsonArray list;
    for (const QString &name : names)
        list.append(name);
    // The start is cut to whole seconds, so 1700000000.9 is sent as 1700000000. The conversion to
    // qint64 cannot overflow because isValidStart has already bounded the value.
    QJsonObject body{{QStringLiteral("action"), QStringLiteral("create")},
                     {QStringLiteral("title"), t},
                     {QStringLiteral("world"), world.rawValue()},
                     {QStringLiteral("startsAt"), qint64(numeric::truncated(startsAt))},
                     {QStringLiteral("band"), band},
                     {QStringLiteral("invitees"), list}};
    // The key is left out rather than sent as an empty string.
    if (!r.isEmpty())
        body.insert(QStringLiteral("routeName"), r);
    return body;
}

void SocialClient::scheduleRide(const QString &title, const RideWorld &world, const QString &routeName,
                                double startsAt, bool band, const QStringList &invitees, QObject *context,
                                Done done) const
{
    auto body = invitation(title, world, routeName, startsAt, band, invitees);
    if (auto *e = std::get_if<OnlineError>(&body))
        return done(*e);
    postFields(std::get<QJsonObject>(body), QStringLiteral("/v1/schedule"), context, std::move(done));
}

void SocialClient::respondToRide(const QString &id, bool going, QObject *context, Done done) const
{
    postFields({{QStringLiteral("action"), QStringLiteral("rsvp")},
                {QStringLiteral("id"), id},
                {QStringLiteral("rsvp"), going ? QStringLiteral("going") : QStringLiteral("declined")}},
               QStringLiteral("/v1/schedule"), context, std::move(done));
}

void SocialClient::cancelRide(const QString &id, QObject *context, Done done) const
{
    postFields({{QStringLiteral("action"), QStringLiteral("cancel")}, {QStringLiteral("id"), id}},
               QStringLiteral("/v1/schedule"), context, std::move(done));
}

void SocialClient::join(const std::optional<QString> &username, const std::optional<ScheduledRide> &ride,
                        const RouteList &tracks, QObject *context,
                        std::function<void(OnlineResult<RideJoin>)> done) const
{
    // A ride takes precedence: when both are given, the username is ignored. When neither is
    // given, the empty username fails the check and done gets badUsername.
    QJsonObject body;
    std::optional<RideWorld> course;
    if (ride) {
        auto resolved = resolveRouteWorld(ride->world, tracks);
        if (auto *e = std::get_if<OnlineError>(&resolved))
            return done(*e);
        course = std::get<RideWorld>(resolved);
        body.insert(QStringLiteral("id"), ride->id);
    } else {
        const QString u = socialrules::normalizedUsername(username.value_or(QString()));
        if (!socialrules::isValidUsername(u))
            return done(OnlineError::message(socialtext::badUsername));
        body.insert(QStringLiteral("username"), u);
    }
    // The reply arrives later, so the handler keeps its own copies of the course and the tracks.
    // For a join by username the course is empty, and fromDestination has the reply and the tracks
    // to work from.
    send(QStringLiteral("/v1/join"), compact(body), context,
         [course, tracks, done = std::move(done)](Body reply) {
             if (passFailure(reply, done))
                 return;
             const auto destination = SocialDestination::decode(std::get<QByteArray>(reply));
             if (!destination)
                 return done(OnlineError::badResponse());
             auto join = RideJoin::fromDestination(*destination, course, tracks);
             if (auto *e = std::get_if<OnlineError>(&join))
                 return done(*e);
             done(std::get<RideJoin>(join));
         });
}

QUrl allowingFriends(const QUrl &url, bool allow)
{
    // An empty URL is returned unchanged, since adding a query would turn it into a URL that is no
    // longer empty.
    if (!allow || url.isEmpty())
        return url;
    QUrl out = url;
    // Starting from the existing query keeps its items: "room=AB" becomes "room=AB&friends=1". The
    // item is appended, not replaced, so call this once per URL.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("friends"), QStringLiteral("1"));
    out.setQuery(query);
    return out;
}

} // namespace pm
