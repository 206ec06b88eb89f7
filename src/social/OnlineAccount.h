#pragma once

#include "online/OnlineAccess.h"
#include "online/OnlineIdentity.h"
#include "online/OnlineRequest.h"
#include "online/OnlineServer.h"
#include "online/OnlineStats.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace pm {

class OnlineSession;
class RideWorld;

// The account and the rankings of the online session: the game server's address, the sign-in
// (as a guest, with an account or a new one) and the checked server and identity it stores, the
// sign-in generation that every asynchronous answer of the session checks, the error line, and
// the leaderboards and the rider's statistics. Main thread only; an answer that comes after the
// generation changed is dropped.
class OnlineAccount : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY changed)
    Q_PROPERTY(bool guest READ guest NOTIFY changed)
    Q_PROPERTY(QString accountName READ accountName NOTIFY changed)
    Q_PROPERTY(bool connecting READ connecting NOTIFY changed)
    Q_PROPERTY(QString error READ errorText NOTIFY changed)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY changed)
    Q_PROPERTY(QStringList accessLabels READ accessLabels CONSTANT)

public:
    // The built-in public game server.
    static inline const QString builtInAddress = QStringLiteral("https://ride.pedalmoor.net");

    // `session` carries every request; it outlives the account.
    explicit OnlineAccount(OnlineSession &session, QObject *parent = nullptr);
    ~OnlineAccount() override;

    QString address() const { return m_address; }
    void setAddress(const QString &address);
    const std::optional<OnlineIdentity> &identity() const { return m_identity; }
    bool signedIn() const { return m_identity.has_value(); }
    bool guest() const { return m_identity && m_identity->guest; }
    QString accountName() const { return m_identity ? m_identity->name : QString(); }
    bool connecting() const { return m_connecting; }
    const std::optional<QString> &error() const { return m_error; }
    QString errorText() const { return m_error.value_or(QString()); }
    void setError(std::optional<QString> text);
    const std::optional<OnlineStats> &stats() const { return m_stats; }
    const std::optional<OnlineLeaders> &leaders() const { return m_leaders; }
    bool refreshing() const { return m_refreshing; }
    const std::optional<OnlineServer> &server() const { return m_server; }
    QUuid generation() const { return m_generation; }
    QStringList accessLabels() const;

    void join(OnlineAccess kind, const QString &username, const QString &password, const QString &displayName);
    // The sign-in sheet's call: the kind by its label ("Guest", "Sign in", "Sign up").
    Q_INVOKABLE void join(const QString &kind, const QString &username, const QString &password,
                          const QString &displayName);
    // What a successful join stores: the checked server and the account; `adopted` follows.
    void adopt(const OnlineServer &server, const OnlineIdentity &identity);
    void refreshRankings(const RideWorld &world);

    // The steps of a sign-out, which the session orders around the lobby and the stream:
    // renew() starts a new generation and drops a join in flight; logoutRequest() is the request
    // that ends the account on the server (absent while signed out); forget() drops the account,
    // the rankings and the error and brings back the built-in address.
    void renew();
    std::optional<OnlineRequest> logoutRequest() const;
    void forget();

signals:
    void changed();
    // A join stored an account: riding online is on from the next ride.
    void adopted();
    // The server no longer accepts the account's token: the session signs out.
    void expired();

private:
    void announce() { emit changed(); }

    OnlineSession &m_session;
    QString m_address = builtInAddress;
    std::optional<OnlineServer> m_server;
    std::optional<OnlineIdentity> m_identity;
    bool m_connecting = false;
    std::optional<QString> m_error;
    std::optional<OnlineStats> m_stats;
    std::optional<OnlineLeaders> m_leaders;
    bool m_refreshing = false;
    QUuid m_generation = QUuid::createUuid();
    QPointer<QObject> m_login;
};

} // namespace pm
