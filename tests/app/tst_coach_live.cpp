#include "GameRig.h"

#include "coach/Trainer.h"
#include "coach/TrainerView.h"
#include "support/TestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

using namespace pm::app;
using pm::Sheet;
using namespace pm::app::test;

// The coach of a running ride and the `--mcp` tool server, each in its own process, meeting
// through the exchange folder as a chat client drives the server.
class CoachLiveTest : public QObject
{
    Q_OBJECT

private slots:
    void chatReachesTheRide()
    {
        if (pm::test::nodeModules().isEmpty())
            QSKIP("npm peers not installed (PM_NODE_MODULES)");
        const QString caches = qEnvironmentVariable("XDG_CACHE_HOME");
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        const QString frameFile = caches + QStringLiteral("/Rolvanter/Trainer/now.json");
        QFile::remove(frameFile);

        GameRig rig;
        Game &game = *rig.game;
        pm::coach::Trainer &coach = game.coach();
        game.startRide();
        rig.run(2);
        // Coaching off: no snapshot.
        QVERIFY(!QFile::exists(frameFile));
        coach.setEnabled(true);
        rig.run(2);
        QVERIFY(coach.live());
        QVERIFY(QFile::exists(frameFile));

        // The client runs while the ride goes on, writing a fresh snapshot each ride second.
        const QString chatCue = QStringLiteral("Spin up, stay smooth");
        QProcess node;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("NODE_PATH", pm::test::nodeModules());
        node.setProcessEnvironment(env);
        node.start("node", {QStringLiteral(PM_APP_TESTS "/mcp_live_client.mjs"), QStringLiteral(PEDALMOOR_BIN),
                            caches, runtime});
        QVERIFY(node.waitForStarted(pm::test::waitLimitMs));
        node.closeWriteChannel();
        // A step of the ride each turn of the event loop until the coach shows the chat cue or the
        // client is done, whichever comes first: the ride stops at the cue, so however long the
        // client takes to exit, the cue is still on show when it is checked below.
        QVERIFY(pm::test::waitFor([&] {
            if (coach.hint() == chatCue || node.state() == QProcess::NotRunning)
                return true;
            rig.run(1.0 / 60);
            return false;
        }));
        QVERIFY(pm::test::waitFor([&] { return node.state() == QProcess::NotRunning; }));
        QVERIFY2(node.exitCode() == 0, node.readAllStandardError().constData());
        const QJsonObject seen = QJsonDocument::fromJson(node.readAllStandardOutput()).object();

        const QJsonObject stats = seen["rideStats"].toObject();
        QCOMPARE(stats["isError"], QJsonValue(false));
        const QJsonObject frame = QJsonDocument::fromJson(stats["texts"].toArray()[0].toString().toUtf8()).object();
        QCOMPARE(frame["id"].toString(), pm::coach::uuidText(coach.coachingID()));
        QCOMPARE(frame["input"].toString(), QStringLiteral("Demo"));
        QCOMPARE(frame["mode"].toString(), QStringLiteral("Free ride"));
        QCOMPARE(frame["ftp"].toInt(), int(game.activeRider().ftp));
        QVERIFY(frame["elapsed"].toInt() >= 3);
        QVERIFY(frame["time"].toString().endsWith('Z'));
        QVERIFY(!frame["recent"].toArray().isEmpty());
        QCOMPARE(seen["showHint"].toObject(),
                 (QJsonObject{{"isError", false}, {"texts", QJsonArray{QStringLiteral("Queued for the current HUD.")}}}));

        // A cue queued after the last step is taken by the next once-a-second step.
        pm::coach::TrainerView card;
        card.setCoach(&coach);
        if (coach.hint() != chatCue)
            rig.run(1.1);
        QCOMPARE(coach.hint(), chatCue);
        QCOMPARE(coach.author(), QStringLiteral("Codex chat"));
        // The HUD's cue card shows it under its author.
        QVERIFY(card.showsCard());
        QCOMPARE(card.cardHeading(), QStringLiteral("CODEX CHAT"));

        // Opening the coach's sheet pauses coaching: the cue and the snapshot go; closing it
        // lets the coach go live again.
        game.sheets().openPanel(Sheet::Coach);
        QCOMPARE(coach.status(), QStringLiteral("Paused"));
        QCOMPARE(coach.hint(), QString());
        QVERIFY(!QFile::exists(frameFile));
        game.sheets().closePanel();
        rig.run(1.1);
        QVERIFY(coach.live());
        QVERIFY(QFile::exists(frameFile));

        // Finishing the ride switches coaching off and withdraws the snapshot.
        game.finishRide();
        QVERIFY(!coach.enabled());
        QCOMPARE(coach.hint(), QString());
        QVERIFY(!QFile::exists(frameFile));
    }
};

QTEST_MAIN(CoachLiveTest)
#include "tst_coach_live.moc"
