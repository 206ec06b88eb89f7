// With no sound server at all (the usual CI machine) the real output fails to start: the ride
// runs on, silent, with `unavailable` set until the sound is switched off and on.
#include "sound/BikeAudio.h"

#include "ride/Ride.h"

#include <QTest>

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
        QTRY_VERIFY_WITH_TIMEOUT(audio.unavailable(), 10000);
        QVERIFY(!audio.hasOutput());
        for (int i = 0; i < 10; ++i)
            audio.update(ride, false, false, 85);
        QVERIFY(!audio.hasOutput());
        BikeMix mix = audio.mix();
        mix.enabled = false;
        audio.setMix(mix);
        QVERIFY(!audio.unavailable());
    }
};

QTEST_GUILESS_MAIN(TestSoundNoDevice)
#include "tst_soundnodevice.moc"
