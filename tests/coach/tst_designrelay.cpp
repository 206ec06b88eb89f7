/*
 * Runs DesignerBridge from both ends: tests publish or forge the marker file that names a garage
 * by its nonce, let a FakeGarage listen on the socket derived from that nonce, and check what
 * call() returns and what the garage received. A call must find a usable marker and a private
 * socket folder before a request goes out; otherwise the result asks for an open garage. Once a
 * request has gone out, a bad or absent reply becomes a different error. The remaining tests cover
 * publishing and withdrawing the marker, the tool table, the design catalogue behind it and the
 * shape of results.
 */
#include "FakeGarage.h"

#include "coach/CoachFiles.h"
#include "coach/CoachFrame.h"
#include "coach/DesignCatalog.h"
#include "coach/DesignerBridge.h"
#include "support/FifoFeed.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <optional>
#include <sys/stat.h>

using namespace pm::coach;

namespace {

// Bytes that are not a JSON object come out as an empty object, so a broken payload shows up as a
// failed comparison and not as a crash.
QJsonObject parse(const QByteArray &bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

QString textOf(const QJsonObject &result)
{
    return result["content"].toArray()[0].toObject()["text"].toString();
}

// Replies are compared as parsed objects, so key order and spacing in these bytes don't matter.
// The text item repeats the structured content as a string, the same pairing that toolResult()
// builds.
const QByteArray goodReply = QJsonDocument(QJsonObject{
    {"content", QJsonArray{QJsonObject{{"text", "{\"revision\":3}"}, {"type", "text"}}}},
    {"isError", false},
    {"structuredContent", QJsonObject{{"revision", 3}}}}).toJson(QJsonDocument::Compact);

} // namespace

// The two temporary folders live as long as the test object and are shared by its cases. What
// keeps cases apart is the bridge, which init() replaces before each test function and data row.
class TestDesignRelay : public QObject
{
    Q_OBJECT

    QTemporaryDir caches;
    QTemporaryDir runtime;
    // Numbers the cache folders, so a marker left behind by one case can't be found by the next.
    int counter = 0;
    DesignerBridge bridge;

private slots:
    void initTestCase()
    {
        QVERIFY(caches.isValid() && runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }
    void init()
    {
        bridge = DesignerBridge(caches.filePath(QString::number(++counter)) + "/Rolvanter/Designer");
        // A clock fixed at 100 makes the deadline in a request predictable, both its value and its
        // number of digits, which requestSizeLimit() counts on.
        bridge.uptime = [] { return 100.0; };
        // Bounds the wait for a garage that stays silent; the "never answers" row lasts about this
        // long.
        bridge.receiveTimeoutMs = 400;
        // Set again for each case because some tests point the variable at another folder or unset
        // it, and the environment outlives the test function.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void relaysToOpenGarage()
    {
        FakeGarage garage(bridge);
        QVERIFY(garage.begin());
        garage.setBehaviour(FakeGarage::Behaviour::reply, goodReply);
        // Pins the socket's address: the runtime folder, a fixed prefix and the nonce's text. Both
        // ends work it out from the nonce, so a change on one side alone would break the link.
        QCOMPARE(bridge.socketPath(garage.nonce),
                 runtime.path() + "/org.rolvanter.garage." + uuidText(garage.nonce));

        const QJsonObject arguments{{"session_id", "S"}, {"revision", 2}, {"changes", QJsonObject{{"a", "x/y"}}}};
        const QJsonObject result = bridge.call("designer_patch", arguments);
        // The garage's reply comes back as it was sent, with no second wrapping in a tool result.
        QCOMPARE(result, parse(goodReply));

        const auto requests = garage.requests();
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests[0].messageID, 1u);
        const QJsonObject request = parse(requests[0].payload);
        // keys() returns sorted names, so this fixes the exact set of fields: an extra one fails
        // as surely as a missing one.
        QCOMPARE(request.keys(), (QStringList{"arguments", "deadline", "name"}));
        QCOMPARE(request["name"].toString(), QStringLiteral("designer_patch"));
        QCOMPARE(request["arguments"].toObject(), arguments);
        // The fixed uptime of 100 plus 4 seconds. The deadline is an uptime reading and not a
        // wall-clock time.
        QCOMPARE(request["deadline"].toDouble(), 104.0);
        // None of the argument values holds a space, so a space here could come only from indented
        // JSON.
        QVERIFY(!requests[0].payload.contains(' '));
    }

    void marker_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<bool>("reaches");
        QTest::newRow("upper case") << "upper" << true;
        QTest::newRow("lower case") << "lower" << true;
        QTest::newRow("trailing newline") << "newline" << false;
        QTest::newRow("not a uuid") << "garbage" << false;
        QTest::newRow("missing") << "missing" << false;
        QTest::newRow("a pipe") << "pipe" << false;
    }
    void marker()
    {
        QFETCH(QString, variant);
        QFETCH(bool, reaches);
        // This test writes the marker itself, in the form the row asks for, so the folder has to
        // be made before anything is put in it.
        FakeGarage garage(bridge, false);
        QVERIFY(makePrivatePath(bridge.directory));
        QVERIFY(garage.begin());
        garage.setBehaviour(FakeGarage::Behaviour::reply, goodReply);
        QByteArray text = uuidText(garage.nonce).toUtf8();
        // The marker must be the bare text of the nonce, in either case. One trailing newline is
        // enough to refuse it, and the garbage row keeps the usual 36 characters so that its
        // length can't be what gives it away.
        if (variant == "lower")
            text = text.toLower();
        else if (variant == "newline")
            text += '\n';
        else if (variant == "garbage")
            text = QByteArray(36, 'Z');
        // A pipe fed the right text: a reader that waited for it would reach the garage.
        std::optional<pm::test::FifoFeed> pipe;
        if (variant == "pipe") {
            pipe.emplace(bridge.markerPath(), text);
            QVERIFY(pipe->made());
        } else if (variant != "missing") {
            QVERIFY(writePrivateFile(bridge.markerPath(), text));
        }
        const QJsonObject result = bridge.call("designer_read", {});
        if (reaches) {
            QCOMPARE(result, parse(goodReply));
        } else {
            QCOMPARE(result, DesignerBridge::errorResult(designerText::openGarage));
            // The garage is listening in these rows too, so an empty request list shows that the
            // marker alone stopped the call.
            QCOMPARE(garage.requests().size(), 0);
        }
        // The removal has to succeed, so it also proves that the call left the pipe where it was.
        if (pipe)
            QVERIFY(QFile::remove(bridge.markerPath()));
    }

    void staleMarker()
    {
        // A well-formed marker whose garage is gone: nothing listens on the socket for this nonce.
        // The answer must be the same as for no marker at all, not the one for a garage that
        // failed to reply.
        QCOMPARE(bridge.publish(QUuid::createUuid()), DesignerBridge::PublishError::none);
        QCOMPARE(bridge.call("designer_read", {}), DesignerBridge::errorResult(designerText::openGarage));
    }

    void socketFolderMustBePrivate()
    {
        QTemporaryDir open;
        // QTemporaryDir makes its folder for the owner alone, so it has to be opened up on
        // purpose.
        QVERIFY(::chmod(QFile::encodeName(open.path()).constData(), 0755) == 0);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(open.path()));
        FakeGarage garage(bridge);
        // The garage does start in the open folder, which leaves the refusal below to the calling
        // side.
        QVERIFY(garage.begin());
        garage.setBehaviour(FakeGarage::Behaviour::reply, goodReply);
        QCOMPARE(bridge.call("designer_read", {}), DesignerBridge::errorResult(designerText::openGarage));
        QCOMPARE(garage.requests().size(), 0);
    }

    // The longest socket path that a local server takes is 106 bytes: one of 107 is refused before
    // anything listens on it, not left to a listen that fails.
    void longestSocketPath_data()
    {
        QTest::addColumn<int>("bytes");
        QTest::addColumn<bool>("relays");
        QTest::newRow("106 bytes") << 106 << true;
        QTest::newRow("107 bytes") << 107 << false;
    }
    void longestSocketPath()
    {
        QFETCH(int, bytes);
        QFETCH(bool, relays);
        // Any nonce will do for measuring, since the text of a UUID has a fixed length. The name
        // comes to 58 characters: 22 for the prefix with its slash and 36 for the UUID.
        const QString name = QStringLiteral("/org.rolvanter.garage.") + uuidText(QUuid::createUuid());
        // Pads the folder name so that the whole path has the wanted length. With a runtime path
        // of 20 characters and 106 bytes wanted, 106 - (20 + 1 + 58) gives 27 letters. The sum
        // counts characters, which equal bytes in an ASCII path; the check on the encoded path
        // below confirms it.
        const QString folder = runtime.path() + u'/' + QString(bytes - int(runtime.path().size() + 1 + name.size()), u'r');
        // Owner-only rights, as the bridge refuses a socket folder that others can enter, and the
        // row would then fail for the wrong reason.
        QVERIFY(QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder));
        FakeGarage garage(bridge);
        QCOMPARE(garage.begin(), relays);
        if (relays) {
            QCOMPARE(QFile::encodeName(bridge.socketPath(garage.nonce)).size(), bytes);
            garage.setBehaviour(FakeGarage::Behaviour::reply, goodReply);
            QCOMPARE(bridge.call("designer_read", {}), parse(goodReply));
        } else {
            // An empty path is how socketPath() reports an address that does not fit; callers have
            // to test for it before use.
            QCOMPARE(bridge.socketPath(garage.nonce), QString());
        }
    }

    void withoutRuntimeFolderUsesDesignerFolder()
    {
        // The socket then lies deep in the cache folder: a folder name of one character keeps
        // its path within an address however many cases ran before.
        bridge = DesignerBridge(caches.filePath(QStringLiteral("w")) + "/Rolvanter/Designer");
        // The new bridge does not carry over what init() set, so the clock and the time-out are
        // given again.
        bridge.uptime = [] { return 100.0; };
        bridge.receiveTimeoutMs = 400;
        qunsetenv("XDG_RUNTIME_DIR");
        QCOMPARE(bridge.socketDirectory(), bridge.directory);
        FakeGarage garage(bridge);
        QVERIFY(garage.begin());
        garage.setBehaviour(FakeGarage::Behaviour::reply, goodReply);
        QCOMPARE(bridge.call("designer_read", {}), parse(goodReply));

        // A socket path that does not fit an address leaves the link unavailable.
        DesignerBridge deep(caches.path() + "/" + QString(90, u'd'));
        // The variable is still unset, so the socket would lie in the bridge's own folder. The 90
        // letters and the 58 characters of the socket name already make 148, well over the limit
        // of 106.
        QCOMPARE(deep.socketPath(garage.nonce), QString());
    }

    void failures_data()
    {
        QTest::addColumn<FakeGarage::Behaviour>("behaviour");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("closes without reply") << FakeGarage::Behaviour::close << QByteArray();
        QTest::newRow("never answers") << FakeGarage::Behaviour::silent << QByteArray();
        QTest::newRow("array reply") << FakeGarage::Behaviour::reply << QByteArray("[1,2]");
        QTest::newRow("not JSON") << FakeGarage::Behaviour::reply << QByteArray("{\"isError\":");
        QTest::newRow("empty reply") << FakeGarage::Behaviour::reply << QByteArray();
        QTest::newRow("bare string") << FakeGarage::Behaviour::reply << QByteArray("\"ok\"");
        // The size is passed because the bytes begin with zeros, where a plain C string would end.
        // Read as a big-endian length, the first four bytes promise 16 bytes, but two follow.
        QTest::newRow("truncated frame") << FakeGarage::Behaviour::raw << QByteArray("\0\0\0\x10{}", 6);
        // Here the length reads as 2147483647. The call must give up on it and neither reserve
        // that much nor wait for it.
        QTest::newRow("oversized frame") << FakeGarage::Behaviour::raw << QByteArray("\x7f\xff\xff\xff{}", 6);
    }
    void failures()
    {
        QFETCH(FakeGarage::Behaviour, behaviour);
        QFETCH(QByteArray, reply);
        FakeGarage garage(bridge);
        QVERIFY(garage.begin());
        garage.setBehaviour(behaviour, reply);
        // The call comes back (a garage that never answers is left at the receive time-out).
        QCOMPARE(bridge.call("designer_read", {}), DesignerBridge::errorResult(designerText::noAnswer));
        // The request did arrive, which is what separates this error from the one for a closed
        // garage. Exactly one also means that the call does not try again after a failure.
        QCOMPARE(garage.requests().size(), 1);
    }

    void requestSizeLimit()
    {
        FakeGarage garage(bridge);
        QVERIFY(garage.begin());
        garage.setBehaviour(FakeGarage::Behaviour::reply, goodReply);
        // The payload is {"arguments":{"changes":{"k":"<pad>"}},"deadline":104,"name":"designer_patch"}.
        const auto argumentsOfSize = [](qsizetype total) {
            // The empty frame is 73 bytes, so a total of 32768 takes 32695 letters. A "p" needs no
            // escaping and adds one byte each. The count holds only while the uptime is 100, as
            // the deadline's three digits are part of it.
            const qsizetype frame = QByteArray(R"({"arguments":{"changes":{"k":""}},"deadline":104,"name":"designer_patch"})").size();
            return QJsonObject{{"changes", QJsonObject{{"k", QString(total - frame, u'p')}}}};
        };
        // The limit applies to the whole payload, not to the arguments alone, and 32768 bytes
        // still pass.
        QCOMPARE(bridge.call("designer_patch", argumentsOfSize(32768)), parse(goodReply));
        QCOMPARE(garage.requests().size(), 1);
        QCOMPARE(garage.requests()[0].payload.size(), 32768);

        QCOMPARE(bridge.call("designer_patch", argumentsOfSize(32769)),
                 DesignerBridge::errorResult(designerText::smallerPatch));
        // Still the one request from before: the larger patch was turned down before anything was
        // sent.
        QCOMPARE(garage.requests().size(), 1);
    }

    void publishAndWithdraw()
    {
        const QUuid nonce = QUuid::createUuid();
        QCOMPARE(bridge.publish(nonce), DesignerBridge::PublishError::none);
        struct stat info {};
        // lstat looks at the entry itself, so a symlink in its place would not pass with the mode
        // of its target.
        QVERIFY(::lstat(QFile::encodeName(bridge.directory).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 07777), 0700);
        QVERIFY(::lstat(QFile::encodeName(bridge.markerPath()).constData(), &info) == 0);
        QCOMPARE(int(info.st_mode & 07777), 0600);
        QFile marker(bridge.markerPath());
        QVERIFY(marker.open(QIODevice::ReadOnly));
        QCOMPARE(marker.readAll(), uuidText(nonce).toUtf8());
        QCOMPARE(bridge.activeNonce(), std::optional<QUuid>(nonce));

        // Withdrawing another nonce must leave the marker alone, so a garage that closes late
        // can't take away the marker of one opened after it.
        bridge.withdraw(QUuid::createUuid());
        QCOMPARE(bridge.activeNonce(), std::optional<QUuid>(nonce));
        bridge.withdraw(nonce);
        QVERIFY(!QFile::exists(bridge.markerPath()));
    }

    void publishRefusesOpenFolder()
    {
        QVERIFY(makePrivatePath(bridge.directory));
        // The folder exists with the wrong mode. publish() has to refuse it, not tighten the mode
        // and carry on.
        QVERIFY(::chmod(QFile::encodeName(bridge.directory).constData(), 0755) == 0);
        QCOMPARE(bridge.publish(QUuid::createUuid()), DesignerBridge::PublishError::noPermission);
        QVERIFY(!QFile::exists(bridge.markerPath()));
    }

    void toolTable()
    {
        const QJsonArray tools = DesignerBridge::tools();
        QStringList names;
        QStringList withoutRequired;
        for (const QJsonValue &value : tools) {
            const QJsonObject tool = value.toObject();
            names << tool["name"].toString();
            const QJsonObject schema = tool["inputSchema"].toObject();
            QCOMPARE(schema["type"].toString(), QStringLiteral("object"));
            QCOMPARE(schema["additionalProperties"], QJsonValue(false));
            if (schema["required"].toArray().isEmpty())
                withoutRequired << tool["name"].toString();
            // A required name without a matching property would ask callers for an argument that
            // the schema, closed to additional properties, does not allow.
            for (const QJsonValue &required : schema["required"].toArray())
                QVERIFY(schema["properties"].toObject().contains(required.toString()));
            QCOMPARE(tool["annotations"].toObject()["openWorldHint"], QJsonValue(false));
        }
        // The order is part of the check: the lines below pick designer_patch, designer_preview
        // and designer_equip by their positions 2, 3 and 5.
        QCOMPARE(names, (QStringList{"designer_catalog", "designer_read", "designer_patch", "designer_preview",
                                     "designer_reset", "designer_equip"}));
        QCOMPARE(withoutRequired, (QStringList{"designer_catalog", "designer_read"}));
        const QJsonObject patch = tools[2].toObject()["inputSchema"].toObject()["properties"].toObject();
        QCOMPARE(patch["preset"].toObject()["enum"].toArray(), (QJsonArray{"Apex", "Aurora", "Sunset"}));
        QCOMPARE(tools[3].toObject()["annotations"].toObject()["readOnlyHint"], QJsonValue(true));
        QCOMPARE(tools[5].toObject()["annotations"].toObject()["destructiveHint"], QJsonValue(true));
    }

    void presetNamesComeFromTheCatalogue()
    {
        struct Catalog : DesignCatalog {
            QStringList presetNames() const override { return {"Zephyr", "Blaze"}; }
            QJsonArray catalogDescription(const std::optional<QString> &, int) const override { return {}; }
        } catalog;
        DesignCatalog::install(&catalog);
        const QJsonArray tools = DesignerBridge::tools();
        // Put back before the comparison, since a failing QCOMPARE returns at once and would leave
        // the installed pointer aimed at a local object that is gone. It also restores the default
        // catalogue that the next test reads.
        DesignCatalog::install(nullptr);
        // The stub lists Zephyr first, so this shows that the tool table sorts the names.
        QCOMPARE(tools[2].toObject()["inputSchema"].toObject()["properties"].toObject()["preset"].toObject()["enum"].toArray(),
                 (QJsonArray{"Blaze", "Zephyr"}));
    }

    void defaultCatalogueIsTheGarages()
    {
        const DesignCatalog &catalog = DesignCatalog::current();
        QCOMPARE(catalog.presetNames(), (QStringList{"Apex", "Aurora", "Sunset"}));
        QCOMPARE(catalog.catalogDescription(std::nullopt, 1).size(), 118);
        const QJsonArray bike = catalog.catalogDescription(QStringLiteral("bike"), 7);
        QCOMPARE(bike.size(), 58);
        const QJsonObject livery = bike[2].toObject();
        QCOMPARE(livery["key"].toString(), QStringLiteral("bike"));
        // Asked with 7, the entry lists the two items whose levels, 13 and 19, lie above it.
        QCOMPARE(livery["lockedUntilLevel"].toObject(), (QJsonObject{{"blade", 13}, {"chrono", 19}}));
        // An unknown category gives an empty list, not the full one.
        QCOMPARE(catalog.catalogDescription(QStringLiteral("wheels"), 1), QJsonArray());
    }

    void results()
    {
        const QJsonObject structured{{"zeta", 1}, {"alpha", QJsonObject{{"b", 2}, {"a", "x/y"}}}};
        const QJsonObject plain = DesignerBridge::toolResult(structured);
        QCOMPARE(plain["isError"], QJsonValue(false));
        QCOMPARE(plain["content"].toArray().size(), 1);
        // The text is compact JSON with sorted keys, whatever order the object was built in, and
        // the slash stays unescaped.
        QCOMPARE(textOf(plain), QStringLiteral(R"({"alpha":{"a":"x/y","b":2},"zeta":1})"));
        QCOMPARE(plain["structuredContent"].toObject(), structured);

        const QJsonObject withImage = DesignerBridge::toolResult(structured, QByteArray("\x89PNG\r\n\x1a\n", 8));
        QCOMPARE(withImage["content"].toArray().size(), 2);
        // The image follows the text item as base64: eight bytes become twelve characters, the
        // last one padding.
        QCOMPARE(withImage["content"].toArray()[1].toObject(),
                 (QJsonObject{{"type", "image"}, {"mimeType", "image/png"}, {"data", "iVBORw0KGgo="}}));

        const QJsonObject error = DesignerBridge::errorResult("No.");
        // Comparing the whole object rules out stray fields, so an error carries its message in
        // the text item alone.
        QCOMPARE(error, (QJsonObject{{"isError", true}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", "No."}}}}}));
        QVERIFY(!error.contains("structuredContent"));
    }
};

QTEST_GUILESS_MAIN(TestDesignRelay)
#include "tst_designrelay.moc"
