#pragma once

#include "strava/StravaEndpoint.h"

#include <QByteArray>
#include <QHostAddress>
#include <QUrl>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <functional>

// The fake Strava of the tests: fake_strava.py over HTTPS on 127.0.0.1 with a certificate
// authority made for this run, which only `endpoint()` trusts.
class FakeStrava
{
public:
    FakeStrava();
    ~FakeStrava();

    // Empty when the server runs, else why it could not start.
    QString problem() const { return m_problem; }
    pm::strava::StravaEndpoint endpoint() const;
    // Queues replies for "token", "upload" or "status". A reply with "hold": true waits for a
    // release().
    void script(const QString &kind, const QJsonArray &replies);
    // Lets the oldest held reply go; given before it is held, the next one to be held goes at once.
    void release();
    // Every request the server has seen, oldest first (control requests left out); "closed" is
    // true once the connection it came on has ended.
    QJsonArray requests();
    QJsonArray requests(const QString &path);
    void reset();

private:
    QByteArray control(const QByteArray &method, const QString &path, const QByteArray &body = {});

    QTemporaryDir m_dir;
    QProcess m_server;
    int m_port = 0;
    QString m_problem;
};

// A reply of the scripted server.
QJsonObject fakeReply(int status, const QJsonValue &body = {}, const QJsonObject &headers = {});

// Sends raw bytes to the loopback listener on `port` and returns all it answers until it closes
// ("no connection" when it cannot connect).
QByteArray askListener(quint16 port, const QByteArray &bytes, const QHostAddress &from = QHostAddress(QHostAddress::LocalHost));
// The request a browser sends to the redirect URI of the authorize page, with that query.
QString redirectRequest(const QUrl &authorize, const QString &query);
// The redirect port the authorize page names.
quint16 redirectPort(const QUrl &authorize);
// A browser stand-in: accepts the authorize page and, on the next turn of the event loop,
// follows its redirect with the page's state and `query`.
std::function<bool(const QUrl &)> followingBrowser(const QString &query = QStringLiteral("code=c&scope=activity:write"));
