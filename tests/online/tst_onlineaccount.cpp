/*
 * Checks the parts of the online account code that can be tried without a network: which server
 * addresses are accepted, how account and ranking requests are built, and how a reply's status is
 * judged. An address passes OnlineServer::fromAddress() before the ranking requests use it, while
 * account requests start from a plain URL. Building an account request and judging a reply both
 * return a variant holding either the result or an OnlineError, whose text is compared in full.
 */
#include "online/OnlineAccess.h"
#include "online/OnlineServer.h"
#include "online/OnlineSession.h"
#include "online/OnlineTexts.h"
#include "ride/RideWorld.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace pm;

class TestOnlineAccount : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("accepted"); // empty: refused
        QTest::newRow("https, blanks, upper host, slash") << "  https://Game.Example.COM/ \n" << "https://Game.Example.COM";
        QTest::newRow("upper scheme, port") << "HTTPS://example.com:8443" << "https://example.com:8443";
        QTest::newRow("localhost with port") << "http://localhost:8080" << "http://localhost:8080";
        QTest::newRow("loopback") << "http://127.0.0.1" << "http://127.0.0.1";
        QTest::newRow("IPv6 loopback") << "http://[::1]:9000" << "http://[::1]:9000";
        QTest::newRow("shared range low") << "http://100.64.0.1" << "http://100.64.0.1";
        QTest::newRow("shared range high") << "http://100.127.255.255" << "http://100.127.255.255";
        QTest::newRow("port 65535") << "https://example.com:65535" << "https://example.com:65535";
        QTest::newRow("above the range") << "http://100.128.0.1" << "";
        QTest::newRow("below the range") << "http://100.63.255.255" << "";
        // Some parsers read 064 as octal 52, so one text could name two hosts; it is refused.
        QTest::newRow("leading zero") << "http://100.064.0.1" << "";
        QTest::newRow("private network") << "http://10.0.0.2" << "";
        QTest::newRow("public name") << "http://example.com" << "";
        QTest::newRow("five parts") << "http://100.64.0.1.5" << "";
        QTest::newRow("path") << "https://example.com/api" << "";
        // A bare question mark or hash carries an empty part, which is not the same as no part,
        // and it is refused like a filled one.
        QTest::newRow("empty query") << "https://example.com?" << "";
        QTest::newRow("query") << "https://example.com/?a=1" << "";
        QTest::newRow("fragment") << "https://example.com#top" << "";
        QTest::newRow("empty fragment") << "https://example.com#" << "";
        QTest::newRow("user") << "https://me@example.com" << "";
        QTest::newRow("empty user") << "https://@example.com" << "";
        QTest::newRow("user and password") << "https://me:pw@example.com" << "";
        // Ports run from 1 to 65535. A colon without a number is refused too, although the address
        // would pass without the colon.
        QTest::newRow("port 0") << "https://example.com:0" << "";
        QTest::newRow("port 65536") << "https://example.com:65536" << "";
        QTest::newRow("empty port") << "https://example.com:" << "";
        QTest::newRow("ftp") << "ftp://example.com" << "";
        QTest::newRow("ws") << "ws://localhost" << "";
        QTest::newRow("no scheme") << "example.com" << "";
        QTest::newRow("inner blank") << "https://exa mple.com" << "";
        QTest::newRow("no host") << "https://" << "";
        QTest::newRow("empty") << "" << "";
    }
    void addresses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, accepted);
        const auto server = OnlineServer::fromAddress(typed);
        // A refusal is an empty optional, turned here into the empty string that stands for it in
        // the table.
        QCOMPARE(server ? server->text() : QString(), accepted);
        if (server) {
            QVERIFY(server->url().isValid());
            QCOMPARE(server->url(QStringLiteral("/v1/guest")).path(), QStringLiteral("/v1/guest"));
        }
    }

    void refusedAddressText()
    {
        QCOMPARE(onlinetext::refusedAddress,
                 QStringLiteral("Use HTTPS for public servers. HTTP is limited to loopback and Tailscale addresses."));
    }

    void plainHttpHosts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("[::1]") << "[::1]" << true;
        QTest::newRow("::1 without brackets") << "::1" << false;
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("127.0.0.2") << "127.0.0.2" << false;
        QTest::newRow("100.64.0.0") << "100.64.0.0" << true;
        QTest::newRow("+100.64.0.1") << "+100.64.0.1" << false;
        QTest::newRow("100.64.0") << "100.64.0" << false;
        QTest::newRow("100.64.0.256") << "100.64.0.256" << false;
        QTest::newRow("100.64..1") << "100.64..1" << false;
    }
    void plainHttpHosts()
    {
        QFETCH(QString, host);
        QFETCH(bool, allowed);
        QCOMPARE(OnlineServer::allowsHTTP(host), allowed);
    }

    void accessLabels()
    {
        QCOMPARE(onlineaccess::allCases(), (QList<OnlineAccess>{OnlineAccess::guest, OnlineAccess::login, OnlineAccess::registration}));
        QCOMPARE(onlineaccess::label(OnlineAccess::guest), QStringLiteral("Guest"));
        QCOMPARE(onlineaccess::label(OnlineAccess::login), QStringLiteral("Sign in"));
        QCOMPARE(onlineaccess::label(OnlineAccess::registration), QStringLiteral("Sign up"));
        QCOMPARE(onlineaccess::fromLabel(QStringLiteral("Sign up")), std::optional(OnlineAccess::registration));
        // Labels are matched with their case, so "sign up" finds nothing.
        QVERIFY(!onlineaccess::fromLabel(QStringLiteral("sign up")));
    }

    // The username is trimmed and lower-cased, and its length is taken after trimming: "  ab  "
    // counts as two characters. 24 pass and 25 do not. The password is kept as typed and its
    // minimum is measured in UTF-8 bytes, so "éééé" passes with 8 where "1234567" fails with 7.
    // The name is trimmed and checked for sign-up alone, where it may be empty or have up to 30
    // characters.
    void accountRequests_data()
    {
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error"); // empty: built
        QTest::addColumn<QString>("body");
        const int login = int(OnlineAccess::login), reg = int(OnlineAccess::registration), guest = int(OnlineAccess::guest);
        const QString bu = onlinetext::badUsername, bp = onlinetext::badPassword, bn = onlinetext::badDisplayName;
        QTest::newRow("guest ignores fields") << guest << "x" << "" << "@@" << "" << "{}";
        QTest::newRow("login") << login << "  Rider_9 " << "password" << "" << "" << R"({"password":"password","username":"rider_9"})";
        QTest::newRow("two characters") << login << "ab" << "password" << "" << bu << "";
        QTest::newRow("two with blanks") << login << "  ab  " << "password" << "" << bu << "";
        QTest::newRow("three") << login << "abc" << "password" << "" << "" << R"({"password":"password","username":"abc"})";
        QTest::newRow("24") << login << QString(24, 'a') << "password" << "" << "" << QStringLiteral(R"({"password":"password","username":"%1"})").arg(QString(24, 'a'));
        QTest::newRow("25") << login << QString(25, 'a') << "password" << "" << bu << "";
        QTest::newRow("hyphen") << login << "ab-c" << "password" << "" << bu << "";
        QTest::newRow("non-ASCII letter") << login << "abcé" << "password" << "" << bu << "";
        // Both fields are bad and the username error must win, so the order of the checks matters.
        QTest::newRow("username first") << login << "a" << "short" << "" << bu << "";
        QTest::newRow("password 7") << login << "abc" << "1234567" << "" << bp << "";
        QTest::newRow("password four wide") << login << "abc" << "éééé" << "" << "" << R"({"password":"éééé","username":"abc"})";
        QTest::newRow("password 129 bytes") << login << "abc" << QString(129, 'p') << "" << bp << "";
        QTest::newRow("password blanks kept") << login << "abc" << " pass word " << "" << "" << R"({"password":" pass word ","username":"abc"})";
        QTest::newRow("sign up") << reg << "abc" << "password" << " Ana " << "" << R"({"name":"Ana","password":"password","username":"abc"})";
        QTest::newRow("empty name") << reg << "abc" << "password" << "" << "" << R"({"name":"","password":"password","username":"abc"})";
        QTest::newRow("30 scalars") << reg << "abc" << "password" << QString(30, 'n') << "" << QStringLiteral(R"({"name":"%1","password":"password","username":"abc"})").arg(QString(30, 'n'));
        QTest::newRow("31 scalars") << reg << "abc" << "password" << QString(31, 'n') << bn << "";
        QTest::newRow("at sign") << reg << "abc" << "password" << "a@b" << bn << "";
        // U+200B is a zero-width space; a name holding it would look the same as one without it.
        QTest::newRow("format character") << reg << "abc" << "password" << QStringLiteral("a\u200Bb") << bn << "";
        QTest::newRow("inner line break") << reg << "abc" << "password" << QStringLiteral("a\nb") << bn << "";
        QTest::newRow("login ignores name") << login << "abc" << "password" << "a@b" << "" << R"({"password":"password","username":"abc"})";
    }
    void accountRequests()
    {
        QFETCH(int, access);
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QFETCH(QString, body);
        // The address is never contacted, because the request is built but not sent.
        const QUrl server(QStringLiteral("http://127.0.0.1:9"));
        const auto r = makeAccountRequest(server, OnlineAccess(access), username, password, name);
        // Refused rows end in this branch, since they have no request to inspect. The alternative
        // is checked before std::get, which throws when the variant holds the other one.
        if (!error.isEmpty()) {
            QVERIFY(std::holds_alternative<OnlineError>(r));
            QCOMPARE(std::get<OnlineError>(r).description(), error);
            return;
        }
        QVERIFY(std::holds_alternative<OnlineRequest>(r));
        const OnlineRequest &req = std::get<OnlineRequest>(r);
        QCOMPARE(req.method, QByteArray("POST"));
        // The body is compared as text, so the keys must come in alphabetical order and without
        // spaces.
        QCOMPARE(QString::fromUtf8(req.body), body);
        QCOMPARE(req.headers.size(), 1);
        QCOMPARE(req.header("Content-Type"), QByteArray("application/json"));
        // These requests are made to obtain access, so they carry no token yet.
        QVERIFY(!req.hasAuthorization());
        const char *paths[] = {"/v1/guest", "/v1/login", "/v1/register"};
        // The access value is the index, so guest, login and registration must stay numbered 0, 1
        // and 2.
        QCOMPARE(req.url.path(), QString::fromLatin1(paths[access]));
        const QNetworkRequest n = req.networkRequest();
        // A redirect is not followed but comes back as a status, and accountStatuses() expects a
        // 301 to be a bad response. The two settings after it keep cached replies and stored
        // cookies out of the exchange.
        QCOMPARE(n.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(), int(QNetworkRequest::ManualRedirectPolicy));
        QCOMPARE(n.attribute(QNetworkRequest::CacheLoadControlAttribute).toInt(), int(QNetworkRequest::AlwaysNetwork));
        QCOMPARE(n.attribute(QNetworkRequest::CookieLoadControlAttribute).toInt(), int(QNetworkRequest::Manual));
    }

    void rankingRequests()
    {
        const auto server = *OnlineServer::fromAddress(QStringLiteral("https://example.com"));
        const OnlineRequest leaders = leadersRequest(server, QStringLiteral("tok"), RideWorld(RideWorld::Kind::vuraz));
        // The world goes into the query and the token into a header, so the token does not show up
        // in the address.
        QCOMPARE(leaders.url.toString(), QStringLiteral("https://example.com/v1/leaders?world=vuraz"));
        QCOMPARE(leaders.header("Authorization"), QByteArray("Bearer tok"));
        const OnlineRequest me = statsRequest(server, QStringLiteral("tok"), RideWorld(RideWorld::Kind::vuraz));
        QCOMPARE(me.url.toString(), QStringLiteral("https://example.com/v1/me?world=vuraz"));
        QVERIFY(me.hasAuthorization());
    }

    // A 401 has two meanings: with a token the session has ended, without one the credentials were
    // wrong. A 403 gives the credentials text even with a token. 500 and 599 are the ends of the
    // server error range, and 600 already gets the bad response text.
    void accountStatuses_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("authorized");
        QTest::addColumn<QString>("text"); // empty: the body
        QTest::newRow("200") << 200 << false << "";
        QTest::newRow("204") << 204 << true << "";
        QTest::newRow("301") << 301 << false << onlinetext::badResponse;
        QTest::newRow("304") << 304 << true << onlinetext::badResponse;
        QTest::newRow("400") << 400 << false << "Check the username, password and display name.";
        QTest::newRow("401 with token") << 401 << true << "Session expired. Please join again.";
        QTest::newRow("401 without token") << 401 << false << "Check your username and password and try again.";
        QTest::newRow("403") << 403 << true << "Check your username and password and try again.";
        QTest::newRow("404") << 404 << true << onlinetext::badResponse;
        QTest::newRow("409") << 409 << false << "Username already taken. Try another or sign in.";
        QTest::newRow("429") << 429 << false << "Too many requests. Wait a minute before trying again.";
        QTest::newRow("500") << 500 << false << "Server unavailable. Try again shortly.";
        QTest::newRow("599") << 599 << false << "Server unavailable. Try again shortly.";
        QTest::newRow("600") << 600 << false << onlinetext::badResponse;
    }
    void accountStatuses()
    {
        QFETCH(int, status);
        QFETCH(bool, authorized);
        QFETCH(QString, text);
        const auto judged = judgeAccountReply(HttpReply{status, "{}"}, authorized);
        // std::get throws if the variant holds the other alternative, so a wrongly judged status
        // fails the test in both branches.
        if (text.isEmpty())
            QCOMPARE(std::get<QByteArray>(judged), QByteArray("{}"));
        else
            QCOMPARE(std::get<OnlineError>(judged).description(), text);
        // The whole error value is compared here, not just its text, so an expired session must
        // equal the dedicated expired() error.
        if (status == 401 && authorized)
            QCOMPARE(std::get<OnlineError>(judged), OnlineError::expired());
    }
};

QTEST_GUILESS_MAIN(TestOnlineAccount)
#include "tst_onlineaccount.moc"
