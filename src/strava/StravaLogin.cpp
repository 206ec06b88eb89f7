/*
 * Signs riders in to Strava and hands out access tokens, refreshing those close to expiry. connect
 * runs the browser step, accessToken reads the keyring and may start a refresh, and both paths
 * lead to exchange, which posts to the token endpoint, checks the reply and saves it before
 * reporting success. m_login holds the one sign-in and m_refreshes one refresh per rider; a
 * sign-in and a refresh for the same rider exclude each other through the busy error. A shared
 * Task carries cancellation across the asynchronous steps.
 */
#include "strava/StravaLogin.h"

#include "strava/StravaCallback.h"

#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace pm::strava {

namespace {

double secondsSince1970()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

} // namespace

// One unit of cancellable work: a sign-in or a refresh.
struct StravaLogin::Task
{
    // Never cleared again: the completion handlers still run after a cancellation and learn of it
    // from this flag.
    bool cancelled = false;
    QPointer<QNetworkReply> reply;
    QPointer<StravaCallback> callback;

    // The flag goes first, because abort can run the reply's finished handler before it returns,
    // and that handler must already see the cancellation. Either pointer may be null, as the step
    // may not have begun or may be over.
    void cancel()
    {
        cancelled = true;
        if (callback)
            callback->cancel();
        if (reply)
            reply->abort();
    }
};

// A refresh shared by every caller that asks for the rider's token while it runs.
struct StravaLogin::Refresh
{
    std::shared_ptr<Task> task = std::make_shared<Task>();
    QList<LoginDone> waiters;
};

StravaLogin::StravaLogin(std::unique_ptr<StravaCredentialStore> store, Opener open, StravaEndpoint endpoint,
                         QObject *parent)
    : QObject(parent), m_store(std::move(store)), m_open(std::move(open)), m_endpoint(std::move(endpoint))
{
}

StravaLogin::~StravaLogin()
{
    if (m_login)
        m_login->second->cancel();
    for (const auto &refresh : std::as_const(m_refreshes))
        refresh->task->cancel();
}

// Keeps `done` from running inside the caller's own call. The timer is bound to this object, so
// the answer is dropped if the object goes first.
void StravaLogin::later(LoginDone done, const LoginOutcome &outcome)
{
    QTimer::singleShot(0, this, [done = std::move(done), outcome] { done(outcome); });
}

void StravaLogin::connect(const QUuid &rider, const QString &clientID, const QString &secret, LoginDone done)
{
    // A sign-in blocks every other sign-in, whichever rider it is for, while a refresh blocks only
    // its own rider, whose record both would write.
    if (m_login || m_refreshes.contains(rider)) {
        later(std::move(done), LoginOutcome::failed(StravaLoginError::busy));
        return;
    }
    const QString id = clientID.trimmed();
    const QString key = secret.trimmed();
    if (!validClientID(id) || !validSecret(key)) {
        later(std::move(done), LoginOutcome::failed(StravaLoginError::settings));
        return;
    }
    auto task = std::make_shared<Task>();
    // Claimed at once, before the deferred start, so a second call in the same turn already gets
    // busy.
    m_login = std::make_pair(rider, task);
    // Releases the slot only if it still belongs to this task, and before `done` runs, so the
    // receiver may start another sign-in straight away.
    const auto end = [this, task, done](const LoginOutcome &outcome) {
        if (m_login && m_login->second == task)
            m_login.reset();
        done(outcome);
    };
    QTimer::singleShot(0, this, [this, rider, id, key, task, end] {
        // A cancellation before this turn found no callback to stop; the flag is its only trace.
        if (task->cancelled) {
            end(LoginOutcome::wasCancelled());
            return;
        }
        auto *callback = new StravaCallback(m_endpoint, this);
        task->callback = callback;
        callback->authorize(id, m_signInTimeoutMs, m_open,
                            [this, rider, id, key, task, end, callback](const CallbackOutcome &outcome) {
                                callback->deleteLater();
                                // The callback's own cancel takes effect a turn later, so a code
                                // can still arrive in between; the task's flag catches that case.
                                if (outcome.cancelled || task->cancelled)
                                    end(LoginOutcome::wasCancelled());
                                else if (outcome.error)
                                    end(LoginOutcome::failed(*outcome.error));
                                else
                                    exchange(rider, id, key, outcome.code, {}, task, end);
                            });
    });
}

void StravaLogin::cancelSignIn()
{
    if (m_login)
        m_login->second->cancel();
}

void StravaLogin::exchange(const QUuid &rider, const QString &clientID, const QString &secret, const QString &code,
                           const QString &refreshToken, const std::shared_ptr<Task> &task, LoginDone done)
{
    QList<QPair<QString, QString>> fields{{QStringLiteral("client_id"), clientID},
                                          {QStringLiteral("client_secret"), secret}};
    // An empty code selects the refresh grant. A sign-in can't end up there by mistake, as
    // parseCallback refuses an empty code.
    if (!code.isEmpty()) {
        fields.append({QStringLiteral("grant_type"), QStringLiteral("authorization_code")});
        fields.append({QStringLiteral("code"), code});
    } else {
        fields.append({QStringLiteral("grant_type"), QStringLiteral("refresh_token")});
        fields.append({QStringLiteral("refresh_token"), refreshToken});
    }
    if (task->cancelled) {
        later(std::move(done), LoginOutcome::wasCancelled());
        return;
    }
    QNetworkRequest request(m_endpoint.url(QStringLiteral("/oauth/token")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    request.setTransferTimeout(30000);
    // Redirects aren't followed, so the secret and tokens in the body go to no other address. A
    // 302 comes back as a plain status and is classed as a network failure.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    m_endpoint.secure(request);

    // A session of its own for this one request: no cache, no cookies kept, no credentials.
    auto *session = new QNetworkAccessManager(this);
    session->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = session->post(request, formBody(fields));
    task->reply = reply;
    QObject::connect(reply, &QNetworkReply::finished, this, [this, rider, clientID, secret, task, done, reply, session] {
        reply->deleteLater();
        session->deleteLater();
        if (task->cancelled) {
            done(LoginOutcome::wasCancelled());
            return;
        }
        // The attribute is invalid when no HTTP answer came, as with a refused connection, and
        // that counts as a network failure.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const TokenReply kind = classifyTokenReply(status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt);
        if (kind != TokenReply::body) {
            done(LoginOutcome::failed(kind == TokenReply::rejected ? StravaLoginError::rejected : StravaLoginError::network));
            return;
        }
        const auto tokens = account::decodeTokens(reply->readAll());
        // A 200 alone isn't enough: unreadable or empty tokens, or an expiry that isn't later than
        // now, count as rejected.
        if (!tokens || tokens->accessToken.isEmpty() || tokens->refreshToken.isEmpty()
            || !(tokens->expiresAt > secondsSince1970())) {
            done(LoginOutcome::failed(StravaLoginError::rejected));
            return;
        }
        // Checked only when the reply names a scope; without one the tokens are accepted and
        // stored with the scope unset.
        if (tokens->scope && !scopeItems(*tokens->scope).contains(QStringLiteral("activity:write"))) {
            done(LoginOutcome::failed(StravaLoginError::scope));
            return;
        }
        // The last check before the write: after a cancellation nothing is written.
        if (task->cancelled) {
            done(LoginOutcome::wasCancelled());
            return;
        }
        const QString token = tokens->accessToken;
        // Replaces the whole record, so the next refresh uses the refresh token from this reply.
        // The token is handed out only after the save has worked.
        m_store->save(account::encode({clientID, secret, *tokens}), rider, [task, done, token](StoreResult result) {
            if (result)
                done(LoginOutcome::failed(*result));
            else if (task->cancelled)
                done(LoginOutcome::wasCancelled());
            else
                done({token, std::nullopt, false});
        });
    });
}

void StravaLogin::accessToken(const QUuid &rider, bool forceRefresh, LoginDone done)
{
    if (m_login && m_login->first == rider) {
        later(std::move(done), LoginOutcome::failed(StravaLoginError::busy));
        return;
    }
    // Joins a running refresh even without forceRefresh; all waiters get its outcome.
    if (const auto refresh = m_refreshes.value(rider)) {
        refresh->waiters.append(std::move(done));
        return;
    }
    // The keyring's answer may come after this object is gone; `done` is then not called.
    QPointer<StravaLogin> self(this);
    m_store->load(rider, [self, rider, forceRefresh, done](StoreResult result, std::optional<QByteArray> data) {
        if (!self)
            return;
        if (result) {
            done(LoginOutcome::failed(*result));
            return;
        }
        if (!data) {
            done(LoginOutcome::failed(StravaLoginError::disconnected));
            return;
        }
        const auto stored = account::decode(*data);
        if (!stored) {
            done(LoginOutcome::failed(StravaLoginError::keychain));
            return;
        }
        // The margin leaves the caller time to use the token. If now is 1000, an expiry of 1061
        // returns the stored token, while 1060 starts a refresh.
        if (!forceRefresh && stored->tokens.expiresAt > secondsSince1970() + 60) {
            done({stored->tokens.accessToken, std::nullopt, false});
            return;
        }
        // The keyring answered asynchronously: a sign-in or a refresh may have started meanwhile.
        if (self->m_login && self->m_login->first == rider) {
            done(LoginOutcome::failed(StravaLoginError::busy));
            return;
        }
        // Two callers may both have been loading the record. The second joins here, so the same
        // refresh token isn't posted twice.
        if (const auto refresh = self->m_refreshes.value(rider)) {
            refresh->waiters.append(done);
            return;
        }
        self->startRefresh(rider, *stored, done);
    });
}

void StravaLogin::startRefresh(const QUuid &rider, const StravaAccount &stored, LoginDone done)
{
    auto refresh = std::make_shared<Refresh>();
    refresh->waiters.append(std::move(done));
    // Registered before the request goes out, so calls made meanwhile find it and wait.
    m_refreshes.insert(rider, refresh);
    exchange(rider, stored.clientID, stored.secret, {}, stored.tokens.refreshToken, refresh->task,
             [this, rider, refresh](const LoginOutcome &outcome) {
                 // Removed before the waiters run: one that asks for a token again then starts
                 // afresh instead of joining a list already being served.
                 if (m_refreshes.value(rider) == refresh)
                     m_refreshes.remove(rider);
                 const auto waiters = refresh->waiters;
                 for (const auto &waiter : waiters)
                     waiter(outcome);
             });
}

void StravaLogin::forget(const QUuid &rider, std::function<void(StoreResult)> done)
{
    // Running work is cancelled before the removal is requested, so a token reply still on its way
    // isn't saved afterwards and doesn't bring the record back.
    if (m_login && m_login->first == rider)
        m_login->second->cancel();
    if (const auto refresh = m_refreshes.value(rider))
        refresh->task->cancel();
    m_store->remove(rider, std::move(done));
}

void StravaLogin::isConnected(const QUuid &rider, std::function<void(bool)> done)
{
    m_store->hasAccount(rider, std::move(done));
}

} // namespace pm::strava
