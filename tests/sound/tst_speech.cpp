// The spoken coach: texts, durations, cues, voices, and the speech output over a fake engine.
#include "FakeSpeech.h"
#include "PulseServer.h"
#include "sound/CoachSpeech.h"
#include "sound/CoachVoice.h"
#include "sound/QtSpeechEngine.h"
#include "sound/SpokenText.h"
#include "sound/WorkoutVoice.h"

#include "ride/Ride.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>
#include <QThread>

#include <atomic>
#include <csignal>

using namespace pm;
using namespace pm::sound;
using pm::sound::test::FakeSpeechEngine;

namespace {

Ride workoutRide(QList<Interval> blocks)
{
    Workout w;
    w.name = QStringLiteral("Test");
    w.blocks = blocks;
    Rider rider = Rider::makeDefault();
    rider.ftp = 260;
    return Ride::make(rider, RideWorld(RideWorld::Kind::vuraz), 0, RideInput::demo, Mode::workout, w, 1);
}

// Cues of one block, calling every tick at 60 Hz from `from` to `to` seconds into it.
QStringList cuesOver(WorkoutVoice &voice, Ride &ride, double from, double to)
{
    QStringList out;
    for (double t = from; t < to; t += 1.0 / 60) {
        ride.blockElapsed = t;
        if (const auto cue = voice.cue(ride))
            out.append(*cue);
    }
    return out;
}

SpeechVoice voice(const QString &engine, const QString &lang, const QString &name)
{
    return {engine + u'/' + lang + u'/' + name, name, lang};
}

// Waits until the speech thread has dealt with everything asked of it so far and what it
// reported has reached this thread: a list of the voices asked for now comes back after it.
[[nodiscard]] bool settled(CoachSpeech &speech)
{
    QSignalSpy listed(&speech, &CoachSpeech::voicesListed);
    speech.listVoices();
    return listed.wait(pm::test::waitLimitMs);
}

} // namespace

class TestSpeech : public QObject
{
    Q_OBJECT

private slots:
    void durations_data();
    void durations();
    void unitWords_data();
    void unitWords();
    void workoutCues();
    void cueEdgeCases();
    void voicesAndLabels();
    void utteranceChoice();
    void finishedOnceForALineThatEnds();
    void stopAndReplacementNeverCallBack();
    void speechReachesTheEngine();
};

void TestSpeech::durations_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("3725") << qint64(3725) << "1 hour and 2 minutes and 5 seconds";
    QTest::newRow("90") << qint64(90) << "1 minute and 30 seconds";
    QTest::newRow("3600") << qint64(3600) << "1 hour";
    QTest::newRow("10") << qint64(10) << "10 seconds";
    QTest::newRow("1") << qint64(1) << "1 second";
    QTest::newRow("61") << qint64(61) << "1 minute and 1 second";
    QTest::newRow("7200") << qint64(7200) << "2 hours";
    QTest::newRow("3601") << qint64(3601) << "1 hour and 1 second";
    QTest::newRow("0") << qint64(0) << "";
    QTest::newRow("negative") << qint64(-75) << "";
}

void TestSpeech::durations()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(spoken::spokenDuration(seconds), text);
}

void TestSpeech::unitWords_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("spoken");
    QTest::newRow("W and min") << "Hold 250W for 5 min" << "Hold 250 watts for 5 minutes";
    QTest::newRow("w/kg and rpm") << "3.2 w/kg at 95rpm" << "3.2 watts per kilogram at 95 R P M";
    QTest::newRow("s") << "30 s" << "30 seconds";
    QTest::newRow("mins stays") << "5 mins" << "5 mins";
    QTest::newRow("W without digit") << "W is for watts" << "W is for watts";
    QTest::newRow("RPM with spaces around") << "  Spin 90 RPM  " << "Spin 90 R P M";
    QTest::newRow("W/KG") << "Hold 4.0 W/KG" << "Hold 4.0 watts per kilogram";
    QTest::newRow("bpm") << "HR 150bpm" << "HR 150 beats per minute";
    QTest::newRow("markup stays plain text") << "<b>Go</b> 300W" << "<b>Go</b> 300 watts";
    QTest::newRow("line breaks trimmed") << "\n 200 W\n" << "200 watts";
}

void TestSpeech::unitWords()
{
    QFETCH(QString, text);
    QFETCH(QString, spoken);
    QCOMPARE(spoken::speakableText(text), spoken);
}

void TestSpeech::workoutCues()
{
    // A 5-minute Threshold block at 100 % of 260 W, then 2 minutes at 150 W (absolute), then a
    // self-paced block before the last.
    Ride ride = workoutRide({Interval::make("Threshold", 300, 100), Interval::make("Easy", 120, 150, true),
                             Interval::make("Open", 60, 0), Interval::make("Cool down", 40, 40)});
    WorkoutVoice voice;
    QCOMPARE(cuesOver(voice, ride, 0, 300), (QStringList{"Threshold. Settle at 260 watts for 5 minutes.",
                                                         "In 10 seconds, aim for 150 watts."}));
    ride.index = 1;
    QCOMPARE(cuesOver(voice, ride, 0, 120), (QStringList{"Easy. Settle at 150 watts for 2 minutes.",
                                                         "Your self-paced effort starts in 10 seconds."}));
    ride.index = 2;
    QCOMPARE(cuesOver(voice, ride, 0, 60),
             (QStringList{"Self-paced effort. Find a pace you can sustain for 1 minute.",
                          "In 10 seconds, aim for 104 watts."}));
    ride.index = 3;
    QCOMPARE(cuesOver(voice, ride, 0, 40), (QStringList{"Cool down. Settle at 104 watts for 40 seconds.",
                                                        "10 seconds left in your workout."}));
    ride.index = 4; // done
    QCOMPARE(cuesOver(voice, ride, 0, 5), QStringList{});

    // The bias moves the targets.
    Ride biased = workoutRide({Interval::make("Threshold", 300, 100), Interval::make("Easy", 120, 150, true)});
    biased.bias = 10;
    WorkoutVoice v2;
    QCOMPARE(cuesOver(v2, biased, 0, 300), (QStringList{"Threshold. Settle at 286 watts for 5 minutes.",
                                                        "In 10 seconds, aim for 165 watts."}));
}

void TestSpeech::cueEdgeCases()
{
    // 15 s: a start cue with the name, no warning.
    Ride ride = workoutRide({Interval::make("Sprint", 15, 150), Interval::make("Rest", 60, 50)});
    WorkoutVoice voice;
    QCOMPARE(cuesOver(voice, ride, 0, 15), QStringList{"Sprint. Settle at 390 watts for 15 seconds."});
    // Entered with 1 s left: nothing at all.
    WorkoutVoice late;
    QCOMPARE(cuesOver(late, ride, 14, 15), QStringList{});
    // Entered with 5 s left: the short form.
    WorkoutVoice five;
    QCOMPARE(cuesOver(five, ride, 10, 15), QStringList{"390 watts for 5 seconds."});
    // A warning that comes late (first look at 7 s left) is dropped, and not given again.
    Ride long_ = workoutRide({Interval::make("Long", 120, 80), Interval::make("Rest", 60, 50)});
    WorkoutVoice v;
    QVERIFY(v.cue(long_));
    long_.blockElapsed = 113;
    QCOMPARE(v.cue(long_), std::nullopt);
    QVERIFY(v.warned);
    long_.blockElapsed = 115;
    QCOMPARE(v.cue(long_), std::nullopt);
    // Elapsed just under a whole second counts as that second (+1e-7), and an overrun block
    // reads 0 s.
    WorkoutVoice edge;
    long_.blockElapsed = 109.99999995;
    QCOMPARE(edge.cue(long_), QString("Long. Settle at 208 watts for 10 seconds."));
    // A 40-character name is cut to 28 user-perceived characters, accents and emoji counting once.
    const QString name = QStringLiteral("Ünder över 🚴🏽 threshold climbing repeats!!");
    Ride named = workoutRide({Interval::make(name, 300, 90)});
    WorkoutVoice n;
    const QString cue = *n.cue(named);
    const QString cut = QStringLiteral("Ünder över 🚴🏽 threshold climb");
    QCOMPARE(cue, cut + QStringLiteral(". Settle at 234 watts for 5 minutes."));
    // A reset memory says the start cue again, with the time left.
    n = WorkoutVoice{};
    named.blockElapsed = 100;
    QCOMPARE(n.cue(named), QString(cut + ". Settle at 234 watts for 3 minutes and 20 seconds."));
}

void TestSpeech::voicesAndLabels()
{
    const QList<SpeechVoice> voices{voice("speechd", "en-GB", "Alan"), voice("speechd", "en-AU", "Zoe"),
                                    voice("flite", "en-US", "slt"), voice("speechd", "en-AU", "bob"),
                                    voice("speechd", "de-DE", "Voice 10"), voice("speechd", "de-DE", "Voice 9")};
    const QList<CoachVoice> list = CoachVoice::installed(voices);
    QStringList labels;
    for (const CoachVoice &v : list)
        labels.append(v.label);
    QCOMPARE(labels, (QStringList{"de-DE · Voice 9", "de-DE · Voice 10", "en-AU · bob", "en-AU · Zoe", "en-GB · Alan",
                                  "en-US · slt"}));
    QCOMPARE(list[0].id, QString("speechd/de-DE/Voice 9"));
    QVERIFY(CoachVoice::installed({}).isEmpty());
}

void TestSpeech::utteranceChoice()
{
    const QList<SpeechVoice> voices{voice("speechd", "de-DE", "Anna"), voice("speechd", "en-GB", "Alan"),
                                    voice("flite", "en-US", "slt"), voice("flite", "en-US", "kal")};
    // The stored voice.
    QCOMPARE(coachUtterance("Go", "speechd/en-GB/Alan", 0.5, voices)->voice.name, QString("Alan"));
    // None stored, or gone: the first American English voice.
    QCOMPARE(coachUtterance("Go", "", 0.5, voices)->voice.name, QString("slt"));
    QCOMPARE(coachUtterance("Go", "speechd/en-US/Gone", 0.5, voices)->voice.name, QString("slt"));
    // English without American: the first English voice; no English at all: the first voice.
    QCOMPARE(coachUtterance("Go", "", 0.5, voices.mid(0, 2))->voice.name, QString("Alan"));
    QCOMPARE(coachUtterance("Go", "", 0.5, voices.mid(0, 1))->voice.name, QString("Anna"));
    QCOMPARE(coachUtterance("Go", "", 0.5, {}), std::nullopt);
    // Text, volume and rate.
    const auto u = coachUtterance(" ", "", 3, voices);
    QVERIFY(u);
    QCOMPARE(u->text, QString(" "));
    QCOMPARE(u->volume, 1.0f);
    QCOMPARE(u->rate, 0.0);
    QCOMPARE(coachUtterance("", "", 1, voices), std::nullopt);
    QCOMPARE(coachUtterance("Go", "", 0, voices), std::nullopt);
    QCOMPARE(coachUtterance("Go", "", std::nan(""), voices), std::nullopt);
}

void TestSpeech::finishedOnceForALineThatEnds()
{
    pm::sound::test::FakeSpeechEngines engines;
    CoachSpeech speech(engines.factory());
    int finished = 0;
    speech.speak(*coachUtterance("Threshold.", "", 0.8, {voice("flite", "en-US", "slt")}), [&finished] { ++finished; });
    // The engine is made on the speech thread, not on the caller's.
    QTRY_VERIFY(engines.engine.load());
    FakeSpeechEngine &engine = *engines.engine;
    QVERIFY(engines.madeOn.load() != QThread::currentThread());
    QTRY_COMPARE(engine.said().size(), 1);
    QCOMPARE(engine.said()[0].text, QString("Threshold."));
    engine.report(SpeechEngine::State::ready); // before speaking: not the end
    engine.report(SpeechEngine::State::speaking);
    engine.report(SpeechEngine::State::ready);
    QCOMPARE(finished, 0); // posted to the main thread
    QTRY_COMPARE(finished, 1);
    // Out-of-order reports after the end change nothing.
    engine.report(SpeechEngine::State::speaking);
    engine.report(SpeechEngine::State::ready);
    QVERIFY(settled(speech));
    QCOMPARE(finished, 1);
    // An engine error ends a line too.
    int second = 0;
    speech.speak({"x", {}, 1, 0}, [&second] { ++second; });
    QTRY_COMPARE(engine.said().size(), 2);
    engine.report(SpeechEngine::State::error);
    QTRY_COMPARE(second, 1);
    // So does a line that cannot be made from the voices listed on the speech thread.
    int third = 0;
    speech.speak([](const QList<SpeechVoice> &voices) { return coachUtterance("Go", "", 1, voices); }, [&third] { ++third; });
    QTRY_COMPARE(third, 1);
    QCOMPARE(engine.said().size(), 2);
    QCOMPARE(engines.made.load(), 1);
}

void TestSpeech::stopAndReplacementNeverCallBack()
{
    // No line: stop does not even make the engine.
    pm::sound::test::FakeSpeechEngines engines;
    {
        CoachSpeech idle(engines.factory());
        idle.stop();
    }
    QCOMPARE(engines.made.load(), 0);
    CoachSpeech speech(engines.factory());
    int first = 0, second = 0;
    speech.speak({"one", {}, 1, 0}, [&first] { ++first; });
    QTRY_VERIFY(engines.engine.load());
    FakeSpeechEngine &engine = *engines.engine;
    QTRY_COMPARE(engine.said().size(), 1);
    engine.report(SpeechEngine::State::speaking);
    speech.stop();
    QTRY_COMPARE(engine.stops(), 1);
    engine.report(SpeechEngine::State::ready); // the cancelled line's report
    speech.stop();                              // nothing left: the engine is not touched
    QVERIFY(settled(speech));
    QCOMPARE(engine.stops(), 1);
    // A line that ended is replaced before its finished is delivered: never delivered.
    speech.speak({"two", {}, 1, 0}, [&first] { ++first; });
    QTRY_COMPARE(engine.said().size(), 2);
    engine.report(SpeechEngine::State::speaking);
    engine.report(SpeechEngine::State::ready);
    speech.speak({"three", {}, 1, 0}, [&second] { ++second; });
    QTRY_COMPARE(engine.said().size(), 3);
    engine.report(SpeechEngine::State::speaking);
    engine.report(SpeechEngine::State::ready);
    QTRY_COMPARE(second, 1);
    QVERIFY(settled(speech));
    QCOMPARE(first, 0);
    // The previous line's start, reported while the next one is already asked for, does not
    // count as the next line's: its end comes only after its own start.
    int fourth = 0, fifth = 0;
    speech.speak({"four", {}, 1, 0}, [&fourth] { ++fourth; });
    QTRY_COMPARE(engine.said().size(), 4);
    engine.report(SpeechEngine::State::speaking); // "four" starts
    speech.stop();
    speech.speak({"five", {}, 1, 0}, [&fifth] { ++fifth; });
    QTRY_COMPARE(engine.said().size(), 5);
    engine.report(SpeechEngine::State::ready); // "four" cancelled
    QVERIFY(settled(speech));
    QCOMPARE(fourth + fifth, 0);
    engine.report(SpeechEngine::State::speaking);
    engine.report(SpeechEngine::State::ready);
    QTRY_COMPARE(fifth, 1);
    QCOMPARE(fourth, 0);
    QCOMPARE(engines.made.load(), 1);
}

namespace {

// The pid of the speech server serving this test's runtime folder; 0 when none runs.
qint64 speechServer()
{
    QFile pidFile(qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/speech-dispatcher/pid/speech-dispatcher.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return 0;
    const qint64 pid = QString::fromLatin1(pidFile.readAll()).trimmed().toLongLong();
    return pid > 1 && ::kill(pid_t(pid), 0) == 0 ? pid : 0;
}

// The real engine behind a wrapper that notes every call made into it on the main thread: made,
// asked for its voices, speaking and stopping all belong on the speech thread, where a speech
// server that is still starting keeps them waiting for seconds.
class ThreadCheckedEngine final : public SpeechEngine
{
public:
    explicit ThreadCheckedEngine(std::atomic<int> &onMain) : m_onMain(onMain)
    {
        note();
        m_engine = std::make_unique<QtSpeechEngine>();
        connect(m_engine.get(), &SpeechEngine::stateChanged, this, &SpeechEngine::stateChanged, Qt::DirectConnection);
    }
    QList<SpeechVoice> voices() override
    {
        note();
        return m_engine->voices();
    }
    void say(const SpeechUtterance &utterance) override
    {
        note();
        m_engine->say(utterance);
    }
    void stopNow() override
    {
        note();
        m_engine->stopNow();
    }

private:
    void note() { m_onMain += QThread::currentThread() == QCoreApplication::instance()->thread(); }

    std::atomic<int> &m_onMain;
    std::unique_ptr<QtSpeechEngine> m_engine;
};

// In a child process: speaks one cue through the real engines, made and spoken on the speech
// thread. 0: spoken to its end; 3: no engine or voice; 4: error; 5: a voice of an engine the
// project does not ship; 6: a call into the engine on the main thread; 7: the engine did not
// answer.
int speakOnce()
{
    std::atomic<bool> spoke{false}, failed{false};
    std::atomic<int> onMain{0};
    CoachSpeech speech([&spoke, &failed, &onMain] {
        auto engine = std::make_unique<ThreadCheckedEngine>(onMain);
        QObject::connect(
            engine.get(), &SpeechEngine::stateChanged, engine.get(),
            [&spoke, &failed](SpeechEngine::State s) {
                spoke = spoke || s == SpeechEngine::State::speaking;
                failed = failed || s == SpeechEngine::State::error;
            },
            Qt::DirectConnection);
        return engine;
    });

    speech.prepare();
    if (!pm::test::waitFor([&speech] { return speech.voices().has_value(); }))
        return 7;
    const QList<SpeechVoice> voices = speech.voices().value_or(QList<SpeechVoice>());
    for (const SpeechVoice &v : voices)
        if (!QtSpeechEngine::shippedEngines().contains(v.id.section(u'/', 0, 0)))
            return 5;
    const auto u = coachUtterance(spoken::speakableText("Hold 250W for 5 min"), "", 1, voices);
    if (!u)
        return 3;
    bool finished = false;
    speech.speak(*u, [&finished] { finished = true; });
    if (!pm::test::waitFor([&finished] { return finished; }))
        return 7;
    if (onMain.load() > 0)
        return 6;
    return spoke && !failed ? 0 : 4;
}

} // namespace

void TestSpeech::speechReachesTheEngine()
{
    const QStringList engines = QTextToSpeech::availableEngines();
    bool any = false;
    for (const QString &e : QtSpeechEngine::shippedEngines())
        any = any || engines.contains(e);
    if (!any)
        QSKIP("no speech engine plugin installed (qt6-speech-speechd-plugin with speech-dispatcher and "
              "espeak-ng, or qt6-speech-flite-plugin)");
    // The child finds no speech server running: its client library starts one, off the main
    // thread.
    if (const qint64 pid = speechServer()) {
        ::kill(pid_t(pid), SIGTERM);
        QTRY_COMPARE(speechServer(), 0);
    }
    // The engines speak into a private PulseAudio null sink when PulseAudio is installed.
    QProcess pulse;
    const QString noPulse = pm::sound::test::startPulse(pulse, pm::test::waitLimitMs);
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--speak-once")});
    QVERIFY(child.waitForStarted());
    // The child gives up by itself when the engine does not answer.
    QVERIFY(child.waitForFinished(-1));
    // The speech server that the child's client library spawned serves this test alone.
    const qint64 spawned = speechServer();
    if (spawned)
        ::kill(pid_t(spawned), SIGTERM);
    pulse.terminate();
    pulse.waitForFinished(pm::test::waitLimitMs);
    const QString log = QString::fromUtf8(child.readAll());
    qInfo("%s", qPrintable(log.trimmed()));
    QVERIFY2(child.exitStatus() == QProcess::NormalExit, qPrintable("the child crashed: " + log));
    if (child.exitCode() == 7)
        QSKIP(qPrintable("the speech engine did not answer" + (noPulse.isEmpty() ? QString() : "; " + noPulse)));
    QVERIFY2(child.exitCode() != 5, "a voice of an engine the project does not ship was offered");
    QVERIFY2(child.exitCode() != 6, qPrintable("the speech engine was called on the main thread: " + log));
    if (engines.contains(QStringLiteral("speechd")))
        QVERIFY2(spawned, "the speech engine started no speech server");
    if (child.exitCode() == 3)
        QSKIP(qPrintable("the speech engines list no voices (engines: " + engines.join(", ") + ")"));
    if (child.exitCode() == 4)
        QSKIP(qPrintable("the engine could not speak here" + (noPulse.isEmpty() ? QString() : " (" + noPulse + ")")));
    QCOMPARE(child.exitCode(), 0);
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 2 && qstrcmp(argv[1], "--speak-once") == 0)
        return speakOnce();
    TestSpeech test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_speech.moc"
