#pragma once

#include "strava/StravaAccount.h"
#include "strava/StravaCredentialStore.h"
#include "strava/StravaEndpoint.h"
#include "strava/StravaLoginError.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QNetworkReply;

namespace pm::strava {

class StravaCallback;

// How a sign-in or token request ended: the access token, an error, or a cancellation.
struct LoginOutcome
{
    QString token;
    std::optional<StravaLoginError> error;
    bool cancelled = false;

    static LoginOutcome failed(StravaLoginError e) { return {{}, e, false}; }
    static LoginOutcome wasCancelled() { return {{}, std::nullopt, true}; }
    bool ok() const { return !error && !cancelled; }
};
using LoginDone = std::function<void(const LoginOutcome &)>;

// The Strava sign-in of the process: one browser sign-in at a time, at most one token refresh
// per rider shared by every caller, and the rider's record kept in the credential store. Every
// operation answers through its callback on the main thread, never from inside the call.
class StravaLogin : public QObject
{
    Q_OBJECT

public:
    using Opener = std::function<bool(const QUrl &)>;

    StravaLogin(std::unique_ptr<StravaCredentialStore> store, Opener open,
                StravaEndpoint endpoint = StravaEndpoint::production(), QObject *parent = nullptr);
    ~StravaLogin() override;

    // Runs one browser sign-in for the rider and stores the account.
    void connect(const QUuid &rider, const QString &clientID, const QString &secret, LoginDone done);
    // A token with more than 60 s left, refreshed through the token endpoint when needed.
    void accessToken(const QUuid &rider, bool forceRefresh, LoginDone done);
    // Cancels the rider's sign-in and refresh and removes the rider's keyring item.
    void forget(const QUuid &rider, std::function<void(StoreResult)> done);
    // Whether the rider has a keyring item (not read or checked).
    void isConnected(const QUuid &rider, std::function<void(bool)> done);

    // A sign-in runs (for any rider); `cancelSignIn` ends it with a cancellation.
    bool signingIn() const { return m_login.has_value(); }
    void cancelSignIn();
    bool refreshing(const QUuid &rider) const { return m_refreshes.contains(rider); }

    // How long the browser step may take (180 s).
    void setSignInTimeout(int ms) { m_signInTimeoutMs = ms; }
    const StravaEndpoint &endpoint() const { return m_endpoint; }

private:
    struct Task;
    struct Refresh;

    void exchange(const QUuid &rider, const QString &clientID, const QString &secret, const QString &code,
                  const QString &refreshToken, const std::shared_ptr<Task> &task, LoginDone done);
    void startRefresh(const QUuid &rider, const StravaAccount &account, LoginDone done);
    void later(LoginDone done, const LoginOutcome &outcome);

    std::unique_ptr<StravaCredentialStore> m_store;
    Opener m_open;
    StravaEndpoint m_endpoint;
    std::optional<std::pair<QUuid, std::shared_ptr<Task>>> m_login;
    QHash<QUuid, std::shared_ptr<Refresh>> m_refreshes;
    int m_signInTimeoutMs = 180000;
};

} // namespace pm::strava
