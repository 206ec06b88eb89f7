// The garage's end of the design link: the design tools' checks and messages as a table over a
// live session, the request rules of the port (size, shape, deadline, restarted session), and
// the official MCP SDK client driving `pedalmoor --mcp` against a garage held by this process.

#include "coach/DesignerBridge.h"
#include "coach/DesignerPort.h"
#include "garage/FakeGarageHost.h"
#include "garage/Garage.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pm;
using namespace pm::coach;
using namespace pm::test;

namespace {

// Text that does not parse gives an empty object, so a bad answer shows up as a failed comparison
// on a missing field.
QJsonObject json(const QByteArray &text) { return QJsonDocument::fromJson(text).object(); }

// The error text of a tool result, or an empty string for success. The message table relies on
// this: an empty expected message means that the call has to succeed.
QString message(const QJsonObject &result)
{
    return result.value("isError").toBool() ? result.value("content").toArray().first().toObject().value("text").toString()
                                            : QString();
}

// A session opened on a real port with a save service that always succeeds.
struct LiveSession {
    // Declared before the session because members are built in this order and the session's port
    // is made from the bridge.
    DesignerBridge bridge;
    DesignerSession session;
    DesignerPort *port;
    // Level 10 is below the 12 that the checkers pattern requires, so the default session can show
    // a locked draft.
    explicit LiveSession(int level = 10)
        : session(RiderKit{}, level, std::make_unique<DesignerPort>(bridge))
    {
        // The second callback stands for the renderer. For "rider" it returns bytes without a PNG
        // signature, to reach the refusal; for other views it returns the eight signature bytes
        // followed by the view's name, so a test can tell which view was drawn.
        session.start([](const RiderKit &) { return true; },
                      [](const RiderKit &, const QString &view) -> std::optional<QByteArray> {
                          if (view == u"rider")
                              return QByteArray("not a png");
                          return QByteArray("\x89PNG\r\n\x1a\n", 8) + view.toUtf8();
                      });
    }
};

} // namespace

// The tests go from the inside out. runTool() is called directly for the tools' own rules,
// handle() for the rules on a raw request, and the last test sends real calls from a child process
// through the tool server. Each test builds its own session, so no draft or revision carries over
// from one to the next.
class TestDesignerPort : public QObject
{
    Q_OBJECT

    QTemporaryDir runtime; // the private folder of the garage's socket

private slots:
    void initTestCase()
    {
        QVERIFY(runtime.isValid());
        // Has to be set before the first session opens, since the socket would otherwise go to the
        // real runtime folder of the user who runs the tests.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    }

    void opensAPrivatePort()
    {
        LiveSession live;
        QVERIFY(live.session.available());
        // The published marker names this session, and that is how a client finds the socket path.
        QCOMPARE(live.bridge.activeNonce(), std::optional<QUuid>(live.session.nonce()));
        const QString path = live.bridge.socketPath(live.session.nonce());
        QVERIFY(QFileInfo::exists(path));
        struct stat folder {};
        // lstat() does not follow links, so a symbolic link in place of the folder would be seen
        // as itself.
        QCOMPARE(::lstat(QFile::encodeName(live.bridge.socketDirectory()).constData(), &folder), 0);
        // The mask keeps the set-user-ID, set-group-ID and sticky bits too, so the mode has to be
        // exactly owner-only.
        QCOMPARE(folder.st_mode & 07777, mode_t(0700));
        struct stat marker {};
        QCOMPARE(::lstat(QFile::encodeName(live.bridge.markerPath()).constData(), &marker), 0);
        QCOMPARE(marker.st_mode & 07777, mode_t(0600));
        // Stopping takes away both the socket and the marker, so a later client finds no active
        // session.
        live.session.stop();
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(!live.bridge.activeNonce());
    }

    void messages_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QByteArray>("arguments"); // $ID and $REV stand for the current reading
        QTest::addColumn<QString>("message");      // empty: success
        QTest::newRow("unknown tool") << "designer_paint" << QByteArray("{}") << designToolText::unknown;
        // designer_read takes no arguments, and passing one gets the same answer as a tool that
        // does not exist.
        QTest::newRow("read with argument") << "designer_read" << QByteArray(R"({"revision":0})") << designToolText::unknown;
        QTest::newRow("catalog section") << "designer_catalog" << QByteArray(R"({"section":"bike"})") << QString();
        QTest::newRow("catalog bad section") << "designer_catalog" << QByteArray(R"({"section":"wheels"})")
                                             << designToolText::chooseView;
        // A value of the wrong type is answered like an unknown section, not with an error of its
        // own.
        QTest::newRow("catalog number") << "designer_catalog" << QByteArray(R"({"section":1})") << designToolText::chooseView;
        // Leaving out the session id and revision counts as an outdated reading, so a client has
        // to read before it can change anything.
        QTest::newRow("no reading") << "designer_patch" << QByteArray(R"({"changes":{"jersey":"violet"}})")
                                    << designToolText::stale;
        // A boolean is no revision: true must not be converted to 1.
        QTest::newRow("revision true") << "designer_reset" << QByteArray(R"({"session_id":"$ID","revision":true})")
                                       << designToolText::stale;
        // The session id is compared letter for letter, although UUIDs are often compared without
        // regard to case.
        QTest::newRow("lower-case id") << "designer_reset" << QByteArray(R"({"session_id":"$id","revision":$REV})")
                                       << designToolText::stale;
        // JSON has a single number type, so 0.0 is the same revision as 0.
        QTest::newRow("revision as float") << "designer_reset" << QByteArray(R"({"session_id":"$ID","revision":$REV.0})")
                                           << QString();
        QTest::newRow("bad preset") << "designer_patch" << QByteArray(R"({"session_id":"$ID","revision":$REV,"preset":"Dawn"})")
                                    << designToolText::choosePreset;
        // An empty object of changes is a malformed change list. Leaving out both the changes and
        // the preset is a different case with its own message, in the "neither" row.
        QTest::newRow("empty changes") << "designer_patch" << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{}})")
                                       << designToolText::badChanges;
        QTest::newRow("number change") << "designer_patch"
                                       << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{"jersey":3}})")
                                       << designToolText::badChanges;
        // 65 bytes fail the length check before the name is looked up. The next row, at 64 bytes,
        // passes that check and is refused as an unknown field, so the two rows fix the limit from
        // both sides.
        QTest::newRow("long key") << "designer_patch"
                                  << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{")" + QByteArray(65, 'k')
                                                + R"(":"x"}})")
                                  << designToolText::badChanges;
        QTest::newRow("64-byte key meets the field check")
            << "designer_patch"
            << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{")" + QByteArray(64, 'k') + R"(":"x"}})")
            << designToolText::unknownField;
        // At 513 bytes the value is refused for its length, although "name" is no long key.
        QTest::newRow("long value") << "designer_patch"
                                    << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{"name":")"
                                                  + QByteArray(513, 'v') + R"("}})")
                                    << designToolText::badChanges;
        QTest::newRow("neither") << "designer_patch" << QByteArray(R"({"session_id":"$ID","revision":$REV})")
                                 << designToolText::empty;
        // The field exists and the value does not, so the message names the field to look up.
        QTest::newRow("bad value") << "designer_patch"
                                   << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{"jersey":"plaid"}})")
                                   << QString::fromUtf8("Check the field “jersey” against designer_catalog.");
        QTest::newRow("patch") << "designer_patch"
                               << QByteArray(R"({"session_id":"$ID","revision":$REV,"preset":"Apex","changes":{"jersey":"violet"}})")
                               << QString();
        // A locked option may be tried out in a draft. The level is checked when the kit is
        // equipped, which toolRules() shows.
        QTest::newRow("locked") << "designer_patch"
                                << QByteArray(R"({"session_id":"$ID","revision":$REV,"changes":{"pattern":"checkers"}})")
                                << QString();
        QTest::newRow("no view") << "designer_preview" << QByteArray(R"({"session_id":"$ID","revision":$REV})")
                                 << designToolText::chooseView;
        // The renderer did return bytes, but they are no PNG, and the tool reports that there is
        // no preview.
        QTest::newRow("not png") << "designer_preview" << QByteArray(R"({"session_id":"$ID","revision":$REV,"view":"rider"})")
                                 << designToolText::noPreview;
        QTest::newRow("preview") << "designer_preview" << QByteArray(R"({"session_id":"$ID","revision":$REV,"view":"bike"})")
                                 << QString();
        QTest::newRow("equip") << "designer_equip" << QByteArray(R"({"session_id":"$ID","revision":$REV})") << QString();
    }
    void messages()
    {
        QFETCH(QString, tool);
        QFETCH(QByteArray, arguments);
        QFETCH(QString, message);
        LiveSession live;
        // Read before the call, both to fill in $REV and to show afterwards that a refused call
        // left the revision alone.
        const qint64 before = live.session.revision();
        arguments.replace("$ID", live.session.sessionIDText().toUtf8());
        // The replacement is case-sensitive, so $ID and $id are two separate placeholders.
        arguments.replace("$id", live.session.sessionIDText().toLower().toUtf8());
        arguments.replace("$REV", QByteArray::number(before));
        const QJsonObject result = DesignerPort::runTool(live.session, live.bridge, tool, json(arguments));
        // The leading :: reaches the helper function, because the fetched column of the same name
        // hides it here.
        QCOMPARE(::message(result), message);
        // A refusal must have no side effects: same revision, same draft, and no structured
        // reading that a client could take for a success.
        if (!message.isEmpty()) {
            QCOMPARE(live.session.revision(), before);
            QCOMPARE(live.session.draft(), RiderKit{});
            QVERIFY(!result.contains("structuredContent"));
        } else if (tool != u"designer_catalog") {
            // A successful call returns the new reading, whose revision the next call has to
            // present. The same reading is repeated as compact JSON text for clients that look at
            // the text content alone. The catalog is left out because it does not describe the
            // session.
            const QJsonObject read = result.value("structuredContent").toObject();
            QCOMPARE(read.value("session_id").toString(), live.session.sessionIDText());
            QCOMPARE(read.value("revision").toInteger(), live.session.revision());
            QCOMPARE(result.value("content").toArray().first().toObject().value("text").toString(),
                     QString::fromUtf8(QJsonDocument(read).toJson(QJsonDocument::Compact)));
        }
    }

    void toolRules()
    {
        LiveSession live(5);
        // Builds the arguments from the session's state at the moment of the call. Each step needs
        // a fresh reading, since one taken before a change carries an old revision.
        const auto reading = [&] {
            return QJsonObject{{"session_id", live.session.sessionIDText()}, {"revision", live.session.revision()}};
        };
        // A patch that changes nothing answers success with the same revision.
        QJsonObject args = reading();
        // "ember" is the jersey that the default kit already has.
        args.insert("changes", QJsonObject{{"jersey", "ember"}});
        QVERIFY(!DesignerPort::runTool(live.session, live.bridge, "designer_patch", args).value("isError").toBool());
        QCOMPARE(live.session.revision(), 0);
        // A preset and a change of the same key: the change wins.
        args = reading();
        args.insert("preset", "Aurora");
        args.insert("changes", QJsonObject{{"jerseyColor", "#112233"}});
        QJsonObject read = DesignerPort::runTool(live.session, live.bridge, "designer_patch", args)
                               .value("structuredContent").toObject();
        QCOMPARE(read.value("values").toObject().value("jerseyColor").toString(), QStringLiteral("#112233"));
        QCOMPARE(read.value("revision").toInt(), 1);
        // An option above the level is accepted, then refuses to equip.
        args = reading();
        // With the session at level 5 the patch succeeds and the reading says that the draft is
        // locked; the equip that follows names the level it needs.
        args.insert("changes", QJsonObject{{"pattern", "checkers"}});
        read = DesignerPort::runTool(live.session, live.bridge, "designer_patch", args).value("structuredContent").toObject();
        QCOMPARE(read.value("unlocked").toBool(), false);
        QCOMPARE(::message(DesignerPort::runTool(live.session, live.bridge, "designer_equip", reading())),
                 QStringLiteral("This draft requires level 12."));
        // Reset restores the equipped kit; on an unchanged draft it keeps the revision.
        read = DesignerPort::runTool(live.session, live.bridge, "designer_reset", reading()).value("structuredContent").toObject();
        QCOMPARE(read.value("equipped").toBool(), true);
        // The draft now equals the equipped kit, so the second reset has nothing to change.
        const qint64 revision = live.session.revision();
        DesignerPort::runTool(live.session, live.bridge, "designer_reset", reading());
        QCOMPARE(live.session.revision(), revision);
        // Equip advances the revision although the draft stays.
        read = DesignerPort::runTool(live.session, live.bridge, "designer_equip", reading()).value("structuredContent").toObject();
        QCOMPARE(read.value("revision").toInteger(), revision + 1);
        // A marker that names another session closes the door.
        QVERIFY(live.bridge.publish(QUuid::createUuid()) == DesignerBridge::PublishError::none);
        QCOMPARE(::message(DesignerPort::runTool(live.session, live.bridge, "designer_read", {})), designerText::openGarage);
    }

    void requests()
    {
        LiveSession live;
        // A copy of the bridge with its clock stopped at 100 s, so that deadlines can be tested to
        // the millisecond. The live session's own bridge keeps its clock.
        DesignerBridge clock = live.bridge;
        clock.uptime = [] { return 100.0; };
        const QUuid nonce = live.session.nonce();
        // The deadline and the arguments are taken as JSON values so that wrong types can be
        // passed as well.
        const auto request = [](const QJsonValue &deadline, const QJsonValue &arguments = QJsonObject{}) {
            return QJsonDocument(QJsonObject{{"name", "designer_read"}, {"arguments", arguments}, {"deadline", deadline}})
                .toJson(QJsonDocument::Compact);
        };
        // A deadline equal to the current time still counts; one that is a millisecond past gets
        // no answer.
        QVERIFY(DesignerPort::handle(&live.session, nonce, clock, request(100.0)));
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, request(99.999)));
        // Malformed requests get no answer at all, not an error result: a deadline given as text,
        // arguments that are an array, a request that is no object, and one without arguments.
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, request("200")));
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, request(200.0, QJsonArray{})));
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, "[1,2]"));
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, R"({"name":"designer_read","deadline":200})"));
        // Exactly 32768 bytes are handled, one more is not.
        const auto padded = [](qsizetype size) {
            // Measures the request with an empty pad, then fills the pad with the difference. Each
            // added "x" is one byte in the JSON, so the result has exactly the wanted size.
            QJsonObject o{{"name", "designer_read"}, {"arguments", QJsonObject{}}, {"deadline", 200.0}, {"pad", ""}};
            const qsizetype base = QJsonDocument(o).toJson(QJsonDocument::Compact).size();
            o["pad"] = QString(size - base, u'x');
            return QJsonDocument(o).toJson(QJsonDocument::Compact);
        };
        // Checks the helper first, as the two limit checks below mean nothing if the size is off
        // by one.
        QCOMPARE(padded(designerWire::maxRequestBytes).size(), designerWire::maxRequestBytes);
        QVERIFY(DesignerPort::handle(&live.session, nonce, clock, padded(designerWire::maxRequestBytes)));
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, padded(designerWire::maxRequestBytes + 1)));
        // A request for an earlier start gets nothing.
        live.session.start({}, {});
        QVERIFY(!DesignerPort::handle(&live.session, nonce, clock, request(200.0)));
        QVERIFY(DesignerPort::handle(&live.session, live.session.nonce(), clock, request(200.0)));
    }

    void sdkClientDrivesTheGarage()
    {
        // The client script needs the npm packages, so a machine without them skips this test
        // instead of failing it.
        if (nodeModules().isEmpty())
            QSKIP("npm peers not installed (PM_NODE_MODULES)");
        FakeHost host;
        host.level = 10;
        Garage garage(host, std::make_unique<DesignerPort>());
        garage.startSession();
        QVERIFY(garage.available());

        // Runs the client script for one phase and returns the JSON object it prints. If the
        // script prints none, the object is empty and the comparisons on it fail.
        const auto run = [](const QString &phase) {
            QProcess node;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert("PM_NODE_MODULES", nodeModules());
            node.setProcessEnvironment(env);
            // The script gets the server program and the cache and runtime folders as arguments,
            // so that the server it launches can look in the same places as this garage.
            node.start("node", {QStringLiteral(PM_COACH_TESTS "/mcp_design_client.mjs"), QStringLiteral(PM_MCP_SERVER),
                                qEnvironmentVariable("XDG_CACHE_HOME"), qEnvironmentVariable("XDG_RUNTIME_DIR"), phase});
            node.waitForStarted(pm::test::waitLimitMs);
            node.closeWriteChannel();
            // The garage answers on this thread while the client runs.
            (void)pm::test::waitFor([&node] { return node.state() == QProcess::NotRunning; });
            // Shows the script's own error output, which explains the failed comparisons that
            // follow.
            if (node.exitCode() != 0)
                qWarning() << node.readAllStandardError();
            return QJsonDocument::fromJson(node.readAllStandardOutput()).object();
        };

        const QJsonObject out = run("design");
        // The six tools are read, catalog, patch, preview, reset and equip.
        QCOMPARE(out.value("tools").toArray().size(), 6);
        QCOMPARE(out.value("read").toObject().value("structured").toObject().value("session_id").toString(),
                 garage.session().sessionIDText());
        QCOMPARE(out.value("catalog").toObject().value("isError").toBool(), false);
        const auto text = [&out](const char *key) {
            return out.value(key).toObject().value("content").toArray().first().toObject().value("text").toString();
        };
        QCOMPARE(text("badSection"), designToolText::chooseView);
        QCOMPARE(text("readArgs"), designToolText::unknown);
        QCOMPARE(text("stale"), designToolText::stale);
        QCOMPARE(text("lower"), designToolText::stale);
        QCOMPARE(text("badField"), designToolText::unknownField);
        QCOMPARE(text("badValue"), QString::fromUtf8("Check the field “jersey” against designer_catalog."));
        QCOMPARE(out.value("patch").toObject().value("isError").toBool(), false);
        const QJsonArray preview = out.value("preview").toObject().value("content").toArray();
        // A preview answers with two items, the text first and the image second.
        QCOMPARE(preview.size(), 2);
        QCOMPARE(preview.at(1).toObject().value("mimeType").toString(), QStringLiteral("image/png"));
        // The image travels as base64. Decoded, it is the 8 signature bytes plus the 4 of "bike",
        // 12 in all, so the bytes of the requested view arrived unchanged.
        QCOMPARE(QByteArray::fromBase64(preview.at(1).toObject().value("data").toString().toLatin1()),
                 QByteArray("\x89PNG\r\n\x1a\nbike", 12));
        const QJsonObject equipped = out.value("equip").toObject().value("structured").toObject();
        QCOMPARE(equipped.value("equipped").toBool(), true);
        // The agent's change reached the garage as an undoable edit, and the rider wears it.
        QCOMPARE(garage.draft().jersey, RiderKit::Finish::violet);
        // The draft and the saved kit are separate, so both are checked: the patch sets the one
        // and equipping writes the other to the active rider.
        QCOMPARE(host.activeRider().kit->jersey, RiderKit::Finish::violet);
        QCOMPARE(garage.statusText(), QStringLiteral("Equipped"));
        QVERIFY(garage.canUndo());

        // Another rider becomes active while the garage keeps its session: equip is refused.
        host.active = host.riders.at(1).id;
        // The patch still works because it changes the session's draft alone. Equipping would
        // dress the wrong rider, so it is refused: the new rider stays without a kit and the first
        // one keeps the violet jersey.
        const QJsonObject after = run("equip");
        QCOMPARE(after.value("patch").toObject().value("isError").toBool(), false);
        QCOMPARE(after.value("equip").toObject().value("content").toArray().first().toObject().value("text").toString(),
                 designToolText::cannotEquip);
        QVERIFY(!host.riders.at(1).kit);
        QCOMPARE(host.riders.at(0).kit->jersey, RiderKit::Finish::violet);

        // A stopped garage is closed to the tools.
        garage.stopSession();
        // The phase is the same as before, but now its first step, the read, is already turned
        // away.
        const QJsonObject closed = run("equip");
        QCOMPARE(closed.value("read").toObject().value("content").toArray().first().toObject().value("text").toString(),
                 designerText::openGarage);
    }
};

QTEST_GUILESS_MAIN(TestDesignerPort)
#include "tst_designerport.moc"
