#pragma once

#include "strava/StravaEndpoint.h"
#include "strava/StravaLoginError.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;
class QTimer;

namespace pm::strava {

// What one request to the loopback listener means.
struct CallbackResult
{
    enum class Kind { code, failure, invalid };
    Kind kind = Kind::invalid;
    QString code;
    StravaLoginError error = StravaLoginError::callback;

    static CallbackResult invalid() { return {}; }
    static CallbackResult failure(StravaLoginError e) { return {Kind::failure, {}, e}; }
    static CallbackResult authorized(const QString &c) { return {Kind::code, c, StravaLoginError::callback}; }
    friend bool operator==(const CallbackResult &, const CallbackResult &) = default;
};

// How the browser step ended: the authorization code, an error, or a cancellation.
struct CallbackOutcome
{
    QString code;
    std::optional<StravaLoginError> error;
    bool cancelled = false;
};

// The pieces of a scope text: split at commas, plus signs and white space, empties dropped.
QStringList scopeItems(const QString &text);

// The one-shot OAuth redirect listener on 127.0.0.1 (any port): opens the authorize page in the
// browser once the listener is up, reads at most 8 connections from the loopback address only,
// each with 5 s to send its request head (at most 8192 bytes), answers every complete head and
// ends the wait with the first acceptable redirect, a denial, the time-out or a cancellation.
class StravaCallback : public QObject
{
    Q_OBJECT

public:
    using Opener = std::function<bool(const QUrl &)>;
    using Done = std::function<void(const CallbackOutcome &)>;

    // Draws the state and builds the listener (not started).
    explicit StravaCallback(StravaEndpoint endpoint, QObject *parent = nullptr);
    ~StravaCallback() override;

    // Call once. `done` runs exactly once, on the main thread, never from inside this call.
    void authorize(const QString &clientID, int timeoutMs, Opener open, Done done);
    // Ends the wait with a cancellation on the next turn of the event loop.
    void cancel();

    QString state() const { return m_state; }
    // "127.0.0.1:<port>" once the listener is up, else empty.
    QString host() const { return m_host; }
    bool waiting() const { return bool(m_done); }
    // The connections still being read.
    int clientCount() const { return int(m_clients.size()); }

    // The authorize page for the client ID and redirect host.
    QUrl authorizeUrl(const QString &clientID) const;
    // Decides what a request head means (pure).
    static CallbackResult parseCallback(const QString &head, const QString &host, const QString &state);
    // The bytes of the page sent back to the browser.
    static QByteArray reply(bool invalid);

private:
    void listenerReady(const QString &clientID, const Opener &open);
    void accept();
    void receive(QTcpSocket *socket);
    void drop(QTcpSocket *socket);
    void finish(const CallbackOutcome &outcome);

    StravaEndpoint m_endpoint;
    QString m_state;
    QTcpServer *m_listener = nullptr;
    QTimer *m_timeout = nullptr;
    Done m_done;
    QHash<QTcpSocket *, QByteArray> m_clients;
    QString m_host;
};

} // namespace pm::strava
