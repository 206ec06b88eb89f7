// The ride loop and the frame rate of the real main window on this machine's OpenGL (run under
// xvfb-run for the software renderer), as a rider runs it with everything on: the ride overlay,
// the bike sound playing (into a private PulseAudio null sink) and the coach enabled, out of test
// mode, speaking. The coach's voice is BenchSpeech's engine on the coach's own speech thread (no
// speech server needed); it asks no outside tool, and a cue arrives through its exchange folder
// every 5 s, as the tool server queues them, so that it shows and speaks one line after another.
// A demo ride with the scene at 1440 x 850 and at 940 x 632, and an ERG ride on the in-process
// fake trainer at 1440 x 850, each on the real clock. Counters: loop ticks and presented frames
// per second, the longest gap between two ticks, the spacing of trainer commands, and the
// processor time per presented frame of the scene's OpenGL work (gl_cpu_ms), the rest of Qt
// Quick's render thread (quick_cpu_ms), llvmpipe's rasteriser threads (raster_cpu_ms), the main
// thread (gui_cpu_ms) and all other threads (other_cpu_ms); the coach's lines spoken
// (coach_lines); on the bike sound's output thread, the longest gap between two pulls of samples
// (audio_longest_gap_ms, against the mean, audio_pull_ms) and the longest render call
// (audio_longest_render_ms). Set LP_NUM_THREADS for the number of rasteriser threads.
#include "BenchSpeech.h"
#include "RiderRun.h"
#include "app/Clock.h"
#include "app/DevicesPane.h"
#include "app/Game.h"
#include "app/RideApp.h"
#include "app/RideMessages.h"
#include "coach/SoundCoachSpeech.h"
#include "coach/Trainer.h"
#include "devices/BikeDevices.h"
#include "devices/FakeBle.h"
#include "scene/gl/OffscreenScene.h"
#include "scene/gl/RideSceneView.h"
#include "sound/BikeAudio.h"
#include "sound/BikeOutput.h"
#include "ThreadTimes.h"
#include "ui/Fonts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <deque>

using namespace pm::app;
using namespace pm::devices;
using namespace pm::devices::test;

namespace {

struct Figures
{
    int ticks = 0;
    int frames = 0;
    double seconds = 0;
    double longestGap = 0;
    QList<double> commands; // times of the trainer commands
    pm::bench::ThreadGroups cpu;
    qint64 sceneCpu = 0; // of the render thread's time, the part spent drawing the scene
    bool sound = false;
    bool coach = false;
    int coachLines = 0;
    qint64 audioPulls = 0;
    double audioLongestGap = 0;    // s between the starts of two pulls of the output
    double audioLongestRender = 0; // s in one pull
};

// The coach cues the rides queue, in turn.
const QStringList cues{
    QStringLiteral("Hold 90 rpm through this stretch and keep your shoulders loose."),
    QStringLiteral("Nice and steady. Breathe out fully and let the legs do the work."),
    QStringLiteral("Ease off a little on the climb, then build again over the top."),
};


QByteArray indoorBikeData(int watts, int cadence)
{
    QByteArray b = QByteArray::fromHex("4400b80b");
    b.append(char((cadence * 2) & 0xFF)).append(char((cadence * 2) >> 8));
    b.append(char(watts & 0xFF)).append(char((watts >> 8) & 0xFF));
    return b;
}

Figures ride(bool trainerRide, double seconds, int width, int height)
{
    QTemporaryDir folder;
    auto *central = new FakeCentral();
    FakePeer *trainer = makeTrainer(central, QStringLiteral("SIM TRAINER"));
    GameServices services;
    services.libraryFolder = folder.path();
    // The session's coach with the benchmark's voice and without the outside tool.
    pm::bench::BenchSpeech speech;
    services.clock = std::make_shared<pm::devices::SystemUptimeClock>();
    services.settings = std::make_shared<QSettings>();
    services.coach = pm::coach::Trainer::forSession(
        false, services.settings, [clock = services.clock] { return clock->now(); }, [&speech](pm::coach::TrainerSetup &setup) {
            pm::coach::useSoundSpeech(setup);
            setup.executable.reset();
            setup.makeSpeaker = [&speech] { return std::make_unique<pm::coach::SoundCoachSpeech>(speech.factory()); };
        });
    // The platform output, kept here for its render timing.
    std::shared_ptr<pm::sound::BikeOutput> output;
    services.bikeAudio = std::make_unique<pm::sound::BikeAudio>(std::make_unique<QSettings>(), true, [&output] {
        output = pm::sound::BikeOutput::make();
        return std::shared_ptr<pm::sound::BikePlayback>(output);
    });
    services.makeCentral = [central](QObject *parent) -> BleCentral * {
        central->setParent(parent);
        central->setState(BleState::poweredOn);
        return central;
    };
    RideApp app(std::move(services));
    Figures out;
    if (!app.launch(true))
        return out;
    QQuickWindow *window = app.window();
    // The scene and the overlay fill the window below its menu bar.
    window->resize(width, height + qRound(window->property("menuBarHeight").toReal()));
    Game &game = app.game();
    pm::coach::Trainer &coach = game.coach();
    coach.setEnabled(true);
    const auto *scene = window->findChild<pm::RideSceneView *>();
    const auto drawStats = scene ? scene->drawStats() : nullptr;

    // The fake peers report on the main thread, as the platform does.
    QTimer deliver;
    QObject::connect(&deliver, &QTimer::timeout, central, [central] { central->flush(); });
    deliver.start(5);
    QTimer pedal;
    QObject::connect(&pedal, &QTimer::timeout, trainer, [trainer] {
        trainer->notify(BleUuid::indoorBikeData, indoorBikeData(200, 90));
    });
    QEventLoop settle;
    QTimer::singleShot(1500, &settle, &QEventLoop::quit);
    settle.exec();

    if (trainerRide) {
        game.devicesPane()->toggleScan();
        central->flush();
        central->advertiseAll();
        central->flush();
        for (const auto &d : game.devices().found())
            if (d.name == QStringLiteral("SIM TRAINER"))
                game.devicesPane()->pressRow(d.idText());
        central->flush();
        game.setMode(pm::Mode::workout);
        pedal.start(250);
        // Connecting takes a few rounds of reports.
        QElapsedTimer wait;
        wait.start();
        while (!game.canStart() && wait.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    } else {
        game.setSource(pm::RideInput::demo);
    }
    game.startRide();
    // The bike sound's output is made on the ride's first ticks; its stream fills its buffer and
    // then waits for the sound server to start playing it. The figures start once it plays: 25
    // pulls after its start (half a second of sound).
    // The timings are kept for the life of the process: the output thread may be in a render
    // call when they are switched over.
    static std::deque<pm::sound::BikeRenderTimes> audioTimes;
    QElapsedTimer soundWait;
    soundWait.start();
    while (!output && game.bikeAudio().canMakeOutput() && soundWait.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (output) {
        const pm::sound::BikeRenderTimes &start = audioTimes.emplace_back();
        output->render()->setTimes(&audioTimes.back());
        while (start.calls < 25 && soundWait.elapsed() < 15000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }

    std::atomic<int> frames{0};
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [&frames] { ++frames; }, Qt::DirectConnection);
    QElapsedTimer clock;
    double last = -1;
    double lastControl = game.loop().lastControl();
    QObject::connect(game.loop().timer(), &QTimer::timeout, &game, [&] {
        const double t = double(clock.nsecsElapsed()) / 1e9;
        if (last >= 0)
            out.longestGap = std::max(out.longestGap, t - last);
        last = t;
        ++out.ticks;
        if (game.loop().lastControl() != lastControl && game.loop().lastControl() != 0)
            out.commands << game.loop().lastControl();
        lastControl = game.loop().lastControl();
    });
    // Cues as the tool server queues them.
    QTimer cueTimer;
    int cueCount = 0;
    QObject::connect(&cueTimer, &QTimer::timeout, &coach, [&] {
        const QString text = cues.at(cueCount++ % cues.size());
        coach.bridge().writeCue({coach.coachingID(), pm::coach::referenceNow(), text});
    });
    cueTimer.start(5000);
    pm::sound::BikeRenderTimes *audio = output ? &audioTimes.emplace_back() : nullptr;
    if (audio)
        output->render()->setTimes(audio);
    const int linesBefore = speech.lines;
    const auto threadsBefore = pm::bench::threadTimes();
    const qint64 sceneBefore = drawStats ? drawStats->cpuNanoseconds.load() : 0;
    clock.start();
    frames = 0;
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
    out.seconds = double(clock.nsecsElapsed()) / 1e9;
    out.frames = frames;
    out.cpu = pm::bench::groupTimes(threadsBefore, pm::bench::threadTimes());
    out.sceneCpu = drawStats ? drawStats->cpuNanoseconds.load() - sceneBefore : 0;
    out.sound = game.bikeAudio().hasOutput();
    out.coach = coach.enabled() && coach.hasSpeaker();
    out.coachLines = speech.lines - linesBefore;
    cueTimer.stop();
    if (audio) {
        output->render()->setTimes(nullptr);
        out.audioPulls = audio->calls;
        out.audioLongestGap = double(audio->longestGapNs) / 1e9;
        out.audioLongestRender = double(audio->longestCallNs) / 1e9;
    }
    if (trainerRide && out.commands.size() < 2)
        qWarning("No trainer commands: control %d, controlling %d, paused %d, problem \"%s\"",
                 int(game.usesControl()), int(game.devices().controlling()), int(game.controls().paused()),
                 qPrintable(game.messages().problemText()));
    QObject::disconnect(window, &QQuickWindow::frameSwapped, window, nullptr);
    return out;
}

void report(benchmark::State &state, const Figures &f)
{
    if (f.seconds <= 0) {
        state.SkipWithError("the main window could not be made");
        return;
    }
    state.counters["ticks_per_s"] = f.ticks / f.seconds;
    state.counters["frames_per_s"] = f.frames / f.seconds;
    state.counters["longest_tick_gap_ms"] = f.longestGap * 1000;
    const double perFrame = 1e-6 / std::max(f.frames, 1); // ns -> ms per frame
    state.counters["gl_cpu_ms"] = double(f.sceneCpu) * perFrame;
    state.counters["quick_cpu_ms"] = double(f.cpu.renderThread - f.sceneCpu) * perFrame;
    state.counters["raster_cpu_ms"] = double(f.cpu.raster) * perFrame;
    state.counters["gui_cpu_ms"] = double(f.cpu.gui) * perFrame;
    state.counters["other_cpu_ms"] = double(f.cpu.other) * perFrame;
    state.counters["raster_threads"] = f.cpu.rasterThreads;
    state.counters["sound"] = f.sound ? 1 : 0;
    state.counters["coach"] = f.coach ? 1 : 0;
    state.counters["coach_lines"] = f.coachLines;
    if (f.audioPulls > 1) {
        state.counters["audio_pull_ms"] = f.seconds * 1000 / double(f.audioPulls);
        state.counters["audio_longest_gap_ms"] = f.audioLongestGap * 1000;
        state.counters["audio_longest_render_ms"] = f.audioLongestRender * 1000;
    }
    if (f.commands.size() > 1) {
        double longest = 0;
        for (int i = 1; i < f.commands.size(); ++i)
            longest = std::max(longest, f.commands[i] - f.commands[i - 1]);
        state.counters["commands"] = f.commands.size();
        state.counters["command_spacing_mean_s"] = (f.commands.last() - f.commands.first()) / (f.commands.size() - 1);
        state.counters["command_spacing_max_s"] = longest;
    }
}

void BM_DemoRide(benchmark::State &state)
{
    Figures f;
    for (auto _ : state)
        f = ride(false, double(state.range(0)), int(state.range(1)), int(state.range(2)));
    report(state, f);
}

void BM_TrainerRide(benchmark::State &state)
{
    Figures f;
    for (auto _ : state)
        f = ride(true, double(state.range(0)), int(state.range(1)), int(state.range(2)));
    report(state, f);
}

// PM_RIDELOOP_SECONDS shortens the rides (the test suite's smoke run); the figures want 30 s.
int rideSeconds()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("PM_RIDELOOP_SECONDS", &ok);
    return ok && seconds > 0 ? seconds : 30;
}

const int seconds = rideSeconds();
// Arguments: seconds, then the scene's width and height.
BENCHMARK(BM_DemoRide)->Args({seconds, 1440, 850})->Args({seconds, 940, 632})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(BM_TrainerRide)->Args({seconds, 1440, 850})->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    pm::bench::RiderRun rider;
    pm::keepFrameMemory();
    QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    pm::setSceneSurfaceFormat();
    QQuickStyle::setStyle(QStringLiteral("Fusion"));
    QGuiApplication app(argc, argv);
    rider.startSound();
    pm::ui::Fonts::load();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
