/*
 * Waits on a loopback listener for the browser's OAuth redirect and reports a single outcome.
 * authorize starts the timer and the listener; on the next event-loop turn the port is fixed in
 * m_host and the browser opens. accept and receive then gather each connection's bytes in
 * m_clients until its head is complete, and parseCallback judges that head against m_host and
 * m_state. An invalid request gets an error page and the wait goes on; a code, failure, time-out
 * or cancellation goes to finish. A set m_done marks the wait as live.
 */
#include "strava/StravaCallback.h"

#include "strava/StravaAccount.h"
#include "strava/StravaTexts.h"

#include <QHostAddress>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <array>

namespace pm::strava {

namespace {

constexpr qsizetype maxHead = 8192;
constexpr int maxClients = 8;
constexpr int clientDeadlineMs = 5000;
const QString callbackPath = QStringLiteral("/strava/callback");

} // namespace

// Runs of separators yield nothing, and the last piece needs its own append as no separator
// follows it: "read,, activity:write" gives "read" and "activity:write".
QStringList scopeItems(const QString &text)
{
    QStringList items;
    QString piece;
    for (const QChar c : text) {
        if (c == u',' || c == u'+' || c.isSpace()) {
            if (!piece.isEmpty())
                items.append(piece);
            piece.clear();
        } else {
            piece.append(c);
        }
    }
    if (!piece.isEmpty())
        items.append(piece);
    return items;
}

StravaCallback::StravaCallback(StravaEndpoint endpoint, QObject *parent)
    : QObject(parent), m_endpoint(std::move(endpoint)), m_listener(new QTcpServer(this)), m_timeout(new QTimer(this))
{
    // Eight 32-bit words are 32 random bytes, or 64 hex characters, which need no escaping in the
    // query and can be compared as they come back.
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), qsizetype(words.size()));
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()), qsizetype(sizeof(words)));
    m_state = QString::fromLatin1(bytes.toHex());
    m_timeout->setSingleShot(true);
    m_listener->setMaxPendingConnections(maxClients + 2);
}

StravaCallback::~StravaCallback() = default;

void StravaCallback::authorize(const QString &clientID, int timeoutMs, Opener open, Done done)
{
    // Set before the timer and listener start, since finish and receive treat an empty m_done as a
    // wait that is over.
    m_done = std::move(done);
    connect(m_timeout, &QTimer::timeout, this, [this] { finish({{}, StravaLoginError::timeout, false}); });
    m_timeout->start(timeoutMs);
    connect(m_listener, &QTcpServer::newConnection, this, &StravaCallback::accept);
    // Only the IPv4 loopback address: a wildcard listener would take redirects from the network.
    const bool listening = m_listener->listen(QHostAddress(QHostAddress::LocalHost), 0);
    // The listener's state is handled on the next turn, as the caller expects no answer from
    // inside this call.
    QPointer<StravaCallback> self(this);
    // The wait may have ended before this turn, by a cancellation for instance; the m_done check
    // then keeps the browser from opening.
    QTimer::singleShot(0, this, [self, listening, clientID, open] {
        if (!self || !self->m_done)
            return;
        if (!listening)
            self->finish({{}, StravaLoginError::callback, false});
        else
            self->listenerReady(clientID, open);
    });
}

QUrl StravaCallback::authorizeUrl(const QString &clientID) const
{
    QUrl url = m_endpoint.url(QStringLiteral("/oauth/authorize"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("client_id"), clientID);
    query.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
    // Needs m_host filled in first. The browser takes its Host header from this address, and
    // parseCallback demands that very text.
    query.addQueryItem(QStringLiteral("redirect_uri"), QStringLiteral("http://") + m_host + callbackPath);
    query.addQueryItem(QStringLiteral("scope"), QStringLiteral("activity:write"));
    query.addQueryItem(QStringLiteral("approval_prompt"), QStringLiteral("force"));
    query.addQueryItem(QStringLiteral("state"), m_state);
    url.setQuery(query);
    return url;
}

void StravaCallback::listenerReady(const QString &clientID, const Opener &open)
{
    if (!m_host.isEmpty() || m_listener->serverPort() == 0)
        return;
    m_host = QStringLiteral("127.0.0.1:") + QString::number(m_listener->serverPort());
    const QUrl url = authorizeUrl(clientID);
    if (!url.isValid() || !open(url))
        finish({{}, StravaLoginError::browser, false});
}

void StravaCallback::accept()
{
    // One signal may stand for several connections, so the queue is drained. Those refused are
    // taken off it too and aborted.
    while (QTcpSocket *socket = m_listener->nextPendingConnection()) {
        const QHostAddress peer = socket->peerAddress();
        // Stricter than a general loopback test: another 127.x.x.x peer is refused as well.
        const bool loopback =
            peer.protocol() == QAbstractSocket::IPv4Protocol && peer == QHostAddress(QHostAddress::LocalHost);
        if (!m_done || m_clients.size() >= maxClients || !loopback) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_clients.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_clients.contains(socket))
                drop(socket);
        });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, socket] {
            if (m_clients.contains(socket))
                drop(socket);
        });
        // The deadline counts from acceptance and more bytes don't extend it, so a slow trickle
        // still ends after 5 s. The socket may be deleted by then, hence the weak pointer, and an
        // answered one is no longer in m_clients and is left alone.
        QPointer<QTcpSocket> weak(socket);
        QTimer::singleShot(clientDeadlineMs, this, [this, weak] {
            if (weak && m_clients.contains(weak.data()))
                drop(weak.data());
        });
        // Bytes may have arrived before readyRead was connected, so read once without waiting for
        // the signal.
        receive(socket);
    }
}

// The socket leaves the map and loses its handlers before the abort, which can emit disconnected
// at once and would otherwise lead back here. Deletion is deferred because the call may come from
// one of the socket's own signals.
void StravaCallback::drop(QTcpSocket *socket)
{
    m_clients.remove(socket);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void StravaCallback::receive(QTcpSocket *socket)
{
    if (!m_done) {
        drop(socket);
        return;
    }
    // A reference into the hash: it must not be used after the entry is removed below, which is
    // why the head is copied out first.
    QByteArray &buffer = m_clients[socket];
    // Reads only up to the limit, so the buffer never passes 8192 bytes. A head whose closing
    // blank line doesn't fit within them is dropped without a reply.
    buffer.append(socket->read(maxHead - buffer.size()));
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        if (buffer.size() >= maxHead)
            drop(socket);
        return;
    }
    const QString head = QString::fromUtf8(buffer.left(end));
    // Taken out of m_clients before finish can run, as finish aborts every socket still listed and
    // would cut the reply short.
    m_clients.remove(socket);
    socket->disconnect(this);
    const CallbackResult result = parseCallback(head, m_host, m_state);

    // The answered connection outlives this object: it closes once its reply is written.
    const QByteArray bytes = reply(result.kind == CallbackResult::Kind::invalid);
    socket->setParent(nullptr);
    // bytesWritten can report the page in portions, so the running total decides when all of it is
    // out.
    auto written = std::make_shared<qint64>(0);
    const qint64 total = bytes.size();
    connect(socket, &QTcpSocket::bytesWritten, socket, [socket, written, total](qint64 n) {
        *written += n;
        if (*written >= total)
            socket->disconnectFromHost();
    });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    // Frees the socket when the peer never takes the reply or closes. With the socket as context,
    // the timer lapses if it goes earlier.
    QTimer::singleShot(clientDeadlineMs, socket, &QObject::deleteLater);
    socket->write(bytes);

    // An invalid result matches neither branch, so a stray request is answered without ending the
    // wait.
    if (result.kind == CallbackResult::Kind::code)
        finish({result.code, std::nullopt, false});
    else if (result.kind == CallbackResult::Kind::failure)
        finish({{}, result.error, false});
}

// The Host header and request line are checked before the query, and the state before the other
// parameters. An error or code that comes with a wrong state is therefore invalid and cannot end
// the sign-in.
CallbackResult StravaCallback::parseCallback(const QString &head, const QString &host, const QString &state)
{
    const QStringList lines = head.split(QStringLiteral("\r\n"));
    if (lines.isEmpty())
        return CallbackResult::invalid();
    QStringList hosts;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i].toLower().startsWith(QStringLiteral("host:")))
            hosts.append(lines[i]);
    }
    // None or several Host lines make the request invalid, so the comparison below has one value
    // to go by.
    if (hosts.size() != 1)
        return CallbackResult::invalid();
    const QString value = trimSpacesAndTabs(hosts.first().mid(5));
    if (host.isEmpty() || value != host)
        return CallbackResult::invalid();

    const QStringList pieces = lines.first().split(u' ', Qt::SkipEmptyParts);
    // The question mark is part of the prefix, so a longer path such as "/strava/callbackX?"
    // fails, as does the bare path without a query.
    if (pieces.size() != 3 || pieces[0] != QStringLiteral("GET") || !pieces[1].startsWith(callbackPath + u'?')
        || pieces[2] != QStringLiteral("HTTP/1.1"))
        return CallbackResult::invalid();

    const QUrl target(pieces[1], QUrl::StrictMode);
    if (!target.isValid() || target.hasFragment() || !target.hasQuery())
        return CallbackResult::invalid();
    // Percent-decoded, with a plus sign left as a plus sign.
    const QList<QPair<QString, QString>> items = QUrlQuery(target).queryItems(QUrl::FullyDecoded);
    if (items.isEmpty())
        return CallbackResult::invalid();
    // A repeated key refuses the whole request, so the lookup below can't depend on which copy
    // comes first.
    QSet<QString> keys;
    for (const auto &[key, val] : items) {
        Q_UNUSED(val)
        if (keys.contains(key))
            return CallbackResult::invalid();
        keys.insert(key);
    }
    const auto first = [&items](const QString &key) -> std::optional<QString> {
        for (const auto &[k, v] : items) {
            if (k == key)
                return v;
        }
        return std::nullopt;
    };
    // A missing state is nullopt, which equals no string, not even an empty one.
    if (first(QStringLiteral("state")) != state)
        return CallbackResult::invalid();
    // The key's presence is enough, whatever its value, and it wins over a code in the same query.
    if (first(QStringLiteral("error")))
        return CallbackResult::failure(StravaLoginError::denied);
    const auto code = first(QStringLiteral("code"));
    if (!code || code->isEmpty())
        return CallbackResult::invalid();
    // A missing scope reads as empty text and yields no items, so the result is the scope failure
    // even though a code came along. Whole items are compared, not parts of the text.
    if (scopeItems(first(QStringLiteral("scope")).value_or(QString())).contains(QStringLiteral("activity:write")))
        return CallbackResult::authorized(*code);
    return CallbackResult::failure(StravaLoginError::scope);
}

QByteArray StravaCallback::reply(bool invalid)
{
    const QByteArray body = (QStringLiteral("<!doctype html><meta charset=utf-8><title>pedalmoor</title><p>")
                             + (invalid ? texts::callbackInvalid : texts::callbackDone) + QStringLiteral("</p>"))
                                .toUtf8();
    QByteArray out;
    out += invalid ? "HTTP/1.1 400 Bad Request\r\n" : "HTTP/1.1 200 OK\r\n";
    out += "Content-Type: text/html; charset=utf-8\r\n";
    out += "Cache-Control: no-store\r\n";
    out += "Content-Security-Policy: default-src 'none'; frame-ancestors 'none'\r\n";
    out += "Referrer-Policy: no-referrer\r\n";
    out += "Connection: close\r\n";
    // Counts UTF-8 bytes, not characters, which is why the body is converted before its length is
    // taken.
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += "\r\n";
    out += body;
    return out;
}

void StravaCallback::cancel()
{
    QPointer<StravaCallback> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->finish({{}, std::nullopt, true});
    });
}

// Every ending meets here and only the first counts; later calls find m_done empty and return.
void StravaCallback::finish(const CallbackOutcome &outcome)
{
    if (!m_done)
        return;
    // Moved out and cleared before anything is closed, so whatever runs during the shutdown
    // already sees the wait as over. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    Done done = std::move(m_done);
    m_done = nullptr;
    m_timeout->stop();
    m_listener->close();
    const auto clients = m_clients.keys();
    m_clients.clear();
    for (QTcpSocket *socket : clients) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    // Kept last, after the members are settled, since the receiver may schedule this object for
    // deletion.
    done(outcome);
}

} // namespace pm::strava
