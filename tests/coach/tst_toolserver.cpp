/*
 * Tests the coach's JSON-RPC tool server on two levels. Most tests pass one line to
 * TrainerBridge::handle in this process, with a fixed clock and a new folder for each row, and
 * compare the reply and the cue file it leaves. The others start the real server program with its
 * folders redirected to temporary ones, and check its stdio loop, its link to a garage and its
 * work with an MCP client. Ride data gets in as a snapshot file written before the call, and hints
 * come out as a cue file read back after it.
 */
#include "FakeGarage.h"

#include "coach/CoachFiles.h"
#include "coach/TrainerBridge.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

using namespace pm::coach;

namespace {

// The reply to a line from which no id can be taken, hence the null. It is compared byte for byte,
// so its keys stand in the sorted order in which QJsonObject writes them.
const QByteArray invalid = R"({"error":{"code":-32700,"message":"Invalid JSON-RPC request"},"id":null,"jsonrpc":"2.0"})";
// The id inside now-erg.json; the tests that show or clear a hint must name it. The other one
// belongs to now-free.json and serves as the wrong ride.
const QString ergRide = QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const QString freeRide = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// An empty object stands for failure, whether the file cannot be opened or does not hold a JSON
// object. installSnapshot turns that into false.
QJsonObject fixture(const QString &name)
{
    QFile file(QStringLiteral(PM_COACH_TESTS "/fixtures/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Installs a fixture snapshot taken at `time` into the bridge's folder.
bool installSnapshot(const TrainerBridge &bridge, const QString &name, double time)
{
    QJsonObject frame = fixture(name);
    if (frame.isEmpty())
        return false;
    // Replaces the fixture's own time, so the caller decides how old the snapshot looks to the
    // bridge's clock.
    frame["time"] = time;
    // The folder has to exist before the file is written; && skips the write when it could not be
    // made.
    return makePrivatePath(bridge.directory)
        && writePrivateFile(bridge.framePath(), QJsonDocument(frame).toJson(QJsonDocument::Compact));
}

// With the default Undefined the request has no "arguments" member at all, which differs from
// sending an empty object, an array or a number.
QByteArray callLine(const QString &name, const QJsonValue &arguments = QJsonValue::Undefined, int id = 1)
{
    QJsonObject params{{"name", name}};
    if (!arguments.isUndefined())
        params["arguments"] = arguments;
    return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"method", "tools/call"}, {"params", params}})
        .toJson(QJsonDocument::Compact);
}

// A tool that refuses still answers with a JSON-RPC result, marked by isError; errorReply is for
// failures of the protocol itself, such as an unknown tool.
QByteArray toolReply(const QString &text, bool isError, int id = 1)
{
    const QJsonObject result{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", text}}}},
                             {"isError", isError}};
    return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", id}, {"result", result}}).toJson(QJsonDocument::Compact);
}

// Codes used here are -32601 for an unknown method and -32602 for an unknown tool.
QByteArray errorReply(int code, const QString &message, int id = 1)
{
    return QJsonDocument(QJsonObject{{"jsonrpc", "2.0"}, {"id", id},
                                     {"error", QJsonObject{{"code", code}, {"message", message}}}})
        .toJson(QJsonDocument::Compact);
}

} // namespace

// QTest calls init() before each data row, so the in-process bridge starts without files every
// time. The folder behind serverBridge() is not renewed: what one test writes there stays for the
// tests declared after it.
class TestToolServer : public QObject
{
    Q_OBJECT

    QTemporaryDir caches;
    // Serves as XDG_RUNTIME_DIR for this process and for the servers it starts, so both look in
    // the same place.
    QTemporaryDir runtime;
    // Numbers the folders made by init(), so that no cue or snapshot of an earlier row is found
    // again.
    int counter = 0;
    TrainerBridge bridge;
    // Seconds since the start of 2001 in UTC: 820000000 is 9490 days and 64000 s, which gives
    // 2026-12-26 17:46:40. rideStatsText depends on this value through its expected time.
    static constexpr double now = 820000000.0;

    QProcessEnvironment serverEnvironment() const
    {
        // Starts from the system environment so that the child keeps what it needs to run, such as
        // its search paths; only the two folders are replaced.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CACHE_HOME", caches.path());
        env.insert("XDG_RUNTIME_DIR", runtime.path());
        return env;
    }

    // The server process's own bridge (its folders from XDG_CACHE_HOME).
    TrainerBridge serverBridge() const
    {
        // Both paths must match those the server forms from XDG_CACHE_HOME, or a snapshot
        // installed here would not be seen by it. This bridge keeps its default clock, unlike the
        // member set up by init().
        return TrainerBridge(caches.path() + "/Rolvanter/Trainer", DesignerBridge(caches.path() + "/Rolvanter/Designer"));
    }

    // Runs the server on `input` and returns its output lines.
    QList<QByteArray> runServer(const QByteArray &input, int *exitCode = nullptr) const
    {
        // Sends the whole input at once, closes the channel and collects the output after the
        // process has ended. The list comes back empty both for no output and for a server that
        // did not start; only the exit code, left untouched in the second case, tells them apart.
        QProcess server;
        server.setProcessEnvironment(serverEnvironment());
        server.start(QStringLiteral(PM_MCP_SERVER), {"--mcp"});
        if (!server.waitForStarted())
            return {};
        server.write(input);
        // The end of input is what makes the server leave its loop. Data still buffered is written
        // first, during the wait below.
        server.closeWriteChannel();
        if (!server.waitForFinished(pm::test::waitLimitMs))
            server.kill();
        // A crash is reported as -1, so it cannot be mistaken for an exit code of 0.
        if (exitCode)
            *exitCode = server.exitStatus() == QProcess::NormalExit ? server.exitCode() : -1;
        QByteArray out = server.readAllStandardOutput();
        // Output that ends in a newline gives an empty last part, which is dropped: "a\nb\n"
        // yields "a" and "b". Without that newline a marker line is added, so the caller's
        // comparison fails visibly. Empty output splits into one empty part and ends as an empty
        // list.
        QList<QByteArray> lines = out.split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        else
            lines.append("<missing final newline>");
        return lines;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(caches.isValid() && runtime.isValid());
        // The server gets the same folder through serverEnvironment(); setting it here covers the
        // code that runs inside this process.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void init()
    {
        const QString folder = caches.filePath("inproc-" + QString::number(++counter));
        // A new bridge on a folder not yet used, with the designer's folder beside the trainer's,
        // as in serverBridge().
        bridge = TrainerBridge(folder + "/Trainer", DesignerBridge(folder + "/Designer"));
        // With the clock standing still, a snapshot written at now - 8.0 is exactly 8.0 s old when
        // it is read.
        bridge.now = [] { return now; };
    }

    void rawLines_data()
    {
        // Rows hold the raw bytes of a line and of its reply, since key order and number format
        // are part of what is checked.
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("reply");   // empty: no reply
        QTest::newRow("empty") << QByteArray() << invalid;
        QTest::newRow("not JSON") << QByteArray("hello") << invalid;
        QTest::newRow("truncated") << QByteArray(R"({"id":1,"method":"ping")") << invalid;
        QTest::newRow("empty object") << QByteArray("{}") << invalid;
        QTest::newRow("array") << QByteArray("[]") << invalid;
        // A batch is refused as a whole, even though the request in it would be valid alone.
        QTest::newRow("batch") << QByteArray(R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])") << invalid;
        QTest::newRow("number") << QByteArray("42") << invalid;
        QTest::newRow("null") << QByteArray("null") << invalid;
        // The request is invalid but its id is readable, so the error carries 7 and not null.
        QTest::newRow("numeric method") << QByteArray(R"({"id":7,"method":5})")
                                        << QByteArray(R"({"error":{"code":-32700,"message":"Invalid JSON-RPC request"},"id":7,"jsonrpc":"2.0"})");
        QTest::newRow("no method") << QByteArray(R"({"id":"x","jsonrpc":"2.0"})")
                                   << QByteArray(R"({"error":{"code":-32700,"message":"Invalid JSON-RPC request"},"id":"x","jsonrpc":"2.0"})");
        QTest::newRow("no method, no id") << QByteArray(R"({"jsonrpc":"2.0"})") << invalid;
        // The "jsonrpc" member is not required, and the next row shows that a wrong version in it
        // does no harm either.
        QTest::newRow("missing jsonrpc") << QByteArray(R"({"id":1,"method":"ping"})")
                                         << QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("wrong jsonrpc") << QByteArray(R"({"jsonrpc":"1.0","id":1,"method":"ping"})")
                                       << QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("ping, array params") << QByteArray(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":[1]})")
                                            << QByteArray(R"({"id":1,"jsonrpc":"2.0","result":{}})");
        // Only a missing id makes a notification. An id that is present but null gets a reply,
        // unlike the "ping without id" row.
        QTest::newRow("null id is an id") << QByteArray(R"({"jsonrpc":"2.0","id":null,"method":"ping"})")
                                          << QByteArray(R"({"id":null,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("object id echoed") << QByteArray(R"({"id":{"b":[1,"/"]},"method":"ping"})")
                                          << QByteArray(R"({"id":{"b":[1,"/"]},"jsonrpc":"2.0","result":{}})");
        QTest::newRow("fraction id echoed") << QByteArray(R"({"id":1.5,"method":"ping"})")
                                            << QByteArray(R"({"id":1.5,"jsonrpc":"2.0","result":{}})");
        QTest::newRow("notification") << QByteArray(R"({"jsonrpc":"2.0","method":"notifications/initialized"})") << QByteArray();
        QTest::newRow("ping without id") << QByteArray(R"({"jsonrpc":"2.0","method":"ping"})") << QByteArray();
        // Even a tool call gets no reply without an id, although this one lacks its arguments.
        QTest::newRow("call without id") << QByteArray(R"({"jsonrpc":"2.0","method":"tools/call","params":{"name":"show_hint"}})") << QByteArray();
        // The presence of the id decides, not the name: with one, this is a request for a method
        // that does not exist.
        QTest::newRow("notification name with id") << QByteArray(R"({"jsonrpc":"2.0","id":2,"method":"notifications/initialized"})")
                                                   << errorReply(-32601, "Method not found", 2);
        QTest::newRow("unknown method") << QByteArray(R"({"jsonrpc":"2.0","id":3,"method":"resources/list"})")
                                        << errorReply(-32601, "Method not found", 3);
        const QByteArray init = R"({"capabilities":{"tools":{"listChanged":false}},"protocolVersion":"%1","serverInfo":{"name":"pedalmoor","version":"0.1.0"}})";
        // Puts the protocol version into a copy of the template, because QByteArray::replace
        // changes the object it is called on.
        const auto initReply = [&](const char *version) {
            return QByteArray(R"({"id":1,"jsonrpc":"2.0","result":)") + QByteArray(init).replace("%1", version) + "}";
        };
        QTest::newRow("initialize 2025-03-26") << QByteArray(R"({"id":1,"method":"initialize","params":{"protocolVersion":"2025-03-26"}})")
                                               << initReply("2025-03-26");
        QTest::newRow("initialize 2024-11-05") << QByteArray(R"({"id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05"}})")
                                               << initReply("2024-11-05");
        // An unknown version is answered with 2025-11-25, not refused. The same goes for a version
        // of the wrong type and for missing params in the two rows below.
        QTest::newRow("initialize future") << QByteArray(R"({"id":1,"method":"initialize","params":{"protocolVersion":"2099-01-01"}})")
                                           << initReply("2025-11-25");
        QTest::newRow("initialize number") << QByteArray(R"({"id":1,"method":"initialize","params":{"protocolVersion":20250326}})")
                                           << initReply("2025-11-25");
        QTest::newRow("initialize bare") << QByteArray(R"({"id":1,"method":"initialize"})") << initReply("2025-11-25");
    }
    void rawLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, reply);
        const auto got = bridge.handle(line);
        // An empty expectation means no reply at all, so the optional must be unset; a reply of
        // zero bytes would fail.
        if (reply.isEmpty())
            QVERIFY2(!got, got ? got->constData() : "");
        else
            QCOMPARE(got.value_or("<no reply>"), reply);
    }

    void idsEchoedAsWritten_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("id");   // the id text the reply carries
        const auto ping = [](const QByteArray &id) { return R"({"jsonrpc":"2.0","id":)" + id + R"(,"method":"ping"})"; };
        for (const char *id : {"12345678901234567890", "123456789012345678901234567890", "-12345678901234567890",
                               "9223372036854775808", "-9223372036854775809", "-0", "0.10", "1E+2", "5e-1",
                               "-1.50e300", R"("\u0041\/b")", "\"\xC3\xA9\"", R"("")", R"({"n":12345678901234567890})",
                               "[1.0,\"x\"]"})
            QTest::newRow(id) << ping(id) << QByteArray(id);
        // Spaces around the id are not part of it, while its twenty digits stay as they are.
        QTest::newRow("space around") << QByteArray(R"( { "id" :  12345678901234567890 , "method":"ping" } )")
                                      << QByteArray("12345678901234567890");
        // The three bytes of a UTF-8 byte order mark precede the brace and must not shift the
        // place where the id text is found.
        QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF{\"id\":12345678901234567890,\"method\":\"ping\"}")
                                         << QByteArray("12345678901234567890");
        // The escaped member name decodes to id, so comparing the raw bytes of names would miss
        // it.
        QTest::newRow("escaped name") << QByteArray(R"({"\u0069d":12345678901234567890,"method":"ping"})")
                                      << QByteArray("12345678901234567890");
        // With two ids the later one counts, and its text is what gets echoed.
        QTest::newRow("repeated: the last") << QByteArray(R"({"id":1,"method":"ping","id":12345678901234567890})")
                                            << QByteArray("12345678901234567890");
        // Three decoys come before the real id: one in params, one in an object within an array,
        // and one inside a string behind escaped quotes. Only a member of the outermost object
        // counts.
        QTest::newRow("nested ids skipped")
            << QByteArray("{\"params\":{\"id\":7,\"a\":[{\"id\":8}],\"s\":\"\\\"id\\\":9\"},\"method\":\"ping\",\"id\":99999999999999999999}")
            << QByteArray("99999999999999999999");
        // Forms the parser takes that JSON does not have are written as the parser read them.
        QTest::newRow("leading point") << ping(".5") << QByteArray("0.5");
        QTest::newRow("trailing point") << ping("1.") << QByteArray("1");
        // The parser drops the backslash of an escape it does not know, so the echoed id is "ax".
        QTest::newRow("unknown escape") << ping(R"("a\x")") << QByteArray(R"("ax")");
        // The tab byte comes back as the escape \t, which is how JSON has to write it inside a
        // string.
        QTest::newRow("raw tab") << ping("\"a\tb\"") << QByteArray(R"("a\tb")");
    }
    void idsEchoedAsWritten()
    {
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, id);
        // All three checks of this test use the same line, so each form of id is tried on a plain
        // result, an error and a tool result.
        QCOMPARE(bridge.handle(line).value_or("<no reply>"), R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{}})");
        // Error replies and tool results carry it the same way.
        const QByteArray noMethod = QByteArray(line).replace(R"("method":"ping")", R"("method":5)");
        QCOMPARE(bridge.handle(noMethod).value_or("<no reply>"),
                 R"({"error":{"code":-32700,"message":"Invalid JSON-RPC request"},"id":)" + id + R"(,"jsonrpc":"2.0"})");
        // The replacement looks for the exact text "method":"ping" without spaces, so every row
        // has to spell it that way.
        const QByteArray call = QByteArray(line).replace(R"("method":"ping")", R"("method":"tools/call","params":{"name":"ride_stats"})");
        const auto reply = bridge.handle(call).value_or("<no reply>");
        // No snapshot is installed, so the tool only reports that. The comparison stops at
        // "content" because the id in front of it is what matters.
        QVERIFY2(reply.startsWith(R"({"id":)" + id + R"(,"jsonrpc":"2.0","result":{"content":)"), reply.constData());
    }

    void toolList()
    {
        const auto reply = bridge.handle(R"({"id":1,"method":"tools/list"})");
        QVERIFY(reply);
        const QJsonArray tools = QJsonDocument::fromJson(*reply).object()["result"].toObject()["tools"].toArray();
        QStringList names;
        for (const QJsonValue &tool : tools)
            names << tool.toObject()["name"].toString();
        // The order counts as well: the checks below pick ride_stats, show_hint and clear_hint by
        // the indexes 0, 1 and 2.
        QCOMPARE(names, (QStringList{"ride_stats", "show_hint", "clear_hint", "designer_catalog", "designer_read",
                                     "designer_patch", "designer_preview", "designer_reset", "designer_equip"}));
        const QJsonObject showHint = tools[1].toObject();
        QCOMPARE(showHint["description"].toString(),
                 QStringLiteral("Display one concise coaching cue in pedalmoor. Never controls the trainer. Respect rest and avoid medical advice."));
        const QJsonObject schema = showHint["inputSchema"].toObject();
        // The same limit of 160 that the bridge applies itself; calls_data tries it with messages
        // of 160 and 161 characters.
        QCOMPARE(schema["properties"].toObject()["message"].toObject(),
                 (QJsonObject{{"type", "string"}, {"minLength", 1}, {"maxLength", 160}}));
        QCOMPARE(schema["properties"].toObject()["ride_id"].toObject(),
                 (QJsonObject{{"type", "string"}, {"description", "Current ride id from ride_stats"}}));
        QStringList required;
        for (const QJsonValue &name : schema["required"].toArray())
            required << name.toString();
        // Sorted first, since the order of required names has no meaning in a schema.
        required.sort();
        QCOMPARE(required, (QStringList{"message", "ride_id"}));
        QCOMPARE(tools[0].toObject()["annotations"].toObject(),
                 (QJsonObject{{"readOnlyHint", true}, {"destructiveHint", false}, {"openWorldHint", false}}));
        QCOMPARE(tools[2].toObject()["annotations"].toObject()["readOnlyHint"], QJsonValue(false));
        // A tool without parameters still has a full schema: empty properties, an empty required
        // list and no additional members allowed.
        QCOMPARE(tools[0].toObject()["inputSchema"].toObject(),
                 (QJsonObject{{"type", "object"}, {"properties", QJsonObject{}}, {"additionalProperties", false},
                              {"required", QJsonArray{}}}));
    }

    void calls_data()
    {
        QTest::addColumn<QString>("snapshot");   // fixture name, empty: none
        QTest::addColumn<double>("age");
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArray>("reply");
        // An empty string and "-" differ: the first expects a cue file with an empty message, as
        // clear_hint writes it, the second expects no file.
        QTest::addColumn<QString>("queued");     // the cue message written, or "-" for no cue file

        const QString noRide = trainerText::noRide;
        const QJsonObject showArgs{{"ride_id", ergRide}, {"message", "Smooth"}};
        QTest::newRow("no snapshot") << "" << 0.0 << callLine("ride_stats") << toolReply(noRide, true) << "-";
        // The ride is looked for before the tool name is judged: without a snapshot "fly" gets the
        // same answer as ride_stats, and with a fresh one it is an unknown tool.
        QTest::newRow("no snapshot, unknown name") << "" << 0.0 << callLine("fly") << toolReply(noRide, true) << "-";
        QTest::newRow("no snapshot, no name")
            << "" << 0.0 << QByteArray(R"({"id":1,"method":"tools/call","params":{}})") << toolReply(noRide, true) << "-";
        QTest::newRow("fresh, unknown name") << "now-erg.json" << 1.0 << callLine("fly") << errorReply(-32602, "Unknown tool") << "-";
        QTest::newRow("fresh, name not a string")
            << "now-erg.json" << 1.0 << QByteArray(R"({"id":1,"method":"tools/call","params":{"name":3}})")
            << errorReply(-32602, "Unknown tool") << "-";
        // A snapshot is still taken at exactly 8.0 s, and the next row shows that it is too old at
        // 8.5 s.
        QTest::newRow("8.0 s old") << "now-erg.json" << 8.0 << callLine("show_hint", showArgs)
                                   << toolReply(trainerText::queued, false) << "Smooth";
        QTest::newRow("8.5 s old") << "now-erg.json" << 8.5 << callLine("show_hint", showArgs) << toolReply(noRide, true) << "-";
        // A snapshot dated half a second ahead of the clock is refused like one that is too old.
        QTest::newRow("from the future") << "now-erg.json" << -0.5 << callLine("ride_stats") << toolReply(noRide, true) << "-";
        // The em space, the spaces, the line feed and U+0085 at the ends are all removed, and only
        // the trimmed text is queued.
        QTest::newRow("padded message") << "now-erg.json" << 1.0
                                        << callLine("show_hint", QJsonObject{{"ride_id", ergRide}, {"message", "\u2003 Keep it smooth \n\u0085"}})
                                        << toolReply(trainerText::queued, false) << "Keep it smooth";
        QTest::newRow("slashes") << "now-erg.json" << 1.0
                                 << callLine("show_hint", QJsonObject{{"ride_id", ergRide}, {"message", "Hold 200/210 W"}})
                                 << toolReply(trainerText::queued, false) << "Hold 200/210 W";
        // Ride ids match without regard to case, while the cue file still holds the upper-case
        // form, which calls() checks.
        QTest::newRow("lower-case ride id") << "now-erg.json" << 1.0
                                            << callLine("show_hint", QJsonObject{{"ride_id", ergRide.toLower()}, {"message", "Go"}})
                                            << toolReply(trainerText::queued, false) << "Go";
        QTest::newRow("other ride") << "now-erg.json" << 1.0
                                    << callLine("show_hint", QJsonObject{{"ride_id", freeRide}, {"message", "Go"}})
                                    << toolReply(trainerText::rideChanged, true) << "-";
        QTest::newRow("ride id missing") << "now-erg.json" << 1.0 << callLine("clear_hint", QJsonObject{})
                                         << toolReply(trainerText::rideChanged, true) << "-";
        // QUuid itself reads the form with braces, so this row needs a stricter check than that
        // parser gives.
        QTest::newRow("ride id braced") << "now-erg.json" << 1.0
                                        << callLine("clear_hint", QJsonObject{{"ride_id", "{" + ergRide + "}"}})
                                        << toolReply(trainerText::rideChanged, true) << "-";
        QTest::newRow("ride id number") << "now-erg.json" << 1.0 << callLine("clear_hint", QJsonObject{{"ride_id", 5}})
                                        << toolReply(trainerText::rideChanged, true) << "-";
        // Arguments of the wrong type count as arguments without a ride id, so the answer is a
        // tool error and not a protocol error.
        QTest::newRow("arguments not an object") << "now-erg.json" << 1.0 << callLine("show_hint", QJsonArray{1})
                                                 << toolReply(trainerText::rideChanged, true) << "-";
        const QString bad = trainerText::badMessage;
        // Always names the right ride, so the rows built with it depend on the message alone.
        const auto show = [&](const QString &message) {
            return callLine("show_hint", QJsonObject{{"ride_id", ergRide}, {"message", message}});
        };
        QTest::newRow("inner line break") << "now-erg.json" << 1.0 << show("Spin\nup") << toolReply(bad, true) << "-";
        // A tab is not treated like the outer spaces and line breaks of "padded message": it makes
        // the message invalid even at the start.
        QTest::newRow("leading tab") << "now-erg.json" << 1.0 << show("\tSpin") << toolReply(bad, true) << "-";
        // The joiner U+200D cannot be seen, yet it is enough to have the message refused.
        QTest::newRow("zero-width joiner") << "now-erg.json" << 1.0 << show("Go \u200D now") << toolReply(bad, true) << "-";
        QTest::newRow("only spaces") << "now-erg.json" << 1.0 << show("   ") << toolReply(bad, true) << "-";
        QTest::newRow("message missing") << "now-erg.json" << 1.0 << callLine("show_hint", QJsonObject{{"ride_id", ergRide}})
                                         << toolReply(bad, true) << "-";
        QTest::newRow("160 graphemes") << "now-erg.json" << 1.0 << show(QString(160, u'a'))
                                       << toolReply(trainerText::queued, false) << QString(160, u'a');
        QTest::newRow("161 graphemes") << "now-erg.json" << 1.0 << show(QString(161, u'a')) << toolReply(bad, true) << "-";
        const QString flags = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA").repeated(160);   // 320 code points
        // Length is counted in graphemes: each flag is two code points and four UTF-16 units, so
        // this text has 640 units and still fits the limit of 160.
        QTest::newRow("160 flag graphemes") << "now-erg.json" << 1.0 << show(flags)
                                            << toolReply(trainerText::queued, false) << flags;
        // Clearing is a cue too: a file with an empty message is written, not deleted.
        QTest::newRow("clear") << "now-erg.json" << 1.0 << callLine("clear_hint", QJsonObject{{"ride_id", ergRide}})
                               << toolReply(trainerText::queued, false) << "";
        // Designer tools do not need a ride, so the missing snapshot is not reported. The
        // arguments are checked before the garage is looked for, as the different answer of the
        // next row shows.
        QTest::newRow("design tool, bad arguments")
            << "" << 0.0 << callLine("designer_read", QJsonArray{}) << toolReply(trainerText::expectedDesignArguments, true) << "-";
        QTest::newRow("design tool, no garage") << "" << 0.0 << callLine("designer_read")
                                                << toolReply(designerText::openGarage, true) << "-";
        // A fresh snapshot makes no difference to a designer tool; it still needs an open garage.
        QTest::newRow("design tool, no garage, ride") << "now-erg.json" << 1.0 << callLine("designer_equip", QJsonObject{})
                                                      << toolReply(designerText::openGarage, true) << "-";
        QTest::newRow("unknown design tool") << "" << 0.0 << callLine("designer_paint")
                                             << errorReply(-32602, "Unknown tool") << "-";
        // Here the name is judged before the arguments, so the 5 is not complained about.
        QTest::newRow("unknown design tool, bad arguments") << "" << 0.0 << callLine("designer_paint", 5)
                                                            << errorReply(-32602, "Unknown tool") << "-";
    }
    void calls()
    {
        QFETCH(QString, snapshot);
        QFETCH(double, age);
        QFETCH(QByteArray, line);
        QFETCH(QByteArray, reply);
        QFETCH(QString, queued);
        // Rows without a snapshot leave the bridge's folder as init() set it up, with no ride to
        // be found.
        if (!snapshot.isEmpty())
            QVERIFY(installSnapshot(bridge, snapshot, now - age));
        const auto got = bridge.handle(line);
        QVERIFY(got);
        // Compare as JSON: the key order of nested objects is not significant.
        QCOMPARE(QJsonDocument::fromJson(*got), QJsonDocument::fromJson(reply));

        QFile cue(bridge.cuePath());
        if (queued == "-") {
            QVERIFY(!cue.exists());
        } else {
            QVERIFY(cue.open(QIODevice::ReadOnly));
            const QByteArray bytes = cue.readAll();
            const auto decoded = CoachCue::decode(bytes);
            QVERIFY(decoded);
            QCOMPARE(decoded->message, queued);
            // The creation time comes from the bridge's clock, so the fixed value can be compared
            // exactly.
            QCOMPARE(decoded->created, now);
            QCOMPARE(uuidText(decoded->ride), ergRide);
            QVERIFY(bytes.contains(ergRide.toUtf8()));
            // The file's own text writes "/" as "\/".
            const QByteArray message = "\"message\":\"" + QString(queued).replace('/', "\\/").toUtf8() + '"';
            QVERIFY2(bytes.contains(message), bytes.constData());
            // The mask covers the four groups of owner, user, group and other. Qt reports the
            // rights of the current user beside those of the owner, so both appear for a file of
            // mode 0600, and any right for group or others would fail.
            QCOMPARE(int(cue.permissions() & 0x7777), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
        }
    }

    void rideStatsText()
    {
        // Two seconds before the fixed clock: 17:46:40 becomes the 17:46:38 in the expected time.
        QVERIFY(installSnapshot(bridge, "now-free.json", now - 2));
        const auto got = bridge.handle(callLine("ride_stats"));
        QVERIFY(got);
        const QJsonObject result = QJsonDocument::fromJson(*got).object()["result"].toObject();
        QCOMPARE(result["isError"], QJsonValue(false));
        const QString text = result["content"].toArray()[0].toObject()["text"].toString();
        // The tool's text is itself JSON and is compared as a string, which fixes the sorted keys,
        // the number format and the conversion of the time to an ISO date in UTC.
        QCOMPARE(text, QStringLiteral(R"({"elapsed":12,"ftp":200,"gear":5,"grade":3.2,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E",)"
                                      R"("input":"Demo","mode":"Free ride","plan":[],"power":150,"recent":[],"time":"2026-12-26T17:46:38Z"})"));
    }

    // The stdio loop: line splitting, CR stripping, invalid UTF-8, over-long lines, end of input.
    void serveLoop()
    {
        // A valid ping apart from its padding of 5 MiB. It is answered with the invalid reply and
        // a null id, so the 9 in it does not come back.
        const QByteArray overlong = "{\"id\":9,\"method\":\"ping\",\"params\":{\"pad\":\"" + QByteArray(5 * 1024 * 1024, 'p') + "\"}}";
        // Eight lines go in and seven replies come out, as the notification has none. Broken UTF-8
        // inside a string leaves the request usable, whereas the bytes FF FE before the braces
        // spoil the whole line. The last ping shows that a line ended by the end of input is still
        // served.
        const QByteArray input = QByteArray()
            + R"({"jsonrpc":"2.0","id":1,"method":"ping"})" + "\r\n"
            + "\n"
            + R"({"jsonrpc":"2.0","method":"notifications/initialized"})" + "\n"
            + "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\",\"params\":{\"note\":\"caf\xC3\x28\xFF\"}}" + "\n"
            + "\xFF\xFE{}\n"
            + overlong + "\n"
            + R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"ride_stats"}})" + "\n"
            + R"({"jsonrpc":"2.0","id":4,"method":"ping"})";   // no final newline
        int exitCode = -2;
        const QList<QByteArray> lines = runServer(input, &exitCode);
        QCOMPARE(exitCode, 0);
        // Replies must come in the order of the input. The one for id 3 relies on the server's
        // folder holding no fresh snapshot; sdkClient, which installs one there, is declared later
        // and so runs later.
        const QList<QByteArray> expected{
            R"({"id":1,"jsonrpc":"2.0","result":{}})",
            invalid,
            R"({"id":2,"jsonrpc":"2.0","result":{}})",
            invalid,
            invalid,
            toolReply(trainerText::noRide, true, 3),
            R"({"id":4,"jsonrpc":"2.0","result":{}})",
        };
        QCOMPARE(lines, expected);
    }

    void emptyInputExitsCleanly()
    {
        // The server sets 0 on a normal end, so a remaining -2 shows that it did not start; the
        // empty list alone would not.
        int exitCode = -2;
        QCOMPARE(runServer({}, &exitCode), QList<QByteArray>{});
        QCOMPARE(exitCode, 0);
    }

    void designToolThroughServer()
    {
        // Built on the designer folder the server will use, and begun before the server runs so
        // that the call finds it.
        FakeGarage garage(serverBridge().designer);
        QVERIFY(garage.begin());
        const QByteArray answer = R"({"content":[{"text":"{}","type":"text"}],"isError":false,"structuredContent":{}})";
        garage.setBehaviour(FakeGarage::Behaviour::reply, answer);
        // Two calls in one run: the first should reach the garage, the second should be refused by
        // its name.
        const QList<QByteArray> lines = runServer(callLine("designer_catalog", QJsonObject{{"section", "bike"}}) + "\n"
                                                  + callLine("designer_nope", QJsonObject{}, 2) + "\n");
        QCOMPARE(lines.size(), 2);
        // What the garage answers becomes the result of the reply, with nothing added or left out.
        QCOMPARE(QJsonDocument::fromJson(lines[0]).object()["result"].toObject(), QJsonDocument::fromJson(answer).object());
        QCOMPARE(lines[1], errorReply(-32602, "Unknown tool", 2));
        // One request only: the unknown tool was turned away before it got to the garage.
        QCOMPARE(garage.requests().size(), 1);
        const QJsonObject request = QJsonDocument::fromJson(garage.requests()[0].payload).object();
        QCOMPARE(request["arguments"].toObject(), (QJsonObject{{"section", "bike"}}));
        QCOMPARE(request["name"].toString(), QStringLiteral("designer_catalog"));
    }

    // The official MCP client against the server, with the tools' schemas compiled by ajv.
    void sdkClient()
    {
        if (pm::test::nodeModules().isEmpty())
            QSKIP("npm peers not installed (PM_NODE_MODULES)");
        const TrainerBridge server = serverBridge();
        // The server process runs on the real clock, so the snapshot is dated at the present and
        // not at the fixed now. The client has to make its ride calls before it passes the age
        // limit tried in calls_data.
        QVERIFY(installSnapshot(server, "now-erg.json", referenceNow()));
        QByteArray out, err;
        // The script gets the server's path, both folders and the ride id, and prints what it saw
        // as one JSON object, which the checks below take apart.
        const int code = pm::test::runNode(QStringLiteral(PM_COACH_TESTS "/mcp_sdk_client.mjs"),
                                           {QStringLiteral(PM_MCP_SERVER), caches.path(), runtime.path(), ergRide},
                                           &out, &err);
        QVERIFY2(code == 0, err.constData());
        const QJsonObject seen = QJsonDocument::fromJson(out).object();
        QCOMPARE(seen["server"].toObject(), (QJsonObject{{"name", "pedalmoor"}, {"version", "0.1.0"}}));
        QCOMPARE(seen["ping"].toObject(), QJsonObject{});
        QCOMPARE(seen["capabilities"].toObject(), (QJsonObject{{"tools", QJsonObject{{"listChanged", false}}}}));

        const QJsonArray tools = seen["tools"].toArray();
        QCOMPARE(tools.size(), 9);
        // Collects the tools whose schema accepts an empty object, that is, those that can be
        // called without arguments.
        QStringList acceptsEmpty;
        for (const QJsonValue &tool : tools)
            if (tool.toObject()["acceptsEmpty"].toBool())
                acceptsEmpty << tool.toObject()["name"].toString();
        QCOMPARE(acceptsEmpty, (QStringList{"ride_stats", "designer_catalog", "designer_read"}));
        // Verdicts of the compiled schema itself: an empty object, too long a message and an extra
        // member must fail before any call is made.
        QCOMPARE(seen["showHintSchema"].toObject(),
                 (QJsonObject{{"good", true}, {"empty", false}, {"long", false}, {"extra", false}}));
        QCOMPARE(seen["patchSchema"].toObject(),
                 (QJsonObject{{"good", true}, {"badPreset", false}, {"negativeRevision", false}, {"emptyChanges", false}}));

        const QJsonObject stats = seen["rideStats"].toObject();
        QCOMPARE(stats["isError"], QJsonValue(false));
        // The tool's text holds JSON in a string, so it is parsed a second time.
        const QJsonObject frame = QJsonDocument::fromJson(stats["texts"].toArray()[0].toString().toUtf8()).object();
        QCOMPARE(frame["id"].toString(), ergRide);
        QCOMPARE(frame["targetW"].toInt(), 238);
        QVERIFY(frame["time"].toString().endsWith('Z'));
        // A value the ride does not have is left out of the text, not written as null.
        QVERIFY(!frame.contains("gear"));

        QCOMPARE(seen["showHint"].toObject(), (QJsonObject{{"isError", false}, {"texts", QJsonArray{trainerText::queued}}}));
        QCOMPARE(seen["wrongRide"].toObject(), (QJsonObject{{"isError", true}, {"texts", QJsonArray{trainerText::rideChanged}}}));
        QCOMPARE(seen["tooLong"].toObject(), (QJsonObject{{"isError", true}, {"texts", QJsonArray{trainerText::badMessage}}}));
        QCOMPARE(seen["designerRead"].toObject(), (QJsonObject{{"isError", true}, {"texts", QJsonArray{designerText::openGarage}}}));
        // An unknown tool reaches the client as a protocol error, so here a code is compared and
        // not a result with isError.
        QCOMPARE(seen["unknownDesignTool"].toInt(), -32602);

        // The queued cue, as the application will read it.
        QFile cueFile(server.cuePath());
        // The file is left by the server process and read through the path of this process's
        // bridge, which shows that both agree on the folder.
        QVERIFY(cueFile.open(QIODevice::ReadOnly));
        const auto cue = CoachCue::decode(cueFile.readAll());
        QVERIFY(cue);
        QCOMPARE(cue->message, QStringLiteral("Spin up, stay smooth"));
        QCOMPARE(uuidText(cue->ride), ergRide);
    }
};

QTEST_GUILESS_MAIN(TestToolServer)
#include "tst_toolserver.moc"
