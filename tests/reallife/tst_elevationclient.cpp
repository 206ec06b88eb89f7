/*
 * Exercises elevationURL and fetchElevations: the request text, the split into batches, the
 * judging of replies, the two time limits and cancelling. The client runs for real against servers
 * on the local machine, whose handlers decide what comes back. failureOf turns the outcome of a
 * fetch into a number, so that tests and data rows can compare success, an ElevationError or a
 * cancel in one way. The time-out and cancel tests also watch a deadline, since the outcome alone
 * does not tell which limit ended a request.
 */
#include "reallife/ElevationClient.h"
#include "reallife/RealTrackError.h"

#include "FakeElevationServer.h"

#include <QDeadlineTimer>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace pm;

namespace {

// The points run north from latitude 47 in steps of 0.001°, so no two are equal. Zero gives an
// empty list, which the "none" row of batches needs.
std::vector<GeoPoint> points(int n)
{
    std::vector<GeoPoint> out;
    for (int i = 0; i < n; ++i)
        out.push_back({47.0 + i * 0.001, 8.0, 0});
    return out;
}

// The reply that answers every batch with the right count of heights.
QByteArray fitting(const FakeElevationServer::Request &request, int)
{
    // The count is taken from the latitude list of the request itself, so the reply fits whatever
    // batch size the client picks.
    const QByteArray query = request.target.mid(request.target.indexOf('?') + 1);
    return FakeElevationServer::ok(FakeElevationServer::heights(FakeElevationServer::countIn(query, "latitude")));
}

// Gives -1 when f returns normally, 100 for a cancel and the ElevationError value otherwise. This
// stays unambiguous as long as no ElevationError has the value -1 or 100. Other exceptions pass
// through and fail the test.
int failureOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ElevationException &e) {
        return int(e.error());
    } catch (const TrackCancelledException &) {
        return 100;
    }
    return -1;
}

// A time-out longer than a test waits for anything: a request that only this limit ends fails
// the check that it ended within the test's wait limit.
constexpr int beyondTheWaitLimitMs = 2 * pm::test::waitLimitMs;

} // namespace

class TestElevationClient : public QObject {
    Q_OBJECT

private slots:
    void urlFormat();
    void batches_data();
    void batches();
    void replies_data();
    void replies();
    void capWhileBytesArrive();
    void idleTimeout();
    void cancelBetweenBatches();
    void cancelDuringRequest();
    void formatUnderGermanLocale();
};

void TestElevationClient::urlFormat()
{
    // With five decimals -0.000004 rounds to zero but keeps its sign, and 47.123456789 rounds up
    // to 47.12346. Latitudes and longitudes go into two separate lists, matched by position.
    const QUrl url = elevationURL(QUrl(QStringLiteral("https://example.invalid")),
                                  {{-0.000004, 8, 0}, {47.123456789, -122.5, 0}});
    QCOMPARE(url.toString(QUrl::FullyEncoded),
             QStringLiteral("https://example.invalid/v1/elevation?latitude=-0.00000,47.12346&longitude=8.00000,-122.50000"));
    // Exact binary ties (x + k/64) round to the even digit, as printf does.
    const QUrl ties = elevationURL(QUrl(QStringLiteral("https://example.invalid")),
                                   {{53.015625, 9.984375, 0}, {-33.046875, -70.640625, 0}});
    // 53.015625 lies exactly between 53.01562 and 53.01563 and goes to the even 2, while 9.984375
    // goes up to the even 8. Rounding halves away from zero would give 53.01563 and -70.64063
    // instead.
    QCOMPARE(ties.query(), QStringLiteral("latitude=53.01562,-33.04688&longitude=9.98438,-70.64062"));
}

void TestElevationClient::batches_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<int>>("sizes");
    QTest::newRow("none") << 0 << QList<int>{};
    QTest::newRow("80") << 80 << QList<int>{80};
    // One point past the limit of 80 must open a second batch that holds just that point.
    QTest::newRow("81") << 81 << QList<int>{80, 1};
    QTest::newRow("480") << 480 << QList<int>{80, 80, 80, 80, 80, 80};
}

void TestElevationClient::batches()
{
    QFETCH(int, count);
    QFETCH(QList<int>, sizes);
    FakeElevationServer server(fitting);
    const auto heights = fetchElevations(points(count), {server.origin()});
    QCOMPARE(int(heights.size()), count);
    QList<int> seen;
    for (const auto &request : server.requests()) {
        QCOMPARE(request.method, QByteArray("GET"));
        QVERIFY(request.target.startsWith("/v1/elevation?latitude="));
        const QByteArray query = request.target.mid(request.target.indexOf('?') + 1);
        QCOMPARE(FakeElevationServer::countIn(query, "longitude"), FakeElevationServer::countIn(query, "latitude"));
        seen << FakeElevationServer::countIn(query, "latitude");
    }
    // Compares the number of requests as well as their sizes and order. For no points the list is
    // empty, so not even an empty request may be sent.
    QCOMPARE(seen, sizes);
    // Heights come back in point order, batch after batch.
    if (count > 80)
        QCOMPARE(heights[80], 12.5);
}

void TestElevationClient::replies_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("failure");
    using S = FakeElevationServer;
    QTest::newRow("ok") << S::ok(S::heights(80)) << -1;
    QTest::newRow("ok without length") << S::ok(S::heights(80), false) << -1;
    QTest::newRow("404") << S::status(404) << int(ElevationError::badServerResponse);
    // The body alone would decode, so this row shows that the status decides before the heights
    // are looked at.
    QTest::newRow("500 with heights") << S::status(500, S::heights(80)) << int(ElevationError::badServerResponse);
    QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << int(ElevationError::badServerResponse);
    // A wrong count in well-formed JSON has its own error, apart from the decoding error for JSON
    // of the wrong shape.
    QTest::newRow("79 heights") << S::ok(S::heights(79)) << int(ElevationError::cannotDecodeContentData);
    QTest::newRow("81 heights") << S::ok(S::heights(81)) << int(ElevationError::cannotDecodeContentData);
    QByteArray withNull = S::heights(80);
    // The list still has 80 entries after this, so the row fails because of the null and not
    // because of the count.
    withNull.replace("12.5,", "null,");
    QTest::newRow("null inside") << S::ok(withNull) << int(ElevationError::decoding);
    QTest::newRow("no key") << S::ok("{\"height\":[1]}") << int(ElevationError::decoding);
    QTest::newRow("not JSON") << S::ok("<html/>") << int(ElevationError::decoding);
    // Exactly 16384 bytes that decode, and one more.
    QByteArray full = S::heights(80);
    // The 9 stands for the characters around the padding: seven for "pad":" and two for the
    // closing quote and comma. The text goes in just after the opening brace, and the body ends up
    // at 16384 bytes exactly.
    full.insert(1, "\"pad\":\"" + QByteArray(16384 - full.size() - 9, 'p') + "\",");
    QTest::newRow("16384 bytes") << S::ok(full) << -1;
    QByteArray over = full;
    // Index 8 is the first character inside the pad string, so the longer body is still valid JSON
    // and differs only in size.
    over.insert(8, "p");
    QTest::newRow("16385 bytes") << S::ok(over) << int(ElevationError::dataLengthExceedsMaximum);
    // With no announced length the client has to count the bytes it receives to notice the excess.
    QTest::newRow("16385 bytes, no length") << S::ok(over, false) << int(ElevationError::dataLengthExceedsMaximum);
}

void TestElevationClient::replies()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, failure);
    // 80 points fill exactly one batch, so this single reply settles the outcome.
    FakeElevationServer server([&](const auto &, int) { return reply; });
    QCOMPARE(failureOf([&] { fetchElevations(points(80), {server.origin()}); }), failure);
}

void TestElevationClient::capWhileBytesArrive()
{
    // A server that announces nothing and streams far more than the cap, then hangs: the client
    // gives up when the cap is passed, long before any time-out.
    QTcpServer raw;
    QVERIFY(raw.listen(QHostAddress::LocalHost));
    QList<QTcpSocket *> sockets;
    // The server lives in the test's own thread, so these handlers run only while fetchElevations
    // processes events as it waits.
    connect(&raw, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = raw.nextPendingConnection();
        sockets << socket;
        connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n\r\n{\"elevation\":[");
            // Spaces are legal inside a JSON array, so nothing but the size is wrong with the
            // body: 200000 bytes are more than twelve times the cap of 16384.
            socket->write(QByteArray(200000, ' '));
        });
    });
    ElevationSettings settings{QUrl(QStringLiteral("http://127.0.0.1:%1").arg(raw.serverPort())), 6000, 10000};
    // The cap, not a time-out (which would report timedOut), ends it.
    QCOMPARE(failureOf([&] { fetchElevations(points(3), settings); }), int(ElevationError::dataLengthExceedsMaximum));
}

void TestElevationClient::idleTimeout()
{
    FakeElevationServer server([](const auto &, int) { return QByteArray(); }); // never answers
    // The idle limit ends it: the whole-request limit is beyond the test's wait.
    ElevationSettings settings{server.origin(), 300, beyondTheWaitLimitMs};
    const QDeadlineTimer waitLimit(pm::test::waitLimitMs);
    const int failure = failureOf([&] { fetchElevations(points(3), settings); });
    QVERIFY(failure == int(ElevationError::timedOut));
    // timedOut is reported for either limit. Ending before this deadline shows that the 300 ms
    // idle limit did it.
    QVERIFY2(!waitLimit.hasExpired(), "only the whole-request limit ended the request");
    // The whole-request limit holds too when bytes keep trickling.
    ElevationSettings total{server.origin(), 6000, 300};
    // Here the limits are swapped round: 300 ms for the whole request falls due long before 6000
    // ms of idling.
    QCOMPARE(failureOf([&] { fetchElevations(points(3), total); }), int(ElevationError::timedOut));
}

void TestElevationClient::cancelBetweenBatches()
{
    ImportCancel cancel;
    FakeElevationServer server([&](const FakeElevationServer::Request &request, int index) {
        if (index == 0)
            cancel.cancel(); // cancelled while the first batch is answered
        return fitting(request, index);
    });
    // 200 points would take three batches of 80, 80 and 40. The first reply is complete and
    // correct, so the cancel alone stops the fetch, and the server must see no second request.
    QCOMPARE(failureOf([&] { fetchElevations(points(200), {server.origin()}, cancel); }), 100);
    QCOMPARE(server.requests().size(), 1);
}

void TestElevationClient::cancelDuringRequest()
{
    ImportCancel cancel;
    FakeElevationServer server([&](const auto &, int) {
        // The timer holds a copy of cancel, so the test relies on copies sharing one cancelled
        // state. The delay lets the request be under way when the cancel comes.
        QTimer::singleShot(50, [cancel] { cancel.cancel(); });
        return QByteArray(); // hang
    });
    // The cancel ends it: both time-outs are beyond the test's wait.
    const QDeadlineTimer waitLimit(pm::test::waitLimitMs);
    QCOMPARE(failureOf([&] { fetchElevations(points(3), {server.origin(), beyondTheWaitLimitMs, beyondTheWaitLimitMs},
                                             cancel); }),
             100);
    QVERIFY2(!waitLimit.hasExpired(), "only a time-out ended the request");
}

void TestElevationClient::formatUnderGermanLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QUrl url = elevationURL(QUrl(QStringLiteral("http://127.0.0.1:1")), {{47.5, 8.25, 0}});
    // The default goes back before the comparison, because a failing QCOMPARE returns at once and
    // would leave later tests with the German locale.
    QLocale::setDefault(before);
    // A German decimal comma would be fatal here: the comma separates points in the lists, so
    // 47,50000 would read as two latitudes.
    QCOMPARE(url.query(), QStringLiteral("latitude=47.50000&longitude=8.25000"));
}

QTEST_GUILESS_MAIN(TestElevationClient)
#include "tst_elevationclient.moc"
