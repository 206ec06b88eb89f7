#pragma once

#include "online/OnlineError.h"
#include "online/OnlineRequest.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>

#include <functional>
#include <memory>
#include <variant>

namespace pm {

// Largest replies read, in bytes; a reply is refused as soon as it announces or passes its cap.
namespace onlinelimits {
constexpr qint64 accountReplyBytes = 262144;   // account and rankings replies
constexpr qint64 socialReplyBytes = 1048576;   // social replies
constexpr qint64 streamMessageBytes = 131072;  // one ride-stream message
constexpr int timeoutMs = 12000;
} // namespace onlinelimits

// An HTTP reply read in full (under its cap).
struct HttpReply
{
    int status = 0;
    QByteArray body;
};

// An HTTP reply, OnlineError.badResponse (too large, not HTTP) or a transport error.
using FetchResult = std::variant<HttpReply, OnlineError, TransportError>;

// The one session of all game-server traffic: nothing is cached, no cookie is kept or sent, no
// credential is stored, and no redirect is followed (a 3xx reaches the caller as the reply).
// A request that moves no data for the time-out fails as a transport error.
class OnlineSession : public QObject
{
    Q_OBJECT

public:
    explicit OnlineSession(int timeoutMs = onlinelimits::timeoutMs, QObject *parent = nullptr);

    QNetworkAccessManager &manager() { return *m_manager; }

    // Sends the request and calls `done` once, on this thread, with the outcome. The body is
    // read up to `cap` bytes while it arrives: a larger Content-Length, or a running count past
    // the cap, aborts the transfer with OnlineError.badResponse. Destroying `context` first
    // aborts the request and `done` is not called.
    void fetch(const OnlineRequest &request, qint64 cap, QObject *context, std::function<void(FetchResult)> done);

private:
    QNetworkAccessManager *m_manager;
};

// The session of the game server, made once when the game is set up.
std::unique_ptr<OnlineSession> makeOnlineSession();

// The judgement of an account or rankings reply, first match wins: 2xx → the body; 400, 403,
// 409, 429 and 5xx → OnlineError.message with their texts; 401 → `expired` when the request
// carried an "Authorization" header, else as 403; anything else (3xx included) → badResponse.
std::variant<QByteArray, OnlineError> judgeAccountReply(const HttpReply &reply, bool authorized);

// Sends an account or rankings request and decodes a 2xx body with T::decode (undecodable:
// badResponse). Transport errors pass through.
template <class T>
void performAccount(OnlineSession &session, const OnlineRequest &request, QObject *context,
                    std::function<void(OnlineResult<T>)> done)
{
    const bool authorized = request.hasAuthorization();
    session.fetch(request, onlinelimits::accountReplyBytes, context, [authorized, done](FetchResult result) {
        if (passFailure(result, done))
            return;
        auto judged = judgeAccountReply(std::get<HttpReply>(result), authorized);
        if (auto *e = std::get_if<OnlineError>(&judged))
            return done(*e);
        if (auto decoded = T::decode(std::get<QByteArray>(judged)))
            return done(std::move(*decoded));
        done(OnlineError::badResponse());
    });
}

} // namespace pm
