/*
 * Runs a scripted HTTPS server as a child process and lets the tests steer it over HTTPS. The
 * constructor makes a certificate chain in a temporary folder, starts the server and reads the
 * port from its first output line; endpoint() is built from that port and ca.pem, and control()
 * sends the scripting and log requests through it. When openssl or the server start fails, the
 * reason is in m_problem, so tests look at problem() first. The free functions play the browser's
 * part: they read the redirect address out of an authorize URL and send raw HTTP to it.
 */
#include "FakeStrava.h"

#include "support/TestPython.h"
#include "support/Waits.h"

#include <QEventLoop>
#include <QTest>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QTimer>

namespace {

// Works inside `dir`, so the relative file names in `args` land there. A timeout, a failed start
// or a non-zero exit code gives false and fills `problem`; success leaves it alone.
bool runOpenssl(const QStringList &args, const QString &dir, QString *problem)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(pm::test::waitLimitMs) || p.exitCode() != 0) {
        *problem = QStringLiteral("openssl failed: ") + QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
}

} // namespace

FakeStrava::FakeStrava()
{
    const QString d = m_dir.path();
    QFile ext(d + QStringLiteral("/server.ext"));
    if (!ext.open(QIODevice::WriteOnly))
        return;
    ext.write("subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
    ext.close();
    const QStringList ec{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                         QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    // Each step needs the files of the one before: the CA, then the server's key and request, then
    // the request signed with the CA's key. The || chain stops at the first failure and keeps its
    // message.
    if (!runOpenssl(QStringList{"req", "-x509"} + ec
                        + QStringList{"-keyout", "ca.key", "-out", "ca.pem", "-days", "2", "-subj", "/CN=pedalmoor test CA",
                                      "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                                      "keyUsage=critical,keyCertSign"},
                    d, &m_problem)
        || !runOpenssl(QStringList{"req"} + ec + QStringList{"-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1"},
                       d, &m_problem)
        || !runOpenssl({"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
                        "-out", "server.pem", "-days", "2", "-extfile", "server.ext"},
                       d, &m_problem))
        return;
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_server.start(testPython(), {QStringLiteral(PM_FAKE_STRAVA), d + "/server.pem", d + "/server.key"});
    if (!m_server.waitForStarted() || !m_server.waitForReadyRead(pm::test::waitLimitMs)) {
        m_problem = QStringLiteral("fake_strava.py did not start");
        return;
    }
    // "PORT 54321" gives 54321: the prefix is five characters long.
    const QByteArray line = m_server.readLine().trimmed();
    if (!line.startsWith("PORT ")) {
        m_problem = QStringLiteral("fake_strava.py said: ") + QString::fromUtf8(line);
        return;
    }
    m_port = line.mid(5).toInt();
}

FakeStrava::~FakeStrava()
{
    // Waits for the process to end before m_dir, destroyed after this body, removes its
    // certificate files.
    m_server.kill();
    m_server.waitForFinished(pm::test::waitLimitMs);
}

pm::strava::StravaEndpoint FakeStrava::endpoint() const
{
    return {QUrl(QStringLiteral("https://127.0.0.1:%1").arg(m_port)),
            QSslCertificate::fromPath(m_dir.path() + QStringLiteral("/ca.pem"))};
}

// Blocks in a local event loop, so code under test in this thread keeps running meanwhile. At the
// time limit it returns what has arrived, which may be nothing.
QByteArray FakeStrava::control(const QByteArray &method, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(endpoint().url(path));
    endpoint().secure(request);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(pm::test::waitLimitMs, &loop, &QEventLoop::quit);
    loop.exec();
    const QByteArray out = reply->readAll();
    delete reply;
    return out;
}

void FakeStrava::script(const QString &kind, const QJsonArray &replies)
{
    control("POST", QStringLiteral("/_script/") + kind, QJsonDocument(replies).toJson(QJsonDocument::Compact));
}

void FakeStrava::release()
{
    control("POST", QStringLiteral("/_release"));
}

QJsonArray FakeStrava::requests()
{
    // An answer that is not JSON, such as an empty one after a timeout, gives an empty array.
    return QJsonDocument::fromJson(control("GET", QStringLiteral("/_log"))).array();
}

QJsonArray FakeStrava::requests(const QString &path)
{
    QJsonArray out;
    for (const QJsonValue v : requests()) {
        if (v[QStringLiteral("path")].toString() == path)
            out.append(v);
    }
    return out;
}

void FakeStrava::reset()
{
    control("POST", QStringLiteral("/_reset"));
}

QJsonObject fakeReply(int status, const QJsonValue &body, const QJsonObject &headers)
{
    QJsonObject o{{QStringLiteral("status"), status}, {QStringLiteral("headers"), headers}};
    // fakeReply(500) therefore has "status" and "headers" but no "body" key.
    if (!body.isUndefined() && !body.isNull())
        o.insert(QStringLiteral("body"), body);
    return o;
}

QByteArray askListener(quint16 port, const QByteArray &bytes, const QHostAddress &from)
{
    QTcpSocket socket;
    // Binding first sets the source address, so the listener can be shown a peer such as
    // 127.0.0.2.
    if (from != QHostAddress(QHostAddress::LocalHost))
        socket.bind(from);
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!pm::test::waitFor([&socket] { return socket.state() == QAbstractSocket::ConnectedState; }))
        return "no connection";
    socket.write(bytes);
    QByteArray answer;
    // Whatever arrived before the deadline is the answer, closed or not.
    (void)pm::test::waitFor([&] {
        answer += socket.readAll();
        return socket.state() == QAbstractSocket::UnconnectedState;
    });
    return answer + socket.readAll();
}

quint16 redirectPort(const QUrl &authorize)
{
    return quint16(QUrl(QUrlQuery(authorize).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded)).port());
}

QString redirectRequest(const QUrl &authorize, const QString &query)
{
    // Only the authority comes from redirect_uri, and it becomes the Host line; the path is fixed.
    // `query` goes in as it is, so callers encode it themselves.
    const QUrl redirect(QUrlQuery(authorize).queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded));
    return QStringLiteral("GET /strava/callback?") + query + QStringLiteral(" HTTP/1.1\r\nHost: ") + redirect.authority()
           + QStringLiteral("\r\n\r\n");
}

std::function<bool(const QUrl &)> followingBrowser(const QString &query)
{
    return [query](const QUrl &u) {
        const QString full = QStringLiteral("state=") + QUrlQuery(u).queryItemValue(QStringLiteral("state")) + u'&' + query;
        // The timer fires after this call has returned, so `u` and `full` are captured by value.
        QTimer::singleShot(0, [u, full] { askListener(redirectPort(u), redirectRequest(u, full).toUtf8()); });
        return true;
    };
}
