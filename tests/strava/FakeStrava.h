#pragma once

#include "strava/StravaEndpoint.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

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
    // Queues replies for "token", "upload" or "status".
    void script(const QString &kind, const QJsonArray &replies);
    // Every request the server has seen, oldest first (control requests left out).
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
