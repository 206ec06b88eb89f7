// The ride loop on the real clock and the session's own timer while the coach speaks through a
// speech engine that is slow to start, to list its voices and to speak, as speech-dispatcher is
// while it starts.

#include "GameRig.h"
#include "coach/SoundCoachSpeech.h"
#include "coach/Trainer.h"
#include "ride/Ride.h"
#include "sound/FakeSpeech.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pm::app;
using namespace pm::app::test;
using Call = pm::sound::test::SpeechGate::Call;

class TestRideSpeech : public QObject
{
    Q_OBJECT

private slots:
    // Each call into the engine is held until the test lets it through. The workout's first cue
    // comes on the ride's first tick; while the engine is made, lists its voices and takes the
    // cue, the loop goes on ticking.
    void slowEngineKeepsTheBeat()
    {
        pm::sound::test::SpeechGate gate;
        pm::sound::test::FakeSpeechEngines engines{
            {{QStringLiteral("speechd/en-US/Alan"), QStringLiteral("Alan"), QStringLiteral("en-US")}}, &gate};
        QTemporaryDir folder;
        QTemporaryDir exchange;
        GameServices services;
        services.libraryFolder = folder.path();
        services.makeCentral = fakeCentral();
        services.scenery = noScenery();
        services.coach = pm::coach::Trainer::forSession(false, nullptr, {}, [&](pm::coach::TrainerSetup &setup) {
            setup.bridge = pm::coach::TrainerBridge(exchange.filePath(QStringLiteral("Trainer")),
                                                    pm::coach::DesignerBridge(exchange.filePath(QStringLiteral("Designer"))));
            setup.speaker = std::make_unique<pm::coach::SoundCoachSpeech>(engines.factory());
            setup.workoutCues = std::make_unique<pm::coach::SoundWorkoutCues>();
            setup.preferences = std::make_unique<pm::coach::MemoryCoachPreferences>();
        });
        Game game(std::move(services));
        // Whatever the outcome, the speech thread is not left waiting when the session ends.
        const auto release = qScopeGuard([&gate] { gate.openForGood(); });
        game.setSource(pm::RideInput::demo);
        game.setMode(pm::Mode::workout);
        game.startTimer();

        game.startRide();
        QVERIFY(!game.preview());
        QVERIFY(!game.ride().blocks.isEmpty());
        int ticks = 0;
        connect(game.loop().timer(), &QTimer::timeout, this, [&ticks] { ++ticks; });
        game.coach().setEnabled(true);
        // A loop that waited for the engine would stand still at the first held call until the
        // call went on by itself.
        const char *const waitedFor = "the ride loop waited for the speech engine";
        for (const Call call : {Call::make, Call::voices, Call::say}) {
            QVERIFY(pm::test::waitFor([&] { return gate.held() == call || gate.expired() > 0; }));
            QVERIFY2(gate.expired() == 0, waitedFor);
            const int before = ticks;
            QVERIFY(pm::test::waitFor([&] { return ticks >= before + 10 || gate.expired() > 0; }));
            QVERIFY2(gate.expired() == 0 && gate.held() == call, waitedFor); // held all that while
            gate.open();
        }
        QTRY_VERIFY(!engines.engine.load()->said().isEmpty());
        const QString cue = engines.engine.load()->said().first().text;
        QVERIFY2(cue.contains(QStringLiteral(" watts for ")), qPrintable(cue));
        QVERIFY(game.coach().isSpeaking());
        QCOMPARE(gate.expired(), 0);
        disconnect(game.loop().timer(), nullptr, this, nullptr);
        game.finishRide();
    }
};

QTEST_MAIN(TestRideSpeech)
#include "tst_ride_speech.moc"
