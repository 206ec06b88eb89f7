/*
 * Checks the upload client and its receipts from the inside out: first the plain functions that
 * parse a reply, sort a status code and work out a retry delay, then whole requests to a fake
 * server over TLS, and last the receipt files on disk. Most tests are tables, where a slot ending
 * in _data fills the rows and the slot of the same name runs once per row, fetching the columns by
 * name. The client answers through a callback, and await() turns that into a plain return value.
 * Each test builds its own server, client and folder, so the order of the tests does not matter.
 */
#include "FakeStrava.h"

#include "strava/StravaUpload.h"
#include "strava/UploadReceipt.h"

#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <optional>

using namespace pm::strava;

namespace {

// Keeps the table rows below short. The order of the pairs is kept.
HeaderList headers(std::initializer_list<std::pair<const char *, const char *>> list)
{
    HeaderList out;
    for (const auto &[k, v] : list)
        out.append({QByteArray(k), QByteArray(v)});
    return out;
}

// Runs one client call to its end.
UploadOutcome await(const std::function<void(UploadDone)> &call)
{
    // Empty means that no answer has come yet. The callback writes into this local by reference,
    // which also works when the client answers before call() returns, as the wait then ends at
    // once.
    std::optional<UploadOutcome> result;
    call([&result](const UploadOutcome &o) { result = o; });
    // On a timeout the outcome has neither a status nor a failure, only a text, so a test that
    // expects one of the two fails with a message and does not hang.
    if (!pm::test::waitFor([&result] { return result.has_value(); }))
        return {std::nullopt, std::nullopt, QStringLiteral("no answer within 30 s"), {}};
    return *result;
}

} // namespace

// Holds no members: whatever a test needs is local to its slot and gone when the slot returns.
class UploadTest : public QObject
{
    Q_OBJECT

private slots:
    void envelope_data()
    {
        // For rows that are not valid the last three columns are only fillers, because envelope()
        // returns before it fetches them.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("upload");
        QTest::addColumn<qint64>("activity"); // 0: none
        QTest::addColumn<QString>("error");   // empty: none
        QTest::newRow("id wins over id_str") << QByteArray(R"({"id":7,"id_str":"8","status":"s"})") << true << qint64(7) << qint64(0) << "";
        // A null id counts as absent, so the text form is used instead.
        QTest::newRow("null id, id_str 42") << QByteArray(R"({"id":null,"id_str":"42","status":"any"})") << true << qint64(42) << qint64(0) << "";
        QTest::newRow("id_str with plus") << QByteArray(R"({"id_str":"+43","status":"s"})") << true << qint64(43) << qint64(0) << "";
        QTest::newRow("id_str negative") << QByteArray(R"({"id_str":"-4","status":"s"})") << false << qint64(0) << qint64(0) << "";
        // This is 2^63, one more than a signed 64-bit number holds. It must be refused and not
        // wrap round to a negative id.
        QTest::newRow("id_str overflow") << QByteArray(R"({"id_str":"9223372036854775808","status":"s"})") << false << qint64(0) << qint64(0) << "";
        QTest::newRow("id_str not digits") << QByteArray(R"({"id_str":"4 2","status":"s"})") << false << qint64(0) << qint64(0) << "";
        QTest::newRow("no id at all") << QByteArray(R"({"status":"s"})") << false << qint64(0) << qint64(0) << "";
        QTest::newRow("id 0") << QByteArray(R"({"id":0,"status":"s"})") << false << qint64(0) << qint64(0) << "";
        // An activity id of 0 spoils the whole reply, while null in the next row only means that
        // there is no activity yet.
        QTest::newRow("activity 0") << QByteArray(R"({"id":5,"activity_id":0,"status":"s"})") << false << qint64(0) << qint64(0) << "";
        QTest::newRow("activity null") << QByteArray(R"({"id":5,"activity_id":null,"status":"s"})") << true << qint64(5) << qint64(0) << "";
        QTest::newRow("no status") << QByteArray(R"({"id":5})") << false << qint64(0) << qint64(0) << "";
        QTest::newRow("status wrong type") << QByteArray(R"({"id":5,"status":3})") << false << qint64(0) << qint64(0) << "";
        // The doubled backslash puts a JSON line break into the text. Once trimmed nothing is
        // left, and an error without text counts as no error.
        QTest::newRow("error blank") << QByteArray("{\"id\":5,\"status\":\"s\",\"error\":\"  \\n \"}") << true << qint64(5) << qint64(0) << "";
        QTest::newRow("error trimmed") << QByteArray("{\"id\":5,\"status\":\"s\",\"error\":\" duplicate of 9\\n\"}") << true << qint64(5) << qint64(0) << "duplicate of 9";
        QTest::newRow("activity") << QByteArray(R"({"id":5,"status":"ready","activity_id":99})") << true << qint64(5) << qint64(99) << "";
        // A fraction is refused and not cut down to 5.
        QTest::newRow("fractional id") << QByteArray(R"({"id":5.5,"status":"s"})") << false << qint64(0) << qint64(0) << "";
        QTest::newRow("not json") << QByteArray("<html>") << false << qint64(0) << qint64(0) << "";
    }
    void envelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        const auto status = upload::parseEnvelope(body);
        // Presence is compared first, for valid and invalid rows alike. The fields may only be
        // touched once a status is known to be there.
        QCOMPARE(status.has_value(), valid);
        if (!valid)
            return;
        QFETCH(qint64, upload);
        QFETCH(qint64, activity);
        QFETCH(QString, error);
        QCOMPARE(status->upload, upload);
        QCOMPARE(status->activity.value_or(0), activity);
        QCOMPARE(status->error.value_or(QString()), error);
    }

    void statusCodes_data()
    {
        QTest::addColumn<int>("code");
        // The kind travels as an int so that -1 can stand beside the real kinds for a reply that
        // is no failure.
        QTest::addColumn<int>("kind"); // -1: a status
        QTest::addColumn<QString>("message");
        using K = UploadFailure::Kind;
        QTest::newRow("201") << 201 << -1 << "";
        QTest::newRow("429") << 429 << int(K::rateLimited) << QStringLiteral("Strava\u2019s request limit was reached. Try again later.");
        // 408 is grouped with 503 and not with the other 4xx codes: both count as a passing
        // outage.
        QTest::newRow("408") << 408 << int(K::unavailable) << "Strava is temporarily unavailable. Check your activities before retrying.";
        QTest::newRow("503") << 503 << int(K::unavailable) << "Strava is temporarily unavailable. Check your activities before retrying.";
        QTest::newRow("401") << 401 << int(K::unauthorized) << "Strava authorization expired. Reconnect your account.";
        QTest::newRow("403") << 403 << int(K::rejected) << "Strava denied access. Reconnect with permission to upload activities.";
        // Codes without a text of their own fall through to this one, which names the number. That
        // holds for a redirect and for an informational code as well as for a 404.
        QTest::newRow("302") << 302 << int(K::rejected) << "Strava rejected the request (HTTP 302).";
        QTest::newRow("404") << 404 << int(K::rejected) << "Strava rejected the request (HTTP 404).";
        QTest::newRow("100") << 100 << int(K::rejected) << "Strava rejected the request (HTTP 100).";
    }
    void statusCodes()
    {
        QFETCH(int, code);
        QFETCH(int, kind);
        QFETCH(QString, message);
        // The body is a well-formed status for each code, so the code alone decides the outcome: a
        // 302 is refused even though its body would parse.
        const UploadOutcome o = upload::classify(code, {}, R"({"id":1,"status":"s"})", 0);
        if (kind < 0) {
            QVERIFY(o.status);
            return;
        }
        QVERIFY(o.failure);
        QCOMPARE(int(o.failure->kind), kind);
        QCOMPARE(o.failure->message(), message);
    }

    void retryDelays_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<HeaderList>("headers");
        QTest::addColumn<double>("delay"); // -1: none
        // The server's own clock for most rows, 10:07:30 UTC. The expected delays are counted from
        // it.
        const char *date = "Tue, 10 Mar 2026 10:07:30 GMT";
        QTest::newRow("503 seconds") << 503 << headers({{"Retry-After", "120"}}) << 120.0;
        QTest::newRow("503 plus seconds") << 503 << headers({{"Retry-After", "+15"}}) << 15.0;
        // From 10:07:30 to 10:09:00 is 90 s. In the next row the date lies 7 min 30 s in the past,
        // which gives 0 and not a negative delay.
        QTest::newRow("503 date after") << 503 << headers({{"Date", date}, {"Retry-After", "Tue, 10 Mar 2026 10:09:00 GMT"}}) << 90.0;
        QTest::newRow("503 date before") << 503 << headers({{"Date", date}, {"Retry-After", "Tue, 10 Mar 2026 10:00:00 GMT"}}) << 0.0;
        QTest::newRow("503 neither") << 503 << headers({{"Retry-After", "soon"}}) << -1.0;
        // The first number of each pair belongs to the quarter hour and the second to the day.
        // Here 100 of 100 are used, so the wait runs to 10:15:00, which is 450 s.
        QTest::newRow("429 quarter hour") << 429 << headers({{"Date", date}, {"X-RateLimit-Limit", "100,500"}, {"X-RateLimit-Usage", "100,300"}}) << 450.0;
        // The daily 500 are used up, so the wait runs to midnight UTC: 86400 - 36450 = 49950 s.
        // The space after the comma in the limit must not matter.
        QTest::newRow("429 daily") << 429 << headers({{"Date", date}, {"X-RateLimit-Limit", "100, 500"}, {"X-RateLimit-Usage", "20,500"}}) << double(86400 - (10 * 3600 + 7 * 60 + 30));
        QTest::newRow("429 under limits") << 429 << headers({{"Date", date}, {"X-RateLimit-Limit", "100,500"}, {"X-RateLimit-Usage", "20,300"}}) << -1.0;
        // A limit with one number cannot be matched with a usage of two, so no delay is given at
        // all.
        QTest::newRow("429 single number") << 429 << headers({{"Date", date}, {"X-RateLimit-Limit", "100"}, {"X-RateLimit-Usage", "100,300"}}) << -1.0;
        QTest::newRow("429 read limit") << 429 << headers({{"Date", date}, {"X-ReadRateLimit-Limit", "100,500"}, {"X-ReadRateLimit-Usage", "100,1"}}) << 450.0;
        // The general limits are used up for the day, which means 49950 s, and the read limits
        // only for the quarter hour, which means 450 s. The longer wait must win, whichever is
        // looked at last.
        QTest::newRow("429 daily not lowered") << 429 << headers({{"Date", date}, {"X-RateLimit-Limit", "1,1"}, {"X-RateLimit-Usage", "1,1"}, {"X-ReadRateLimit-Limit", "1,9"}, {"X-ReadRateLimit-Usage", "1,1"}}) << double(86400 - (10 * 3600 + 7 * 60 + 30));
        // Exactly on a quarter hour the next one counts: from 10:15:00 to 10:30:00 is 900 s, not
        // 0.
        QTest::newRow("429 on boundary") << 429 << headers({{"Date", "Tue, 10 Mar 2026 10:15:00 GMT"}, {"X-RateLimit-Limit", "100,500"}, {"X-RateLimit-Usage", "100,1"}}) << 900.0;
        QTest::newRow("408 ignores rate limits") << 408 << headers({{"Date", date}, {"X-RateLimit-Limit", "100,500"}, {"X-RateLimit-Usage", "100,300"}}) << -1.0;
    }
    void retryDelays()
    {
        QFETCH(int, code);
        QFETCH(HeaderList, headers);
        QFETCH(double, delay);
        // The reference is the Date header; the machine's zone must not matter.
        const auto got = upload::retryDelay(code, headers, 1.0e9);
        // The 1.0e9 passed as the current time is far from the dates in the rows, so using it in
        // place of the Date header would show: it lies 100 s into a quarter hour, and the 450 s
        // row would come out as 800. No delay at all becomes the table's -1.
        QCOMPARE(got.value_or(-1.0), delay);
    }

    void httpDateIsUtcWhateverTheZone()
    {
        // The C library reads TZ again at tzset(), so the change takes effect within the running
        // process. A parser that took the time as local would be 8 hours, 28800 s, off in both
        // comparisons below.
        qputenv("TZ", "America/Los_Angeles");
        tzset();
        QCOMPARE(upload::parseHttpDate("Thu, 01 Jan 1970 00:01:00 GMT").value_or(-1), 60.0);
        QCOMPARE(upload::parseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT").value_or(-1), 784111777.0);
        // Another zone name is refused outright, not converted and not ignored.
        QVERIFY(!upload::parseHttpDate("Sun, 06 Nov 1994 08:49:37 PST"));
        // A day that does not exist is refused and does not roll over into March.
        QVERIFY(!upload::parseHttpDate("Sun, 31 Feb 1994 08:49:37 GMT"));
        qunsetenv("TZ");
        tzset();
    }

    // The token is placed in the Authorization header, where a line break would end the header and
    // start another. An empty token is refused too.
    void headerSafeTokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("safe");
        QTest::newRow("plain") << "abc123" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("space") << "ab c" << false;
        QTest::newRow("line break") << "ab\nc" << false;
        QTest::newRow("non-ascii") << QStringLiteral("ab\u00E9") << false;
        // These two are the last and the first printable ASCII characters after the space, so the
        // row covers both ends of the allowed range.
        QTest::newRow("tilde") << "~!" << true;
    }
    void headerSafeTokens()
    {
        QFETCH(QString, token);
        QFETCH(bool, safe);
        QCOMPARE(upload::isHeaderSafe(token), safe);
    }

    // Against the fake Strava over TLS: the body as an independent multipart parser reads it.
    void uploadsOverTls_data()
    {
        QTest::addColumn<bool>("realLife");
        // The names are compared as a list, so the order of the parts counts as well as their
        // presence.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("virtual") << false << QStringList{"data_type", "trainer", "name", "external_id", "file"};
        QTest::newRow("real life") << true << QStringList{"data_type", "visibility", "description", "name", "external_id", "file"};
    }
    void uploadsOverTls()
    {
        QFETCH(bool, realLife);
        QFETCH(QStringList, names);
        FakeStrava server;
        if (!server.problem().isEmpty())
            QFAIL(qPrintable(server.problem()));
        QNetworkAccessManager session;
        StravaUpload api(&session, server.endpoint());
        // Since 7 shares no factor with 256, each run of 256 bytes holds every byte value once,
        // among them 0, CR and LF. A body treated as text or ended at a zero byte would not arrive
        // with all its 5000 bytes.
        QByteArray fit(5000, '\0');
        for (int i = 0; i < fit.size(); ++i)
            fit[i] = char(i * 7);
        // The dot is outside ASCII and the quotes have a meaning in part headers. As a part's
        // value both must arrive unchanged.
        const QString name = QStringLiteral("Col du Test \u00B7 Morning \"ride\"");
        const UploadOutcome o = await([&](UploadDone d) { api.upload(fit, name, "ABC.fit", "tok", realLife, d); });
        QVERIFY(o.status);
        QCOMPARE(o.status->upload, 42);
        QVERIFY(!o.status->activity);
        QCOMPARE(o.status->status, QStringLiteral("Your activity is still being processed."));

        const QJsonArray seen = server.requests("/api/v3/uploads");
        // The log must hold exactly one request before its first entry is read as the upload just
        // made.
        QCOMPARE(seen.size(), 1);
        const QJsonObject request = seen[0].toObject();
        QCOMPARE(request["headers"]["Authorization"].toString(), QStringLiteral("Bearer tok"));
        QCOMPARE(request["headers"]["Accept"].toString(), QStringLiteral("application/json"));
        QCOMPARE(request["headers"]["Cache-Control"].toString(), QStringLiteral("no-store"));
        const QJsonObject multipart = request["multipart"].toObject();
        QVERIFY(multipart["closed"].toBool());
        const QString boundary = multipart["boundary"].toString();
        QVERIFY(boundary.startsWith("pedalmoor-"));
        // The prefix with its hyphen has 10 characters, and a UUID without braces has 36: 32
        // digits and 4 hyphens.
        QCOMPARE(boundary.size(), 10 + 36);
        // Upper-casing the whole string also changes the prefix, so that is put back. Equality
        // then means that the UUID part was in capitals already.
        QCOMPARE(boundary, boundary.toUpper().replace("PEDALMOOR-", "pedalmoor-"));
        const QJsonArray parts = multipart["parts"].toArray();
        QStringList got;
        for (const QJsonValue p : parts)
            got.append(p["name"].toString());
        QCOMPARE(got, names);
        QCOMPARE(parts[0]["value"].toString(), QStringLiteral("fit"));
        // Looked up by name because the position differs: the name is part 2 of a virtual upload
        // and part 3 of a Real Life one.
        QCOMPARE(parts[names.indexOf("name")]["value"].toString(), name);
        QCOMPARE(parts[names.indexOf("external_id")]["value"].toString(), QStringLiteral("ABC.fit"));
        // The file closes the body for both kinds.
        const QJsonValue file = parts.last();
        QCOMPARE(file["filename"].toString(), QStringLiteral("ride.fit"));
        QCOMPARE(file["type"].toString(), QStringLiteral("application/octet-stream"));
        QCOMPARE(file["size"].toInt(), fit.size());
        if (realLife) {
            QCOMPARE(parts[1]["value"].toString(), QStringLiteral("only_me"));
            QCOMPARE(parts[2]["value"].toString(), QStringLiteral("pedalmoor Real Life \u00B7 Indoor trainer effort. Map and elevation follow a simulated GPX route."));
        } else {
            // For a virtual ride part 1 is the trainer flag, where a Real Life ride has its
            // visibility. That is why the two branches read the same index and expect different
            // values.
            QCOMPARE(parts[1]["value"].toString(), QStringLiteral("1"));
        }

        // A second upload draws a new boundary.
        await([&](UploadDone d) { api.upload(fit, name, "ABC.fit", "tok", realLife, d); });
        // The server's log keeps growing, so entry 0 is still the first upload and entry 1 is the
        // new one.
        const QJsonArray again = server.requests("/api/v3/uploads");
        QVERIFY(again[1]["multipart"]["boundary"].toString() != boundary);
    }

    void repliesOverTls()
    {
        FakeStrava server;
        if (!server.problem().isEmpty())
            QFAIL(qPrintable(server.problem()));
        QNetworkAccessManager session;
        // One client serves all the steps below. Each step scripts its reply just before the call
        // that is to receive it, so the two have to stay together.
        StravaUpload api(&session, server.endpoint());

        // A refused redirect is not followed.
        server.script("upload", {fakeReply(302, QJsonValue(), {{"Location", "https://127.0.0.1:1/elsewhere"}})});
        UploadOutcome o = await([&](UploadDone d) { api.upload("x", "n", "e", "tok", false, d); });
        QVERIFY(o.failure);
        // The target is a port where a followed redirect would be expected to end in a connection
        // error. The HTTP 302 text together with an empty transport error shows that the client
        // stopped at the first reply.
        QCOMPARE(o.failure->message(), QStringLiteral("Strava rejected the request (HTTP 302)."));
        QVERIFY(o.transportError.isEmpty());

        // A status for another upload id.
        server.script("status", {fakeReply(200, QJsonObject{{"id", 43}, {"status", "s"}})});
        o = await([&](UploadDone d) { api.status(42, "tok", d); });
        QVERIFY(o.failure);
        // The reply is well formed, but it speaks of upload 43 where 42 was asked for. Accepting
        // it would put another upload's state on this ride.
        QCOMPARE(o.failure->kind, UploadFailure::Kind::invalidResponse);

        // Rate limited with a Retry-After date, read under a zone that is not UTC.
        qputenv("TZ", "Asia/Kolkata");
        tzset();
        server.script("status", {fakeReply(429, QJsonValue(), {{"Date", "Tue, 10 Mar 2026 10:07:30 GMT"},
                                                               {"Retry-After", "Tue, 10 Mar 2026 10:09:00 GMT"}})});
        o = await([&](UploadDone d) { api.status(42, "tok", d); });
        // The zone is put back before the checks, so that a failing check cannot leave it set for
        // the tests that follow.
        qunsetenv("TZ");
        tzset();
        QVERIFY(o.failure);
        QCOMPARE(o.failure->kind, UploadFailure::Kind::rateLimited);
        // From 10:07:30 to 10:09:00 is 90 s. If just one of the two dates were read as local time,
        // the result would be off by the zone's 5 h 30 min, or 19800 s.
        QCOMPARE(o.failure->retryAfter.value_or(-1), 90.0);

        // Nothing is sent for an unsafe token, an empty file or an id below 1.
        server.reset();
        o = await([&](UploadDone d) { api.upload("x", "n", "e", "to ken", false, d); });
        // A token that cannot go into a header is answered like an expired one, so the caller has
        // one case to handle: connect again.
        QCOMPARE(o.failure->kind, UploadFailure::Kind::unauthorized);
        o = await([&](UploadDone d) { api.upload({}, "n", "e", "tok", false, d); });
        // An empty file is reported as a problem of the file, apart from what Strava or the
        // network may say.
        QVERIFY(!o.fileError.isEmpty());
        o = await([&](UploadDone d) { api.status(0, "tok", d); });
        QCOMPARE(o.failure->kind, UploadFailure::Kind::invalidResponse);
        // Covers all three calls since the reset: each was answered by the client itself.
        QCOMPARE(server.requests().size(), 0);
    }

    void transportFailure()
    {
        // A certificate the client does not trust: the network layer's own error, no status.
        FakeStrava server;
        if (!server.problem().isEmpty())
            QFAIL(qPrintable(server.problem()));
        QNetworkAccessManager session;
        // Uses the same address but leaves out the endpoint's second value, so the certificate is
        // not accepted and the connection ends before there is any HTTP status.
        StravaUpload api(&session, {server.endpoint().base, {}});
        const UploadOutcome o = await([&](UploadDone d) { api.status(42, "tok", d); });
        // A transport error is an outcome of its own: no status, since nothing was parsed, and no
        // failure, since Strava never refused anything.
        QVERIFY(!o.status);
        QVERIFY(!o.failure);
        QVERIFY(!o.transportError.isEmpty());
    }

    // Reading checks the types only: an id is any integer a signed 64-bit one holds, exactly, in
    // whatever form the number is written; a fraction, a value past the range or another type is
    // no receipt.
    void receipts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<qint64>("upload");
        QTest::addColumn<qint64>("activity"); // 0: none
        // Kept apart from the ids because a receipt without a kind is still valid.
        QTest::addColumn<bool>("hasKind");
        const qint64 top = std::numeric_limits<qint64>::max();
        const qint64 bottom = std::numeric_limits<qint64>::min();
        QTest::newRow("upload only") << QByteArray(R"({"upload": 5})") << true << qint64(5) << qint64(0) << false;
        QTest::newRow("activity null") << QByteArray(R"({"upload": 5, "activity": null, "kind": "virtual"})") << true << qint64(5) << qint64(0) << true;
        QTest::newRow("activity") << QByteArray(R"({"upload": 5, "activity": 6, "other": 1})") << true << qint64(5) << qint64(6) << false;
        // The range of an id is no concern of the reader here, unlike parseEnvelope(), which
        // refuses an id of 0.
        QTest::newRow("ids below 1 load unchanged") << QByteArray(R"({"upload": 0, "activity": -3})") << true << qint64(0) << qint64(-3) << false;
        QTest::newRow("the ends of the range") << QByteArray(R"({"upload": 9223372036854775807, "activity": -9223372036854775808})") << true << top << bottom << false;
        QTest::newRow("the ends the other way") << QByteArray(R"({"activity": 9223372036854775807, "upload": -9223372036854775808})") << true << bottom << top << false;
        // The first whole number a double cannot hold: it would come back as 9007199254740992.
        // This row and the next fail if the ids pass through a double on their way.
        QTest::newRow("2^53 + 1") << QByteArray(R"({"upload": 9007199254740993, "activity": -9007199254740993})") << true << qint64(9007199254740993) << qint64(-9007199254740993) << false;
        QTest::newRow("2^53 + 1 with a point") << QByteArray(R"({"upload": 9007199254740993.0})") << true << qint64(9007199254740993) << qint64(0) << false;
        // There are 18 digits after the point and the exponent is 18, so the value is whole and
        // exactly the largest one allowed.
        QTest::newRow("the top with an exponent") << QByteArray(R"({"upload": 9.223372036854775807E+18})") << true << top << qint64(0) << false;
        // 1200e-1 is 120: an exponent below zero is fine as long as no fraction remains.
        QTest::newRow("whole numbers in other forms") << QByteArray(R"({"upload": 5.000, "activity": 1200e-1})") << true << qint64(5) << qint64(120) << false;
        QTest::newRow("minus zero") << QByteArray(R"({"upload": -0.0})") << true << qint64(0) << qint64(0) << false;
        QTest::newRow("a key spelt with an escape") << QByteArray(R"({"\u0075pload": 9223372036854775806})") << true << top - 1 << qint64(0) << false;
        QTest::newRow("a key given twice: the last") << QByteArray(R"({"upload": 1, "upload": 9223372036854775807})") << true << top << qint64(0) << false;
        // A search for the key in the text would be caught by the nested object, by the list or by
        // the string, which holds a brace and what looks like an upload entry. Only the last id is
        // at the top level.
        QTest::newRow("ids inside other values are not the receipt's")
            << QByteArray("{\"other\": {\"upload\": 1, \"text\": \"}\\\",\\\"upload\\\": 2\"}, \"list\": [{\"activity\": 3}], \"upload\": -9223372036854775807}")
            << true << bottom + 1 << qint64(0) << false;
        QTest::newRow("a byte order mark first") << QByteArray("\xef\xbb\xbf{\"upload\": 9223372036854775807}") << true << top << qint64(0) << false;
        QTest::newRow("empty") << QByteArray() << false << qint64(0) << qint64(0) << false;
        QTest::newRow("other format") << QByteArray("upload=5") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("no upload") << QByteArray(R"({"activity": 6})") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("upload not integer") << QByteArray(R"({"upload": "5"})") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("upload a fraction") << QByteArray(R"({"upload": 5.5})") << false << qint64(0) << qint64(0) << false;
        // The nearest double to this number is exactly 5, so the fraction shows only in the digits
        // as they are written.
        QTest::newRow("a fraction a double cannot tell") << QByteArray(R"({"upload": 5.0000000000000001})") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("one past the top") << QByteArray(R"({"upload": 9223372036854775808})") << false << qint64(0) << qint64(0) << false;
        // A good upload id does not rescue the receipt: one bad id and the whole of it is refused.
        QTest::newRow("one past the bottom") << QByteArray(R"({"upload": 5, "activity": -9223372036854775809})") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("past the range by its exponent") << QByteArray(R"({"upload": 1e19})") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("activity not a number") << QByteArray(R"({"upload": 5, "activity": true})") << false << qint64(0) << qint64(0) << false;
        QTest::newRow("activity a fraction") << QByteArray(R"({"upload": 5, "activity": 6.25})") << false << qint64(0) << qint64(0) << false;
    }
    void receipts()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        const auto r = UploadReceipt::fromJson(json);
        QCOMPARE(r.has_value(), valid);
        if (!valid)
            return;
        QFETCH(qint64, upload);
        QFETCH(qint64, activity);
        QFETCH(bool, hasKind);
        QCOMPARE(r->upload, upload);
        QCOMPARE(r->activity.value_or(0), activity);
        QCOMPARE(r->kind.has_value(), hasKind);
    }

    // A receipt is written with its ids exactly and reads back the same, over the whole range.
    void receiptsRoundTrip_data()
    {
        QTest::addColumn<qint64>("upload");
        QTest::addColumn<qint64>("activity");
        QTest::newRow("the ends") << std::numeric_limits<qint64>::max() << std::numeric_limits<qint64>::min();
        QTest::newRow("the ends the other way") << std::numeric_limits<qint64>::min() << std::numeric_limits<qint64>::max();
        QTest::newRow("2^53 + 1") << qint64(9007199254740993) << qint64(-9007199254740993);
        // An activity of 0 that is present must come back as 0 and not turn into a missing one.
        QTest::newRow("small") << qint64(1) << qint64(0);
    }
    void receiptsRoundTrip()
    {
        QFETCH(qint64, upload);
        QFETCH(qint64, activity);
        const UploadReceipt receipt{upload, activity, pm::RideExportKind::realLife};
        const QByteArray json = receipt.toJson();
        // The digits are looked for in the written text itself. Reading back alone would not
        // notice a mistake that writing and reading make in the same way.
        QVERIFY2(json.contains("\"upload\":" + QByteArray::number(upload)), json.constData());
        QVERIFY2(json.contains("\"activity\":" + QByteArray::number(activity)), json.constData());
        QCOMPARE(UploadReceipt::fromJson(json), receipt);
    }

    // A receipt that cannot be written whole (a full disk; here a file size limit below its size)
    // is reported with the reason and the old receipt stays byte for byte.
    void fullDiskKeepsTheOldReceipt()
    {
        QTemporaryDir dir;
        const QUuid ride = QUuid::createUuid();
        // write() returns an empty text on success and the reason otherwise. This first receipt is
        // the one that has to survive.
        QCOMPARE((UploadReceipt{41, std::nullopt, pm::RideExportKind::virtualRide}).write(dir.path(), ride), QString());
        QFile file(UploadReceipt::filePath(dir.path(), ride));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray old = file.readAll();
        // Closed so that the file can be opened again by name after the failed write, which then
        // shows whatever is in that place by then.
        file.close();
        const UploadReceipt receipt{42, 9001, pm::RideExportKind::virtualRide};
        // Half the new receipt's size lets the write begin but not finish, which is the case that
        // could leave a torn file behind.
        const QByteArray said = pm::test::underFileSizeLimit(receipt.toJson().size() / 2, [&] {
            return receipt.write(dir.path(), ride).toUtf8();
        });
        QCOMPARE(said, QByteArray("File too large"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), old);
        // Hidden files are counted too, so a half-written temporary file left in the folder would
        // show here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    // Something other than a receipt in a receipt's place is no receipt, and is passed over at
    // once (in a child whose memory is limited, so that a read without end fails quickly): a pipe
    // fed a whole receipt, a link to /dev/zero, a receipt padded past the cap.
    void receiptsThatAreNotReadWhole_data()
    {
        QTest::addColumn<QString>("thing");
        for (const char *thing : {"a pipe", "a link to /dev/zero", "a file past the cap"})
            QTest::newRow(thing) << QString(thing);
    }
    void receiptsThatAreNotReadWhole()
    {
        QFETCH(QString, thing);
        QTemporaryDir dir;
        const QUuid ride = QUuid::createUuid();
        const QString path = UploadReceipt::filePath(dir.path(), ride);
        // A complete and valid receipt. If the pipe were read after all, the answer below would be
        // "upload 123", so "none" shows that it was refused for what it is and not for its
        // content.
        const QByteArray receipt = UploadReceipt{123, 456, pm::RideExportKind::virtualRide}.toJson();
        // Declared outside the branch so that the feed is still there when the receipt is read.
        std::optional<pm::test::FifoFeed> pipe;
        if (thing == "a pipe") {
            pipe.emplace(path, receipt);
            QVERIFY(pipe->made());
        } else if (thing == "a link to /dev/zero") {
            QVERIFY(QFile::link("/dev/zero", path));
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Spaces after the object are legal JSON, so the padded receipt would still parse.
            // Only its size, one byte past the cap, can be the reason to refuse it.
            QVERIFY(file.write(receipt + QByteArray(UploadReceipt::maxBytes + 1 - receipt.size(), ' ')) > 0);
        }
        // The read runs under a limit of 1 GiB, and its result comes back as bytes. The optional
        // is therefore turned into a short text before it is returned.
        const QByteArray said = pm::test::underMemoryLimit(qint64(1) << 30, [&]() -> QByteArray {
            const auto read = UploadReceipt::read(dir.path(), ride);
            return read ? "upload " + QByteArray::number(read->upload) : "none";
        });
        QCOMPARE(said, QByteArray("none"));
    }

    void receiptFiles()
    {
        QTemporaryDir dir;
        const QUuid ride = QUuid::createUuid();
        const UploadReceipt receipt{123, std::nullopt, pm::RideExportKind::realLife};
        QCOMPARE(receipt.write(dir.path(), ride), QString());
        const QString path = UploadReceipt::filePath(dir.path(), ride);
        // QUuid writes its digits in lower case, so the capitals in the file name are made on
        // purpose and matter where names are case-sensitive.
        QVERIFY(path.endsWith(ride.toString(QUuid::WithoutBraces).toUpper() + ".strava.json"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
        // A missing activity leaves its key out and does not write null. QJsonObject returns its
        // keys sorted, whatever their order in the file.
        QCOMPARE(o.keys(), QStringList({"kind", "upload"}));
        QCOMPARE(o["kind"].toString(), QStringLiteral("realLife"));
        QCOMPARE(UploadReceipt::read(dir.path(), ride), receipt);

        // The folder is not made here: a missing one fails and leaves no receipt.
        const QString missing = dir.filePath("absent");
        QVERIFY(!receipt.write(missing, ride).isEmpty());
        QVERIFY(!QDir(missing).exists());
        QVERIFY(!receipt.write(QString(), ride).isEmpty());

        // The export kind: the receipt's once there is one, else the switch and the ride.
        pm::RideSummary summary;
        summary.routeID = QString(32, u'a');
        // A route alone is not enough: at a distance of 0 the ride still goes up as virtual,
        // though the switch is on. With a distance of 10 the same call gives Real Life.
        summary.distance = 0;
        QCOMPARE(uploadKind(std::nullopt, true, summary), pm::RideExportKind::virtualRide);
        summary.distance = 10;
        QCOMPARE(uploadKind(std::nullopt, true, summary), pm::RideExportKind::realLife);
        QCOMPARE(uploadKind(std::nullopt, false, summary), pm::RideExportKind::virtualRide);
        // A receipt without a kind counts as virtual, even though the switch and the ride would
        // give Real Life now.
        QCOMPARE(uploadKind(UploadReceipt{5, std::nullopt, std::nullopt}, true, summary), pm::RideExportKind::virtualRide);
        // The other way round, a receipt's Real Life wins over a switch that is off and a ride
        // with no route.
        QCOMPARE(uploadKind(UploadReceipt{5, std::nullopt, pm::RideExportKind::realLife}, false, {}), pm::RideExportKind::realLife);
    }
};

// No window is opened here, so an application object without GUI is enough. It is still needed, as
// the network requests depend on its event loop.
QTEST_GUILESS_MAIN(UploadTest)
#include "tst_strava_upload.moc"
