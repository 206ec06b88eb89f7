// The render contract, the sink's pull device, and the real QAudioSink against a PulseAudio
// null sink (skipped, with the reason, when PulseAudio is not installed).
#include "PulseServer.h"
#include "sound/BikeAudio.h"
#include "sound/BikeOutput.h"

#include "ride/Ride.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <optional>
#include <thread>

using namespace pm;
using namespace pm::sound;
using pm::sound::test::startPulse;

namespace {

BikeSoundFrame ridingFrame()
{
    BikeSoundFrame f;
    f.speed = 9;
    f.airSpeed = 9;
    f.rpm = 90;
    f.load = 0.6;
    f.tread = 0.55;
    return f;
}

double rmsOf(const QByteArray &floats)
{
    const auto *x = reinterpret_cast<const float *>(floats.constData());
    const qsizetype n = floats.size() / qsizetype(sizeof(float));
    double sum = 0;
    for (qsizetype i = 0; i < n; ++i)
        sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

} // namespace

class TestSoundOutput : public QObject
{
    Q_OBJECT

private slots:
    void renderContract();
    void busyLockKeepsThePreviousFrame();
    void deviceInterleaves();
    void realSinkPlaysIntoNullSink();
};

void TestSoundOutput::renderContract()
{
    BikeRender render;
    std::vector<float> l(64, 7.0f), r(64, 7.0f);
    float *one[1] = {l.data()};
    QCOMPARE(render.render(64, one, 1), BikeRender::parameterError);
    float *withNull[2] = {l.data(), nullptr};
    QCOMPARE(render.render(64, withNull, 2), BikeRender::parameterError);
    QCOMPARE(l[0], 7.0f);
    float *two[2] = {l.data(), r.data()};
    QCOMPARE(render.render(64, two, 2), 0);
    QCOMPARE(l[0], 0.0f); // a fresh mixer starts silent
    // A frame sent on the main thread reaches the mixer on the next render call.
    render.store(ridingFrame());
    QCOMPARE(render.render(64, two, 2), 0);
    QCOMPARE(render.sound.frame, ridingFrame());
    // A stop switches the stored mix off; the level glides down.
    render.fadeOut();
    QVERIFY(!render.stored().mix.enabled);
    render.render(1, two, 2);
    QCOMPARE(render.sound.master, 0.0);
}

void TestSoundOutput::busyLockKeepsThePreviousFrame()
{
    BikeRender render;
    render.store(ridingFrame());
    std::vector<float> l(480), r(480);
    float *two[2] = {l.data(), r.data()};
    render.render(480, two, 2);
    // The main thread holds the lock with a new frame half written: the render call does not
    // wait, keeps its previous frame and still fills its buffers.
    std::atomic<bool> held{false}, release{false};
    std::thread main([&] {
        render.frameLock().lock();
        held = true;
        while (!release)
            std::this_thread::yield();
        render.frameLock().unlock();
    });
    while (!held)
        std::this_thread::yield();
    BikeSoundFrame other = ridingFrame();
    other.speed = 1;
    std::fill(l.begin(), l.end(), 9.0f);
    QCOMPARE(render.render(480, two, 2), 0);
    QCOMPARE(render.sound.frame.speed, 9.0);
    QVERIFY(std::none_of(l.begin(), l.end(), [](float x) { return x == 9.0f; }));
    release = true;
    main.join();
    render.store(other);
    render.render(480, two, 2);
    QCOMPARE(render.sound.frame.speed, 1.0);
}

void TestSoundOutput::deviceInterleaves()
{
    auto render = std::make_shared<BikeRender>();
    BikeRender twin;
    render->store(ridingFrame());
    twin.store(ridingFrame());
    BikeRenderDevice device(render);
    QVERIFY(device.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    for (int round = 0; round < 20; ++round) {
        // An odd request is cut to whole sample frames.
        const QByteArray bytes = device.read(8 * 480 + 5);
        QCOMPARE(bytes.size(), 8 * 480);
        std::vector<float> l(480), r(480);
        float *two[2] = {l.data(), r.data()};
        twin.render(480, two, 2);
        const auto *x = reinterpret_cast<const float *>(bytes.constData());
        for (int i = 0; i < 480; ++i) {
            QCOMPARE(x[2 * i], l[std::size_t(i)]);
            QCOMPARE(x[2 * i + 1], r[std::size_t(i)]);
        }
    }
    QVERIFY(rmsOf(device.read(8 * 4800)) > 0.001);
    // One read renders at most maxFrames sample frames (the scratch buffers' size).
    QCOMPARE(device.read(8 * 10000 + 3).size(), 8 * BikeRenderDevice::maxFrames);
}

void TestSoundOutput::realSinkPlaysIntoNullSink()
{
    QProcess daemon;
    const QString why = startPulse(daemon, pm::test::waitLimitMs);
    if (!why.isEmpty())
        QSKIP(qPrintable(why));
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty())
        QSKIP("parec is not installed (Debian package pulseaudio-utils)");

    // Capture what reaches the null sink while the real output plays the riding frame.
    QProcess capture;
    capture.start(parec, {QStringLiteral("-d"), QStringLiteral("pmtest.monitor"), QStringLiteral("--format=float32le"),
                          QStringLiteral("--rate=48000"), QStringLiteral("--channels=2")});
    QVERIFY(capture.waitForStarted(pm::test::waitLimitMs));
    // The last tenth of a second captured is loud, or silent.
    QByteArray heard;
    const auto lastTenth = [&heard, &capture] {
        heard += capture.readAllStandardOutput();
        return heard.size() >= 8 * 4800 ? std::optional(rmsOf(heard.right(8 * 4800))) : std::nullopt;
    };
    const auto loud = [&] { return lastTenth().value_or(0) >= 0.002; };
    const auto silent = [&] { return lastTenth().value_or(1) < 1e-4; };
    std::shared_ptr<BikeOutput> output = BikeOutput::make();
    std::atomic<int> failures{0};
    output->send(ridingFrame());
    output->start([&failures] { ++failures; });
    QVERIFY2(pm::test::waitFor(loud), qPrintable(QStringLiteral("captured %1 bytes").arg(heard.size())));
    QCOMPARE(failures.load(), 0);
    // A stop fades out and shuts the sink down: the sink falls silent.
    output->stop();
    heard.clear();
    QVERIFY2(pm::test::waitFor(silent), qPrintable(QString::number(lastTenth().value_or(-1))));

    // The session's object over the real output: it plays, and when the sound server goes away
    // the output fails, the sound stops and `unavailable` is set.
    BikeAudio audio(nullptr, true, BikeAudio::standardOutput());
    Ride ride = Ride::make(Rider::makeDefault(), RideWorld(RideWorld::Kind::vuraz), 0, RideInput::demo, Mode::free,
                           Workout{}, 1);
    ride.speed = 8;
    ride.watts = 150;
    audio.update(ride, false, false, 85);
    QVERIFY(audio.hasOutput());
    heard.clear();
    QVERIFY(pm::test::waitFor(loud));
    QVERIFY(!audio.unavailable());
    capture.kill();
    capture.waitForFinished();
    daemon.terminate();
    QVERIFY(daemon.waitForFinished(pm::test::waitLimitMs));
    // Without a server the sink stops with an error and cannot be rebuilt on a device.
    QTRY_VERIFY(audio.unavailable());
    QVERIFY(!audio.hasOutput());
    audio.update(ride, false, false, 85);
    QVERIFY(!audio.hasOutput());
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    TestSoundOutput test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_soundoutput.moc"
