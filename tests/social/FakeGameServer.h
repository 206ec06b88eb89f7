#pragma once

#include "support/TestPython.h"
#include "support/TestSupport.h"
#include "support/Waits.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

namespace pm::test {

// The stand-in game server (fake_game_server.py) as a child process on 127.0.0.1, with its
// request log in a folder of its own. Stopped when destroyed.
class FakeGameServer
{
public:
    FakeGameServer() = default;
    FakeGameServer(const FakeGameServer &) = delete;
    FakeGameServer &operator=(const FakeGameServer &) = delete;
    ~FakeGameServer() { stop(); }

    // Whether python3 has the server's modules, and `also` beside them.
    static bool runnable(const QString &also = {})
    {
        QString error;
        return runPythonScript(QStringLiteral("import aiohttp") + (also.isEmpty() ? QString() : QStringLiteral(", ") + also),
                               {}, &error)
            .has_value();
    }

    // Starts the server and reads the port it prints; false, with the reason in `error`, when it
    // does not come up.
    bool start(QString *error)
    {
        m_log = m_dir.filePath(QStringLiteral("requests.jsonl"));
        m_process.start(testPython(), {sourcePath(QStringLiteral("tests/social/fake_game_server.py")), m_log});
        if (!m_process.waitForStarted()) {
            *error = m_process.errorString();
            return false;
        }
        (void)pm::test::waitFor([this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; });
        m_port = m_process.canReadLine() ? m_process.readLine().trimmed().toInt() : 0;
        if (m_port <= 0)
            *error = QString::fromUtf8(m_process.readAllStandardError());
        return m_port > 0;
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    // "http://127.0.0.1:<port>"
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString logPath() const { return m_log; }
    // Every logged request and stream event, in the order the server logged them.
    QList<QJsonObject> logged() const
    {
        QFile f(m_log);
        QList<QJsonObject> out;
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        return out;
    }
    // The logged requests to `path` ("/v1/schedule"), oldest first.
    QList<QJsonObject> logged(const QString &path) const
    {
        QList<QJsonObject> out;
        for (const QJsonObject &o : logged())
            if (o.value(QStringLiteral("path")).toString() == path)
                out.append(o);
        return out;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_log;
    int m_port = 0;
};

} // namespace pm::test

// In a test function: skips the test where python3 lacks the server's modules, else starts
// SERVER and fails the test where it does not come up.
#define PM_START_FAKE_GAME_SERVER(SERVER)                                                       \
    do {                                                                                        \
        if (!pm::test::FakeGameServer::runnable())                                              \
            QSKIP("python3-aiohttp is needed for the fake game server");                        \
        QString startError;                                                                     \
        QVERIFY2((SERVER).start(&startError), qPrintable(startError));                          \
    } while (false)
