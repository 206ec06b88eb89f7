#include "FakeStrava.h"
#include "MemoryStore.h"

#include "strava/StravaAccount.h"
#include "strava/StravaCallback.h"
#include "strava/StravaLogin.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonArray>
#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <QUrlQuery>

using namespace pm::strava;

// Lets the QTest data table carry this type as a column. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(CallbackResult)

namespace {

// 64 characters, the length the listener test expects of a real state.
const QString kState = QString(64, u'a');
const QString kHost = QStringLiteral("127.0.0.1:5555");

// Builds a request head without the empty line that ends it. `hostLines` brings its own line ends,
// so a row can pass no Host line, one or two.
QString head(const QString &target, const QString &hostLines = QStringLiteral("Host: 127.0.0.1:5555\r\n"))
{
    return QStringLiteral("GET ") + target + QStringLiteral(" HTTP/1.1\r\n") + hostLines + QStringLiteral("Accept: */*");
}

// Catches the outcome of one asynchronous call. The callback from done() holds `this`, so a Waiter
// must stay in place and alive until the call has answered; wait() returns false when the time
// limit passes first.
struct Waiter
{
    std::optional<LoginOutcome> outcome;
    LoginDone done()
    {
        return [this](const LoginOutcome &o) { outcome = o; };
    }
    bool wait()
    {
        return pm::test::waitFor([this] { return outcome.has_value(); });
    }
};

// An encoded record as an earlier sign-in would have left it. The same arguments give the same
// bytes, which lets a test show that a record was not touched. The leading zeros of "0042" show
// that the client id is kept as text.
QByteArray storedAccount(double expiresAt, const QString &access = QStringLiteral("stored-access"))
{
    return account::encode({QStringLiteral("0042"), QStringLiteral("s3cret"),
                            {access, QStringLiteral("stored-refresh"), expiresAt, QStringLiteral("activity:write")}});
}

double now() { return double(QDateTime::currentSecsSinceEpoch()); }

} // namespace

class LoginTest : public QObject
{
    Q_OBJECT

private slots:
    void errorsHaveTheirMessages()
    {
        // The wording is compared in full, so a changed message has to be changed here too.
        QCOMPARE(message(StravaLoginError::keychain), QStringLiteral("Couldn\u2019t access the keyring. Check your keyring and try again."));
        QCOMPARE(message(StravaLoginError::scope), QStringLiteral("Strava didn\u2019t grant permission to upload activities. Connect again and allow uploads."));
        QCOMPARE(message(StravaLoginError::disconnected), QStringLiteral("Connect Strava for this rider first."));
    }

    // Most rows change one thing in an otherwise good request, so a failing row points at one
    // rule. `invalid` stands for a request that is not our redirect at all, `failure` for a real
    // redirect that brings no usable grant.
    void parsing_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<CallbackResult>("result");
        const QString ok = "/strava/callback?state=" + kState + "&code=abc&scope=read,activity:write";
        QTest::newRow("code") << head(ok) << CallbackResult::authorized("abc");
        // Header names match in any case, and the tab and the space around the value are trimmed.
        QTest::newRow("host name in capitals") << head(ok, "HOST:\t127.0.0.1:5555 \r\n") << CallbackResult::authorized("abc");
        // Exactly one Host line has to be there and equal kHost, port included. Repeating the
        // right one is refused just as leaving it out is.
        QTest::newRow("two hosts") << head(ok, "Host: 127.0.0.1:5555\r\nHost: 127.0.0.1:5555\r\n") << CallbackResult::invalid();
        QTest::newRow("localhost") << head(ok, "Host: localhost:5555\r\n") << CallbackResult::invalid();
        QTest::newRow("host without port") << head(ok, "Host: 127.0.0.1\r\n") << CallbackResult::invalid();
        QTest::newRow("no host") << head(ok, "") << CallbackResult::invalid();
        // Replaces the first three characters, so "GET /strava" becomes "PUT /strava"; any method
        // but GET would do for this row.
        QTest::newRow("post") << QString(head(ok)).replace(0, 3, "PUT") << CallbackResult::invalid();
        QTest::newRow("http/1.0") << QString(head(ok)).replace("HTTP/1.1", "HTTP/1.0") << CallbackResult::invalid();
        QTest::newRow("other path") << head("/strava/callbackx?state=" + kState + "&code=a&scope=activity:write") << CallbackResult::invalid();
        // Still 64 characters and different only in the last one, so neither a length check nor a
        // prefix check would catch it.
        QTest::newRow("state off by one") << head("/strava/callback?state=" + kState.left(63) + "b&code=abc&scope=activity:write") << CallbackResult::invalid();
        QTest::newRow("state twice") << head("/strava/callback?state=" + kState + "&state=" + kState + "&code=abc&scope=activity:write") << CallbackResult::invalid();
        QTest::newRow("fragment") << head(ok + "#x") << CallbackResult::invalid();
        QTest::newRow("empty code") << head("/strava/callback?state=" + kState + "&code=&scope=activity:write") << CallbackResult::invalid();
        // An error parameter wins over a code that comes with it. Its presence is what counts: the
        // next row has an empty value and is denied as well.
        QTest::newRow("error with code") << head("/strava/callback?state=" + kState + "&code=abc&error=access_denied") << CallbackResult::failure(StravaLoginError::denied);
        QTest::newRow("empty error") << head("/strava/callback?state=" + kState + "&error=") << CallbackResult::failure(StravaLoginError::denied);
        // State and code are right here, so the answer is the scope error and not `invalid`. The
        // row without any scope ends the same way.
        QTest::newRow("read only") << head("/strava/callback?state=" + kState + "&code=abc&scope=read") << CallbackResult::failure(StravaLoginError::scope);
        // The plus separates the two scopes as a comma does, so activity:write is found.
        QTest::newRow("plus stays plus") << head("/strava/callback?state=" + kState + "&code=abc&scope=read+activity:write") << CallbackResult::authorized("abc");
        // Values are percent-decoded before use: the code "a%2Fb" becomes "a/b", and the scope is
        // split after %2C has become a comma.
        QTest::newRow("encoded comma") << head("/strava/callback?state=" + kState + "&code=a%2Fb&scope=read%2Cactivity%3Awrite") << CallbackResult::authorized("a/b");
        QTest::newRow("no scope") << head("/strava/callback?state=" + kState + "&code=abc") << CallbackResult::failure(StravaLoginError::scope);
    }
    void parsing()
    {
        QFETCH(QString, request);
        QFETCH(CallbackResult, result);
        QCOMPARE(StravaCallback::parseCallback(request, kHost, kState), result);
    }

    void formEncoding()
    {
        // A space becomes %20 and not "+", while a real plus becomes %2B, so the two cannot be
        // mixed up. The characters ~ - . _ stay as they are.
        QCOMPARE(formBody({{"code", QStringLiteral("a b+c/d~e-f.g_h")}}), QByteArray("code=a%20b%2Bc%2Fd~e-f.g_h"));
        // Letters of any script stay as their UTF-8 bytes; symbols are encoded per byte.
        QCOMPARE(formBody({{"k", QStringLiteral("\u00E9\u20AC")}, {"x", "1"}}),
                 QByteArray("k=\xC3\xA9%E2%82%AC&x=1"));
        // Space, comma, plus and tab all separate items, and the empty pieces at both ends are
        // dropped.
        QCOMPARE(scopeItems(QStringLiteral(" read,activity:write+x\ty ")),
                 QStringList({"read", "activity:write", "x", "y"}));
    }

    // A bad row spoils either the id or the secret and leaves the other valid, so the combined
    // result still tells which check refused.
    void validation_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "12345" << "abc" << true;
        // Zeros in front are fine as long as the number is not zero: "007" passes and "000" does
        // not.
        QTest::newRow("leading zeros") << "007" << "abc" << true;
        QTest::newRow("zero") << "000" << "abc" << false;
        QTest::newRow("letters") << "12a" << "abc" << false;
        QTest::newRow("signed") << "+12" << "abc" << false;
        // Twenty nines are more than the largest unsigned 64-bit number, 18446744073709551615.
        QTest::newRow("overflow") << "99999999999999999999" << "abc" << false;
        // These are digits in Unicode too, but only 0 to 9 are accepted.
        QTest::newRow("arabic digits") << QStringLiteral("\u0661\u0662") << "abc" << false;
        QTest::newRow("secret inner space") << "12" << "a b" << false;
        QTest::newRow("secret empty") << "12" << "" << false;
    }
    void validation()
    {
        QFETCH(QString, id);
        QFETCH(QString, secret);
        QFETCH(bool, valid);
        QCOMPARE(validClientID(id) && validSecret(secret), valid);
    }

    // The listener against raw sockets and curl.
    void listener()
    {
        // The production endpoint shapes the authorize URL here, and nothing is sent to it: the
        // opener below just records the URL and reports success.
        StravaCallback callback(StravaEndpoint::production());
        QUrl opened;
        std::optional<CallbackOutcome> outcome;
        callback.authorize("42", 60000, [&opened](const QUrl &u) { opened = u; return true; },
                           [&outcome](const CallbackOutcome &o) { outcome = o; });
        QTRY_VERIFY(!opened.isEmpty());
        const QUrlQuery q(opened);
        QCOMPARE(opened.path(), QStringLiteral("/oauth/authorize"));
        QCOMPARE(q.queryItemValue("client_id"), QStringLiteral("42"));
        QCOMPARE(q.queryItemValue("scope"), QStringLiteral("activity:write"));
        QCOMPARE(q.queryItemValue("approval_prompt"), QStringLiteral("force"));
        QCOMPARE(q.queryItemValue("state"), callback.state());
        QCOMPARE(callback.state().size(), 64);
        // The redirect names the numeric address, in line with the parser, which refuses a Host of
        // "localhost".
        QVERIFY(opened.toString().contains("redirect_uri=http://127.0.0.1:"));
        const quint16 port = redirectPort(opened);
        // host() is the value the Host line has to equal, so its port must be the one in the
        // redirect.
        QCOMPARE(callback.host(), QStringLiteral("127.0.0.1:%1").arg(port));

        // A wrong state gets the 400 page and the wait goes on.
        QByteArray answer = askListener(port, redirectRequest(opened, "state=x&code=abc&scope=activity:write").toUtf8());
        QVERIFY2(answer.startsWith("HTTP/1.1 400 Bad Request\r\n"), answer);
        QVERIFY(answer.endsWith("<p>Invalid request.</p>"));
        // `outcome` is still empty, so a stray request can neither end nor fail the sign-in.
        QVERIFY(!outcome);

        // A head in small pieces is assembled; a peer that is not 127.0.0.1 is cut off.
        QByteArray fromOther = askListener(port, redirectRequest(opened, "state=" + callback.state() + "&code=abc&scope=activity:write").toUtf8(),
                                   QHostAddress("127.0.0.2"));
        QVERIFY2(fromOther.isEmpty(), fromOther);
        QVERIFY(!outcome);

        // A head of 8192 bytes without its end is dropped without a reply.
        answer = askListener(port, "GET /strava/callback?" + QByteArray(9000, 'a'));
        QVERIFY2(answer.isEmpty(), answer.left(200).constData());

        // The right redirect, by curl: the 200 page and the code.
        QProcess curl;
        // curl writes its own Host line from the URL, and -i puts the response head into the
        // output so that the status and headers can be checked.
        curl.start("curl", {"-s", "-i", QStringLiteral("http://%1/strava/callback?state=%2&code=the-code&scope=read,activity:write")
                                             .arg(callback.host(), callback.state())});
        // The listener runs in this thread, so the wait has to keep the event loop going. A
        // blocking waitForFinished() would keep the listener from answering curl.
        QTRY_VERIFY(curl.state() == QProcess::NotRunning);
        const QByteArray page = curl.readAllStandardOutput();
        QVERIFY2(page.startsWith("HTTP/1.1 200 OK\r\n"), page);
        QVERIFY(page.contains("Content-Security-Policy: default-src 'none'; frame-ancestors 'none'\r\n"));
        QVERIFY(page.endsWith("<p>Return to pedalmoor to check your Strava connection.</p>"));
        QVERIFY(outcome);
        QCOMPARE(outcome->code, QStringLiteral("the-code"));

        // After the end nothing is answered any more.
        // (the listener is closed, so the connection is refused or cut off).
        answer = askListener(port, redirectRequest(opened, "state=" + callback.state() + "&code=abc&scope=activity:write").toUtf8());
        QVERIFY2(answer.isEmpty() || answer == "no connection", answer.constData());
    }

    void slowClientIsClosed()
    {
        StravaCallback callback(StravaEndpoint::production());
        QUrl opened;
        // The sign-in may take 60 s, far longer than one client gets, so the close seen below
        // belongs to the client's own limit.
        callback.authorize("42", 60000, [&opened](const QUrl &u) { opened = u; return true; }, [](const CallbackOutcome &) {});
        QTRY_VERIFY(!opened.isEmpty());
        QTcpSocket idle;
        idle.connectToHost(QHostAddress(QHostAddress::LocalHost), redirectPort(opened));
        QTRY_COMPARE(callback.clientCount(), 1);
        // The head is begun and never finished, so the listener has nothing it could answer.
        idle.write("GET /strava/callback?");
        // The listener gives it 5 s, then closes it without a reply.
        QTRY_COMPARE(idle.state(), QAbstractSocket::UnconnectedState);
        // The closed client is also gone from the listener's count, while the sign-in itself has
        // not timed out.
        QCOMPARE(callback.clientCount(), 0);
        QVERIFY(idle.readAll().isEmpty());
    }

    // Covers the two ends that need no request: an opener that reports failure ends with
    // `browser`, and one that reports success but is never followed by a redirect ends with
    // `timeout`, here after 200 ms.
    void browserRefusalAndTimeout()
    {
        StravaCallback refused(StravaEndpoint::production());
        std::optional<CallbackOutcome> outcome;
        refused.authorize("42", 60000, [](const QUrl &) { return false; }, [&outcome](const CallbackOutcome &o) { outcome = o; });
        QTRY_VERIFY(outcome);
        QCOMPARE(outcome->error, StravaLoginError::browser);

        StravaCallback slow(StravaEndpoint::production());
        // The variable is used twice; without the reset the next wait would pass at once on the
        // first outcome.
        outcome.reset();
        slow.authorize("42", 200, [](const QUrl &) { return true; }, [&outcome](const CallbackOutcome &o) { outcome = o; });
        QTRY_VERIFY(outcome);
        QCOMPARE(outcome->error, StravaLoginError::timeout);
    }

    // A whole sign-in against the fake Strava: the browser is a fake that follows the redirect.
    void signIn()
    {
        FakeStrava server;
        QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
        // `login` takes ownership of the store. The plain pointer is kept to look into it and is
        // valid as long as `login` lives.
        auto *store = new MemoryStore;
        StravaLogin login(std::unique_ptr<StravaCredentialStore>(store), followingBrowser("code=code-1&scope=read,activity:write"), server.endpoint());
        const QUuid rider = QUuid::createUuid();
        Waiter w;
        // The white space around both values is there on purpose: the checks below expect "0042"
        // and "s3cret", trimmed but with the leading zeros kept.
        login.connect(rider, " 0042\n", " s3cret ", w.done());
        QVERIFY(login.signingIn());
        // A second sign-in while one runs is refused at once.
        Waiter second;
        // Another rider is used, so the refusal shows that one sign-in at a time is allowed in
        // all, not one for each rider.
        login.connect(QUuid::createUuid(), "1", "x", second.done());
        QVERIFY(second.wait());
        QCOMPARE(second.outcome->error, StravaLoginError::busy);
        // During this wait the fake browser follows the redirect, the code is exchanged for tokens
        // and the record is saved. The server's log and the store are complete only afterwards.
        QVERIFY(w.wait());
        QVERIFY2(w.outcome->ok(), qPrintable(w.outcome->error ? message(*w.outcome->error) : "cancelled"));
        QVERIFY(!login.signingIn());

        const QJsonArray tokens = server.requests("/oauth/token");
        QCOMPARE(tokens.size(), 1);
        const QJsonObject form = tokens[0]["form"].toObject();
        // keys() is sorted, so this compares the whole form: a fifth field would fail the test as
        // well.
        QCOMPARE(form.keys(), QStringList({"client_id", "client_secret", "code", "grant_type"}));
        QCOMPARE(form["client_id"].toString(), QStringLiteral("0042"));
        QCOMPARE(form["client_secret"].toString(), QStringLiteral("s3cret"));
        QCOMPARE(form["grant_type"].toString(), QStringLiteral("authorization_code"));
        QCOMPARE(form["code"].toString(), QStringLiteral("code-1"));
        QVERIFY(tokens[0]["headers"]["Content-Type"].toString().startsWith("application/x-www-form-urlencoded"));

        // No reply was scripted, so the tokens are the server's own. The scope is the text the
        // redirect brought.
        const auto stored = account::decode(store->items.value(rider));
        QVERIFY(stored);
        QCOMPARE(stored->clientID, QStringLiteral("0042"));
        QCOMPARE(stored->secret, QStringLiteral("s3cret"));
        QVERIFY(stored->tokens.accessToken.startsWith("access-"));
        QCOMPARE(stored->tokens.scope, QStringLiteral("read,activity:write"));
    }

    // Token replies that fail: nothing is written, the earlier record stays.
    void signInFailures_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("error");
        // An hour ahead, so that rows using it fail for the reason in their name and not for an
        // expired token.
        const double later = now() + 3600;
        // A 401 or a 200 with an unusable body means `rejected`, while 302 and 500 count as
        // network errors. The errors travel as int, which QTest can print and compare without
        // further help.
        QTest::newRow("401") << fakeReply(401, QJsonObject{{"message", "Bad Request"}}) << int(StravaLoginError::rejected);
        QTest::newRow("302") << fakeReply(302, QJsonValue(), {{"Location", "https://127.0.0.1:1/"}}) << int(StravaLoginError::network);
        QTest::newRow("500") << fakeReply(500) << int(StravaLoginError::network);
        QTest::newRow("not json") << fakeReply(200, QStringLiteral("<html>")) << int(StravaLoginError::rejected);
        QTest::newRow("empty token") << fakeReply(200, QJsonObject{{"access_token", ""}, {"refresh_token", "r"}, {"expires_at", later}}) << int(StravaLoginError::rejected);
        QTest::newRow("expired") << fakeReply(200, QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"expires_at", now() - 5}}) << int(StravaLoginError::rejected);
        // The redirect has granted activity:write, but the reply names its own scope without it,
        // and the reply decides.
        QTest::newRow("no write scope") << fakeReply(200, QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"expires_at", later}, {"scope", "read activity:read"}}) << int(StravaLoginError::scope);
    }
    void signInFailures()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, error);
        FakeStrava server;
        QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
        server.script("token", {reply});
        auto *store = new MemoryStore;
        const QUuid rider = QUuid::createUuid();
        // Put in directly and not through save(), so `saves` stays at 0 and any later write shows.
        // Expiry at second 1 is long past.
        store->items.insert(rider, storedAccount(1));
        StravaLogin login(std::unique_ptr<StravaCredentialStore>(store), followingBrowser(), server.endpoint());
        Waiter w;
        login.connect(rider, "42", "secret", w.done());
        QVERIFY(w.wait());
        // A sign-in without an error would turn into `settings`, which no row expects, so an
        // unexpected success fails here.
        QCOMPARE(int(w.outcome->error.value_or(StravaLoginError::settings)), error);
        QCOMPARE(store->items.value(rider), storedAccount(1));
        QCOMPARE(store->saves, 0);
    }

    // Cancelling while the token request is on its way: no keyring write happens, also once the
    // server answers.
    void cancelMidExchange()
    {
        FakeStrava server;
        QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
        // A reply that would be accepted and saved if nobody cancelled, which gives the empty
        // store at the end its meaning. It is held so that the cancel comes between request and
        // answer.
        QJsonObject held = fakeReply(200, QJsonObject{{"access_token", "a"}, {"refresh_token", "r"}, {"expires_at", now() + 3600}});
        held.insert("hold", true);
        server.script("token", {held});
        auto *store = new MemoryStore;
        StravaLogin login(std::unique_ptr<StravaCredentialStore>(store), followingBrowser(), server.endpoint());
        Waiter w;
        login.connect(QUuid::createUuid(), "42", "secret", w.done());
        // Wait until the token request has reached the server, then cancel.
        QTRY_COMPARE(server.requests("/oauth/token").size(), 1);
        login.cancelSignIn();
        QVERIFY(w.wait());
        // Cancelling has its own flag in the outcome and is not reported as an error.
        QVERIFY(w.outcome->cancelled);
        // The sign-in is over for the caller although the server still holds its reply.
        QVERIFY(!login.signingIn());
        // The server answers now. The sign-in's connection ends only after an answer that reached
        // it has been handled (its session goes once the answer is read), so once the server has
        // seen that connection end, a write would have been made.
        server.release();
        QTRY_VERIFY(server.requests("/oauth/token").at(0)["closed"].toBool());
        QCOMPARE(store->saves, 0);
        QVERIFY(store->items.isEmpty());
    }

    void tokens()
    {
        FakeStrava server;
        QVERIFY2(server.problem().isEmpty(), qPrintable(server.problem()));
        auto *store = new MemoryStore;
        // No sign-in gets as far as the browser in this test, so the opener does nothing but
        // agree.
        StravaLogin login(std::unique_ptr<StravaCredentialStore>(store), [](const QUrl &) { return true; }, server.endpoint());
        const QUuid rider = QUuid::createUuid();

        // Without a record the answer is `disconnected`, which tells the caller that the rider has
        // to sign in first.
        Waiter none;
        login.accessToken(rider, false, none.done());
        QVERIFY(none.wait());
        QCOMPARE(none.outcome->error, StravaLoginError::disconnected);

        // A token with more than 60 s left is handed out as it is.
        store->items.insert(rider, storedAccount(now() + 120));
        Waiter fresh;
        login.accessToken(rider, false, fresh.done());
        QVERIFY(fresh.wait());
        QCOMPARE(fresh.outcome->token, QStringLiteral("stored-access"));
        QCOMPARE(server.requests("/oauth/token").size(), 0);

        // 60 s or less: one refresh, shared by two callers.
        store->items.insert(rider, storedAccount(now() + 59));
        QJsonObject held = fakeReply(200, QJsonObject{{"access_token", "new-access"}, {"refresh_token", "new-refresh"}, {"expires_at", now() + 3600}});
        // Holding the reply keeps the refresh running while the second caller and the sign-in
        // below arrive.
        held.insert("hold", true);
        server.script("token", {held});
        Waiter a, b;
        login.accessToken(rider, false, a.done());
        // The second call has to come after the refresh has begun, or the test would not show that
        // it joins one already running.
        QTRY_VERIFY(login.refreshing(rider));
        login.accessToken(rider, false, b.done());
        // A sign-in for a rider whose token is being refreshed is refused.
        Waiter busy;
        login.connect(rider, "1", "x", busy.done());
        QVERIFY(busy.wait());
        QCOMPARE(busy.outcome->error, StravaLoginError::busy);
        server.release();
        QVERIFY(a.wait());
        QVERIFY(b.wait());
        QCOMPARE(a.outcome->token, QStringLiteral("new-access"));
        QCOMPARE(b.outcome->token, QStringLiteral("new-access"));
        QVERIFY(!login.refreshing(rider));
        const QJsonArray sent = server.requests("/oauth/token");
        // The log covers the whole test so far. The fresh token added nothing to it, so this one
        // request served both callers.
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0]["form"]["grant_type"].toString(), QStringLiteral("refresh_token"));
        QCOMPARE(sent[0]["form"]["refresh_token"].toString(), QStringLiteral("stored-refresh"));
        // The refresh replaces the old refresh token in the record, and the client id next to it
        // is carried over.
        QCOMPARE(account::decode(store->items.value(rider))->tokens.refreshToken, QStringLiteral("new-refresh"));
        QCOMPARE(account::decode(store->items.value(rider))->clientID, QStringLiteral("0042"));

        // A refused refresh leaves the record and the rider stays connected.
        const QByteArray before = storedAccount(now() - 10);
        store->items.insert(rider, before);
        server.script("token", {fakeReply(401)});
        Waiter refused;
        login.accessToken(rider, false, refused.done());
        QVERIFY(refused.wait());
        QCOMPARE(refused.outcome->error, StravaLoginError::rejected);
        QCOMPARE(store->items.value(rider), before);
        std::optional<bool> connected;
        login.isConnected(rider, [&connected](bool c) { connected = c; });
        // This waits for an answer of either kind; the next line checks that the answer is yes.
        QTRY_VERIFY(connected);
        QVERIFY(*connected);

        // A record that does not decode, and an unreachable keyring.
        store->items.insert(rider, "{broken");
        Waiter broken;
        login.accessToken(rider, false, broken.done());
        QVERIFY(broken.wait());
        QCOMPARE(broken.outcome->error, StravaLoginError::keychain);
        store->failing = true;
        Waiter locked;
        login.accessToken(rider, false, locked.done());
        QVERIFY(locked.wait());
        QCOMPARE(locked.outcome->error, StravaLoginError::keychain);
        // Has to be switched back first, since a failing store would refuse the removal below too.
        store->failing = false;

        // Forget removes the item.
        std::optional<StoreResult> forgotten;
        login.forget(rider, [&forgotten](StoreResult r) { forgotten = r; });
        QTRY_VERIFY(forgotten);
        // The outer optional says that forget() has answered, and the empty inner one that it
        // succeeded.
        QVERIFY(!forgotten->has_value());
        QVERIFY(!store->items.contains(rider));
    }
};

QTEST_GUILESS_MAIN(LoginTest)
#include "tst_strava_login.moc"
