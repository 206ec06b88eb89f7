/*
 * Serves canned HTTP replies over loopback TCP, so that client code can run against real sockets.
 * Bytes are gathered per socket until the blank line after the headers; the request line is then
 * split, recorded and handed to the handler, and a non-empty reply is written before the
 * connection closes. The static helpers build replies and bodies for handlers to return. All of it
 * runs from the event loop of the thread that owns the object, so that loop has to be running for
 * a request to be answered.
 */
#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <functional>

// A tiny HTTP/1.1 server on 127.0.0.1 for the elevation client. Each request is answered by the
// handler with raw reply bytes (status line, headers and body); requests are recorded.
class FakeElevationServer : public QObject {
    Q_OBJECT

public:
    struct Request {
        QByteArray method;
        QByteArray target; // path and query exactly as sent
    };
    // Returns the raw reply, or an empty array to leave the connection hanging.
    using Handler = std::function<QByteArray(const Request &, int index)>;

    explicit FakeElevationServer(Handler handler) : m_handler(std::move(handler))
    {
        connect(&m_server, &QTcpServer::newConnection, this, &FakeElevationServer::accept);
        // With no port given the system picks a free one, which origin() then reports.
        m_server.listen(QHostAddress::LocalHost);
    }

    QUrl origin() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }
    const QList<Request> &requests() const { return m_requests; }

    // A 200 reply with a JSON body.
    static QByteArray ok(const QByteArray &body, bool withLength = true)
    {
        QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
        // Without a length, the closing of the connection is what marks the end of the body.
        if (withLength)
            reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return reply + "\r\n" + body;
    }

    static QByteArray status(int code, const QByteArray &body = "{}")
    {
        return "HTTP/1.1 " + QByteArray::number(code) + " X\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
    }

    // {"elevation":[...]} with the given count of heights.
    static QByteArray heights(int count, double value = 12.5)
    {
        QByteArray body = "{\"elevation\":[";
        // Heights rise by 1 from the first, so a mix-up in order shows: heights(3) gives 12.5,
        // 13.5 and 14.5.
        for (int i = 0; i < count; ++i)
            body += (i ? "," : "") + QByteArray::number(value + i);
        return body + "],\"generationtime_ms\":0.1}";
    }

    static int countIn(const QByteArray &query, const char *key)
    {
        // Takes the bare query, without path or question mark, or its first item would not match.
        // The '=' in the comparison keeps "lat" from matching "latitude=1,2,3", for which the key
        // "latitude" gives 3.
        for (const QByteArray &item : query.split('&')) {
            if (item.startsWith(QByteArray(key) + '='))
                return int(item.mid(qsizetype(qstrlen(key)) + 1).split(',').size());
        }
        return 0;
    }

private:
    void accept()
    {
        // One newConnection signal may stand for several waiting sockets, hence the loop.
        while (QTcpSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
                QByteArray &buffer = m_buffers[socket];
                buffer += socket->readAll();
                // Headers may arrive in pieces; an unfinished request stays in the buffer until
                // the next readyRead.
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                // "GET /x HTTP/1.1" splits into three parts; value() yields an empty array where a
                // part is absent.
                const QList<QByteArray> line = buffer.left(buffer.indexOf("\r\n")).split(' ');
                buffer.clear();
                Request request{line.value(0), line.value(1)};
                // Recorded before the handler runs, so the index is that of the newest entry and
                // requests() already holds it.
                m_requests.append(request);
                const QByteArray reply = m_handler(request, int(m_requests.size()) - 1);
                if (reply.isEmpty())
                    return;
                socket->write(reply);
                // Qt sends the bytes still waiting before it closes the socket, so the reply isn't
                // cut short.
                socket->disconnectFromHost();
            });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QTcpServer m_server;
    Handler m_handler;
    QList<Request> m_requests;
    QHash<QTcpSocket *, QByteArray> m_buffers;
};
