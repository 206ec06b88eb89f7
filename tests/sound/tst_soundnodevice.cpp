// With no sound server at all (the usual CI machine) the real output fails to start: the ride
// runs on, silent, with `unavailable` set until the sound is switched off and on; an output that
// was stopped reports nothing.
#include "sound/BikeAudio.h"
#include "sound/BikeOutput.h"

#include "ride/Ride.h"

#include <QSemaphore>
#include <QTest>

#include <atomic>
#include <memory>

using namespace pm;
using namespace pm::sound;

class TestSoundNoDevice : public QObject
{
    Q_OBJECT

private slots:
    void noDeviceMeansUnavailable()
    {
        BikeAudio audio(nullptr, true, BikeAudio::standardOutput());
        Ride ride = Ride::make(Rider::makeDefault(), RideWorld(RideWorld::Kind::vuraz), 0, RideInput::demo,
                               Mode::free, Workout{}, 1);
        ride.speed = 8;
        ride.watts = 150;
        audio.update(ride, false, false, 85);
        QVERIFY(audio.hasOutput());
        QTRY_VERIFY(audio.unavailable());
        QVERIFY(!audio.hasOutput());
        for (int i = 0; i < 10; ++i)
            audio.update(ride, false, false, 85);
        QVERIFY(!audio.hasOutput());
        BikeMix mix = audio.mix();
        mix.enabled = false;
        audio.setMix(mix);
        QVERIFY(!audio.unavailable());
    }

    // A failure the output meets once it was stopped reaches nobody: its owner may be gone by
    // then (a device change while the session shut down posted the failure to a destroyed object
    // and crashed). The output thread is held until the output was started, and stopped, then it
    // tries to build the sink and fails.
    void failureAfterStopReachesNobody_data()
    {
        QTest::addColumn<bool>("stopped");
        QTest::newRow("playing") << false;
        QTest::newRow("stopped") << true;
    }
    void failureAfterStopReachesNobody()
    {
        QFETCH(bool, stopped);
        auto *gate = new QObject;
        gate->moveToThread(BikeOutput::thread());
        QSemaphore held, hold, done;
        QMetaObject::invokeMethod(gate, [&] {
            held.release();
            hold.acquire();
        });
        held.acquire();
        std::atomic<int> failures{0};
        {
            std::shared_ptr<BikeOutput> output = BikeOutput::make();
            output->start([&failures] { ++failures; });
            if (stopped)
                output->stop();
            hold.release();
            // Once this runs on the output thread, the output's start has run before it.
            QMetaObject::invokeMethod(gate, [&] { done.release(); });
            done.acquire();
        }
        gate->deleteLater();
        QCOMPARE(failures.load(), stopped ? 0 : 1);
    }
};

QTEST_GUILESS_MAIN(TestSoundNoDevice)
#include "tst_soundnodevice.moc"
