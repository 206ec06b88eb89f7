/*
 * Sends requests through one network manager and sorts each outcome into a reply, a refusal or a
 * transport failure. The signal handlers of a request share a body buffer and a refused flag:
 * those for headers and incoming data enforce the cap, and the finished handler alone frees the
 * network reply and calls back. Mapping a status code to a body or an error is a separate step,
 * judgeAccountReply.
 */
#include "online/OnlineSession.h"

#include "online/OnlineTexts.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QPointer>

namespace pm {

namespace {

// A cookie jar that keeps and hands out nothing.
class NoCookies : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

// Errors of the network layer (connection, time-out, cancel, TLS, proxy): anything else with an
// HTTP status is an HTTP reply.
bool isTransportError(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code >= 1 && code < 200;
}

} // namespace

OnlineSession::OnlineSession(int timeoutMs, QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    // The manager owns the jar. It also covers requests made directly through manager(), which
    // lack the cookie attributes that networkRequest sets.
    m_manager->setCookieJar(new NoCookies(m_manager));
    m_manager->setCache(nullptr);
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    m_manager->setTransferTimeout(timeoutMs);
    m_manager->setAutoDeleteReplies(false);
}

void OnlineSession::fetch(const OnlineRequest &request, qint64 cap, QObject *context,
                          std::function<void(FetchResult)> done)
{
    const QNetworkRequest r = request.networkRequest();
    // A GET drops any body set on the request.
    QNetworkReply *reply = request.method == "GET"
        ? m_manager->get(r)
        : m_manager->sendCustomRequest(r, request.method, request.body);

    struct State
    {
        QByteArray body;
        bool refused = false;
    };
    auto state = std::make_shared<State>();
    const auto refuse = [reply, state] {
        if (state->refused)
            return;
        // Set before abort, because abort emits finished: the handler must already see the flag to
        // report badResponse instead of a cancelled transfer.
        state->refused = true;
        state->body.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, cap, refuse] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (announced.isValid() && announced.toLongLong() > cap)
            refuse();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, cap, state, refuse] {
        if (state->refused)
            return;
        // Asks for one byte more than the cap allows, which is enough to prove an excess. With a
        // cap of 10 and 8 bytes held, it reads at most 3, and 11 held means refusal.
        const QByteArray chunk = reply->read(cap + 1 - state->body.size());
        state->body += chunk;
        if (state->body.size() > cap)
            refuse();
    });
    // Qt clears a QPointer before it emits destroyed, so when that signal aborts the reply, the
    // finished handler finds the guard null. hasContext tells this from a call made without a
    // context.
    QPointer<QObject> guard(context);
    if (context)
        QObject::connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, this, [reply, cap, state, guard, hasContext = context != nullptr,
                                                            done = std::move(done)] {
        // Automatic deletion is off, so each path needs this; it is deferred because the reply is
        // still emitting its signal.
        reply->deleteLater();
        if (hasContext && !guard)
            return;
        if (state->refused)
            return done(OnlineError::badResponse());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QNetworkReply::NetworkError error = reply->error();
        // Qt also sets an error for statuses such as 404 (ContentNotFoundError, 203). Those lie
        // outside the transport range and carry a status, so they go on as ordinary replies.
        if (isTransportError(error) || (!status.isValid() && error != QNetworkReply::NoError))
            return done(TransportError{int(error), reply->errorString()});
        if (!status.isValid())
            return done(OnlineError::badResponse()); // not an HTTP reply
        // Picks up bytes not yet taken by the readyRead handler, under the same cap.
        state->body += reply->read(cap + 1 - state->body.size());
        if (state->body.size() > cap)
            return done(OnlineError::badResponse());
        done(HttpReply{status.toInt(), state->body});
    });
}

std::unique_ptr<OnlineSession> makeOnlineSession()
{
    return std::make_unique<OnlineSession>();
}

std::variant<QByteArray, OnlineError> judgeAccountReply(const HttpReply &reply, bool authorized)
{
    const int s = reply.status;
    if (s >= 200 && s <= 299)
        return reply.body;
    if (s == 400)
        return OnlineError::message(onlinetext::status400);
    // Must come before the next test, which would otherwise treat an expired session as wrong
    // credentials.
    if (s == 401 && authorized)
        return OnlineError::expired();
    if (s == 401 || s == 403)
        return OnlineError::message(onlinetext::status403);
    if (s == 409)
        return OnlineError::message(onlinetext::status409);
    if (s == 429)
        return OnlineError::message(onlinetext::status429);
    if (s >= 500 && s <= 599)
        return OnlineError::message(onlinetext::status5xx);
    return OnlineError::badResponse();
}

} // namespace pm
