// The ride loop on the real clock and the session's own timer while the coach speaks through a
// speech engine that is slow to start, to list its voices and to speak, as speech-dispatcher is
// while it starts.

#include "GameRig.h"
#include "coach/SoundCoachSpeech.h"
#include "coach/Trainer.h"
#include "ride/Ride.h"
#include "sound/FakeSpeech.h"
#include "support/TickGaps.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pm::app;
using namespace pm::app::test;

class TestRideSpeech : public QObject
{
    Q_OBJECT

private slots:
    // Each call into the engine takes a second. The workout's first cue comes on the ride's first
    // tick; the loop keeps its beat all the same and the ride runs on, unpaused.
    void slowEngineKeepsTheBeat()
    {
        using namespace std::chrono_literals;
        pm::sound::test::FakeSpeechEngines engines{
            {{QStringLiteral("speechd/en-US/Alan"), QStringLiteral("Alan"), QStringLiteral("en-US")}}, 1000ms};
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
        game.setSource(pm::RideInput::demo);
        game.setMode(pm::Mode::workout);
        game.startTimer();

        game.startRide();
        QVERIFY(!game.preview());
        QVERIFY(!game.ride().blocks.isEmpty());
        pm::test::TickGaps gaps(game.loop().timer());
        game.coach().setEnabled(true);
        // The cue reaches the engine about three seconds later (made, listed, said).
        QTRY_VERIFY(engines.engine.load() && !engines.engine.load()->said().isEmpty());
        const QString cue = engines.engine.load()->said().first().text;
        QVERIFY2(cue.contains(QStringLiteral(" watts for ")), qPrintable(cue));
        QVERIFY(game.coach().isSpeaking());
        QTest::qWait(500);
        qInfo("longest gap between ticks: %lld ms", gaps.longest());
        // A loop that waited for the engine would stand still for a second at each call (and the
        // ride would pause after 2 s); a busy machine delays single ticks by far less.
        QVERIFY2(gaps.longest() < 600, qPrintable(QStringLiteral("the ride loop stood still for %1 ms").arg(gaps.longest())));
        QVERIFY(!game.controls().paused());
        QVERIFY(game.ride().elapsed > 1);
        game.finishRide();
    }
};

QTEST_MAIN(TestRideSpeech)
#include "tst_ride_speech.moc"
