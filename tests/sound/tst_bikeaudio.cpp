// BikeAudio's state machine over a fake output.
#include "FakePlayback.h"
#include "sound/BikeAudio.h"

#include "ride/Ride.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace pm;
using namespace pm::sound;
using pm::sound::test::FakeOutputs;

namespace {

Ride ridingRide()
{
    Ride ride = Ride::make(Rider::makeDefault(), RideWorld(RideWorld::Kind::vuraz), 0, RideInput::demo, Mode::free,
                           Workout{}, 1);
    ride.speed = 9;
    ride.watts = 180;
    ride.rpm = 88;
    return ride;
}

RiderKit hopeKit()
{
    RiderKit kit;
    kit.clubBike = ClubBike::vanyon;
    kit.design = RiderKit::Design{{"hubs", "Hope Pro 5"}};
    return kit;
}

std::unique_ptr<QSettings> settings() { return std::make_unique<QSettings>(); }

} // namespace

class TestBikeAudio : public QObject
{
    Q_OBJECT

private slots:
    void init() { QSettings().clear(); }
    void suppressedUnderTests();
    void updatePlaysAndShifts();
    void stopResetsTheFrame();
    void desktopRule();
    void previewRunsSixSeconds();
    void previewRestartsAndRefreshKeepsTimeout();
    void updateReplacesPreview();
    void mixChanges();
    void failureMakesItUnavailable();
    void mixPersistsAndCorruptFallsBack_data();
    void mixPersistsAndCorruptFallsBack();
};

void TestBikeAudio::suppressedUnderTests()
{
    // PEDALMOOR_TEST is set for every test: no output is ever made without a given factory, but
    // the mix is still loaded and stored.
    QVERIFY(BikeAudio::outputSuppressed());
    BikeAudio audio(settings(), true);
    QVERIFY(!audio.canMakeOutput());
    audio.update(ridingRide(), false, false, 88);
    QVERIFY(!audio.hasOutput());
    audio.preview(hopeKit());
    QVERIFY(!audio.hasOutput());
    QCOMPARE(audio.previewRPS(), 0.0);
    BikeMix quiet;
    quiet.wind = 0.1;
    audio.setMix(quiet);
    QCOMPARE(BikeAudio(settings(), true).mix(), quiet);
    // Output not allowed: the same with a clean environment too.
    BikeAudio preview(nullptr, false);
    QVERIFY(!preview.canMakeOutput());
    QCOMPARE(preview.mix(), BikeMix{});
}

void TestBikeAudio::updatePlaysAndShifts()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    audio.shift(true); // no output yet: nothing
    QCOMPARE(audio.frame().shiftID, 0u);
    audio.update(ridingRide(), true, false, 88);
    QCOMPARE(outputs.made.size(), 1);
    QCOMPARE(outputs.last().starts, 1);
    QCOMPARE(outputs.last().frames.size(), 1); // sent before the start
    QVERIFY(outputs.last().frames[0].speaking);
    QCOMPARE(outputs.last().frames[0].rpm, 88.0);
    audio.shift(true);
    audio.shift(false);
    QCOMPARE(outputs.last().frames.last().shiftID, 2u);
    QVERIFY(!outputs.last().frames.last().harder);
    // Later ticks keep the shift counter.
    audio.update(ridingRide(), false, false, 90);
    QCOMPARE(outputs.made.size(), 1);
    QCOMPARE(outputs.last().frames.last().shiftID, 2u);
    QCOMPARE(outputs.last().frames.last().rpm, 90.0);
}

void TestBikeAudio::stopResetsTheFrame()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    audio.update(ridingRide(), false, false, 88);
    audio.shift(true);
    audio.stop();
    QCOMPARE(outputs.last().stops, 1);
    QVERIFY(!audio.hasOutput());
    QCOMPARE(audio.frame(), BikeSoundFrame{});
    // The next tick makes a new output whose mixer starts with shift counter 0.
    audio.update(ridingRide(), false, false, 88);
    QCOMPARE(outputs.made.size(), 2);
    QCOMPARE(outputs.last().frames.last().shiftID, 0u);
    audio.stop();
    audio.stop(); // nothing left to stop
    QCOMPARE(outputs.last().stops, 1);
}

void TestBikeAudio::desktopRule()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    audio.update(ridingRide(), false, false, 88);
    audio.update(ridingRide(), false, true, 88); // desktop HUD, mix.desktop false: stops
    QCOMPARE(outputs.last().stops, 1);
    QVERIFY(!audio.hasOutput());
    BikeMix mix = audio.mix();
    mix.desktop = true;
    audio.setMix(mix);
    audio.update(ridingRide(), false, true, 88);
    QVERIFY(audio.hasOutput());
    QCOMPARE(outputs.last().stops, 0);
}

void TestBikeAudio::previewRunsSixSeconds()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    QSignalSpy rps(&audio, &BikeAudio::previewRPSChanged);
    audio.preview(hopeKit());
    QCOMPARE(outputs.made.size(), 1);
    const BikeSoundFrame &f = outputs.last().frames.last();
    QVERIFY(f.solo);
    QCOMPARE(f.hub, HubVoice::hope);
    QCOMPARE(f.teeth, 50.0);
    QCOMPARE(f.speed, 0.0);
    QCOMPARE(audio.previewRPS(), 30 / 3.6 / (2 * M_PI * ClubBike(ClubBike::vanyon).frameGeometry().wheelRadius));
    QCOMPARE(f.freewheelRPS, audio.previewRPS());
    // A shift during a preview changes nothing.
    audio.shift(true);
    QCOMPARE(outputs.last().frames.size(), 1);
    QTRY_COMPARE(audio.previewRPS(), 0.0);
    QCOMPARE(outputs.last().stops, 1);
    QCOMPARE(rps.count(), 2);
}

void TestBikeAudio::previewRestartsAndRefreshKeepsTimeout()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    // Timers of the preview's length started beside it tell whether its six seconds started
    // again: time left falls with the clock alike for all, so of two timers of one interval the
    // one started later has more left at any moment.
    const auto startedNow = [] {
        auto timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        timer->setSingleShot(true);
        timer->start(BikeAudio::previewMs);
        return timer;
    };
    audio.preview(hopeKit());
    const auto firstListen = startedNow();
    QTRY_VERIFY(firstListen->remainingTime() < BikeAudio::previewMs - 10);
    audio.preview(RiderKit{}); // a second Listen keeps the output and restarts the six seconds
    QCOMPARE(outputs.made.size(), 1);
    QCOMPARE(outputs.last().stops, 0);
    QCOMPARE(outputs.last().frames.last().hub, HubVoice::stock);
    QVERIFY(audio.previewTimeoutRunning());
    int left = audio.previewTimeLeft(); // read first: the earlier timer's can only be less
    QVERIFY2(left > firstListen->remainingTime(), qPrintable(QString::number(left)));
    QTRY_VERIFY(audio.previewTimeLeft() < BikeAudio::previewMs - 500);
    audio.setKmh(45);
    left = audio.previewTimeLeft();
    audio.refreshPreview(hopeKit());
    QCOMPARE(outputs.last().frames.last().hub, HubVoice::hope);
    QCOMPARE(audio.previewRPS(), 45 / 3.6 / (2 * M_PI * ClubBike(ClubBike::vanyon).frameGeometry().wheelRadius));
    // refreshPreview did not restart the time-out (which would have added the half second
    // since the second Listen), and the preview ends by itself.
    QVERIFY2(audio.previewTimeLeft() <= left, qPrintable(QString::number(audio.previewTimeLeft())));
    QTRY_COMPARE(audio.previewRPS(), 0.0);
    // Without a running preview, refresh does nothing.
    audio.refreshPreview(hopeKit());
    QVERIFY(!audio.hasOutput());
}

void TestBikeAudio::updateReplacesPreview()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    audio.preview(hopeKit());
    audio.update(ridingRide(), false, false, 88);
    QCOMPARE(audio.previewRPS(), 0.0);
    QVERIFY(!audio.previewTimeoutRunning());
    QCOMPARE(outputs.made.size(), 2);
    QCOMPARE(outputs.made[0]->stops, 1);
    QVERIFY(!outputs.last().frames.last().solo);
    // A preview replaces the ride sound with a fresh output.
    audio.preview(hopeKit());
    QCOMPARE(outputs.made.size(), 3);
    QCOMPARE(outputs.made[1]->stops, 1);
}

void TestBikeAudio::mixChanges()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    audio.update(ridingRide(), false, false, 88);
    BikeMix mix = audio.mix();
    mix.tyres = 0.2;
    audio.setMix(mix); // applied at once
    QCOMPARE(outputs.last().frames.last().mix.tyres, 0.2);
    mix.hub = mix.drivetrain = mix.tyres = mix.wind = 0; // nothing left to hear
    audio.setMix(mix);
    QCOMPARE(outputs.last().stops, 1);
    QVERIFY(!audio.hasOutput());
    // During a preview: the hub at 0 stops it, another level at 0 does not.
    audio.setMix(BikeMix{});
    audio.preview(hopeKit());
    mix = BikeMix{};
    mix.wind = 0;
    audio.setMix(mix);
    QVERIFY(audio.previewRPS() > 0);
    mix.hub = 0;
    audio.setMix(mix);
    QCOMPARE(audio.previewRPS(), 0.0);
    QVERIFY(!audio.canPreview());
    audio.preview(hopeKit()); // refused: nothing to hear
    QVERIFY(!audio.hasOutput());
    // Master 0 and a mix switched off stop the sound too.
    for (const bool off : {true, false}) {
        audio.setMix(BikeMix{});
        audio.update(ridingRide(), false, false, 88);
        QVERIFY(audio.hasOutput());
        BikeMix m;
        if (off)
            m.enabled = false;
        else
            m.master = 0;
        audio.setMix(m);
        QVERIFY(!audio.hasOutput());
        audio.update(ridingRide(), false, false, 88);
        QVERIFY(!audio.hasOutput());
    }
}

void TestBikeAudio::failureMakesItUnavailable()
{
    FakeOutputs outputs;
    BikeAudio audio(settings(), true, outputs.factory());
    audio.update(ridingRide(), false, false, 88);
    auto first = outputs.made.last();
    first->failure();
    QVERIFY(!audio.unavailable()); // handed to the main thread
    QTRY_VERIFY(audio.unavailable());
    QCOMPARE(first->stops, 1);
    // The ride stays silent until the sound is switched off and on.
    audio.update(ridingRide(), false, false, 88);
    QCOMPARE(outputs.made.size(), 1);
    BikeMix mix = audio.mix();
    mix.enabled = false;
    audio.setMix(mix);
    QVERIFY(!audio.unavailable());
    mix.enabled = true;
    audio.setMix(mix);
    audio.update(ridingRide(), false, false, 88);
    QCOMPARE(outputs.made.size(), 2);
    // A late failure of an output that is gone changes nothing.
    first->failure();
    QCoreApplication::sendPostedEvents(); // the report, posted to this thread
    QVERIFY(!audio.unavailable());
    QVERIFY(audio.hasOutput());
    // A preview is a fresh attempt.
    outputs.last().failure();
    QTRY_VERIFY(audio.unavailable());
    audio.preview(hopeKit());
    QVERIFY(!audio.unavailable());
    QVERIFY(audio.hasOutput());
}

void TestBikeAudio::mixPersistsAndCorruptFallsBack_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("kept");
    QTest::newRow("own JSON") << QVariant(*BikeMix{false, true, 0.3, 0.4, 0.5, 0.6, 0.7}.toJson()) << true;
    QTest::newRow("text that is not JSON") << QVariant(QStringLiteral("loud please")) << false;
    QTest::newRow("a number") << QVariant(42) << false;
    QTest::newRow("level above 1")
        << QVariant(QByteArray(R"({"enabled":true,"desktop":false,"master":1.2,"hub":0.9,"drivetrain":0.8,"tyres":0.6,"wind":0.5})"))
        << false;
    QTest::newRow("a list") << QVariant(QStringList{"a", "b"}) << false;
}

void TestBikeAudio::mixPersistsAndCorruptFallsBack()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, kept);
    QSettings().setValue(BikeAudio::mixKey, stored);
    QSettings().sync();
    BikeAudio audio(settings(), true);
    if (kept)
        QCOMPARE(audio.mix(), (BikeMix{false, true, 0.3, 0.4, 0.5, 0.6, 0.7}));
    else
        QCOMPARE(audio.mix(), BikeMix{});
    // Loading did not write anything back; assigning writes the compact JSON.
    QCOMPARE(QSettings().value(BikeAudio::mixKey), stored);
    BikeMix mix;
    mix.master = 0.5;
    audio.setMix(mix);
    QCOMPARE(BikeMix::fromJson(QSettings().value(BikeAudio::mixKey).toByteArray()), std::optional<BikeMix>(mix));
}

QTEST_GUILESS_MAIN(TestBikeAudio)
#include "tst_bikeaudio.moc"
