#include "TrainerRig.h"

#include "coach/CoachTexts.h"
#include "coach/LocalCue.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <optional>
#include <utility>
#include <sys/stat.h>

using namespace pm::coach;
using namespace pm::coach::test;

namespace {

const QString tip = QStringLiteral("Hold 180 W with a light grip.");

// Writes an executable shell script into `dir` and returns its path.
QString script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write("#!/bin/sh\n" + body);
    file.close();
    ::chmod(QFile::encodeName(path).constData(), 0755);
    return path;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool processAlive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Run folders the tool was started with that are still on disk.
int leftoverRunFolders(const QString &log)
{
    int left = 0;
    for (const QByteArray &line : readFile(log).split('\n'))
        if (!line.isEmpty() && QDir(QString::fromUtf8(line)).exists())
            ++left;
    return left;
}

} // namespace

class TrainerTest : public QObject
{
    Q_OBJECT

private slots:
    void statusTextsAndSwitches()
    {
        TrainerRig rig;
        Trainer &t = *rig.trainer;
        QCOMPARE(t.status(), QStringLiteral("Waiting for a ride"));
        QVERIFY(!t.enabled());
        QVERIFY(t.automatic());
        QCOMPARE(t.minutes(), 3);

        // Switched off, a tick does nothing: no snapshot.
        rig.rideTo(40);
        QVERIFY(!QFile::exists(rig.bridge().framePath()));
        QCOMPARE(t.hint(), QString());

        t.setEnabled(true);
        QCOMPARE(t.status(), QStringLiteral("Waiting for a ride"));
        rig.rideTo(41);
        QVERIFY(t.live());
        QVERIFY(QFile::exists(rig.bridge().framePath()));

        // A pause while live: "Paused", a new coaching id, files cleared, the schedule kept.
        const QUuid before = t.coachingID();
        const auto next = t.next();
        t.pause();
        QCOMPARE(t.status(), QStringLiteral("Paused"));
        QVERIFY(t.coachingID() != before);
        QVERIFY(!QFile::exists(rig.bridge().framePath()));
        QCOMPARE(t.next(), next);
        // A second pause changes nothing.
        const QUuid after = t.coachingID();
        t.pause();
        QCOMPARE(t.coachingID(), after);

        // Resuming goes live again; "Paused" stays until something else replaces it.
        rig.rideTo(42);
        QVERIFY(t.live());
        QCOMPARE(t.status(), QStringLiteral("Paused"));

        // Switching off resets: status, schedule, workout cue memory.
        t.setEnabled(false);
        QCOMPARE(t.status(), QStringLiteral("Waiting for a ride"));
        QCOMPARE(t.next(), 30);
        QVERIFY(rig.cues->resets >= 1);
        QVERIFY(!t.live());
    }

    void rideEndResetsOnItsOwn()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(5);
        QVERIFY(t.live());
        rig.ride.index = rig.ride.blocks.size();
        rig.tick();
        QVERIFY(!t.live());
        QVERIFY(t.enabled());
        QCOMPARE(t.status(), QStringLiteral("Waiting for a ride"));
        QVERIFY(!QFile::exists(rig.bridge().framePath()));
    }

    // Without a tool every due request shows a local cue at once.
    void scheduleWithoutTool()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(29);
        QCOMPARE(t.hint(), QString());
        QCOMPARE(t.status(), QStringLiteral("Waiting for a ride"));

        rig.rideTo(30);
        QCOMPARE(t.status(), QStringLiteral("Codex unavailable \u00B7 local cues"));
        QCOMPARE(t.author(), QStringLiteral("Local coach"));
        QCOMPARE(t.hint(), QStringLiteral("Recent average 150 W against a 132 W target. Keep your pedal stroke smooth."));
        QCOMPARE(t.next(), 30 + 180);

        // A change of minutes applies from the request after the pending one.
        t.setMinutes(2);
        rig.rideTo(209);
        QCOMPARE(t.next(), 210);
        rig.rideTo(210);
        QCOMPARE(t.next(), 210 + 120);
        QCOMPARE(t.author(), QStringLiteral("Local coach"));

        // No automatic requests: nothing is due.
        t.setAutomatic(false);
        rig.rideTo(400);
        QCOMPARE(t.next(), 330);
    }

    void cueExpiresAfterTwentySeconds()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(2);
        QVERIFY(rig.chat(tip));
        QCOMPARE(t.hint(), tip);
        QCOMPARE(t.author(), QStringLiteral("Codex chat"));
        QVERIFY(!QFile::exists(rig.bridge().cuePath()));
        // An accepted chat cue moves the schedule.
        QCOMPARE(t.next(), 3 + 180);

        rig.rideTo(22);
        QCOMPARE(t.hint(), tip);
        rig.rideTo(23);
        QCOMPARE(t.hint(), QString());
        QCOMPARE(t.author(), QStringLiteral("Codex chat"));
    }

    void chatCueIntake_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("otherRide");
        QTest::addColumn<bool>("shown");
        QTest::newRow("fresh") << tip << 0.0 << false << true;
        QTest::newRow("ten seconds old") << tip << 10.0 << false << true;
        QTest::newRow("too old") << tip << 10.5 << false << false;
        QTest::newRow("from the future") << tip << -1.0 << false << false;
        QTest::newRow("other coaching id") << tip << 0.0 << true << false;
        QTest::newRow("160 characters") << QString(160, QLatin1Char('a')) << 0.0 << false << true;
        QTest::newRow("161 characters") << QString(161, QLatin1Char('a')) << 0.0 << false << false;
    }
    void chatCueIntake()
    {
        QFETCH(QString, message);
        QFETCH(double, age);
        QFETCH(bool, otherRide);
        QFETCH(bool, shown);
        TrainerRig rig;
        rig.coachTo(2);
        // The tick adds a second before it takes the cue.
        QVERIFY(rig.queueCue(message, age - 1, otherRide ? std::optional(QUuid::createUuid()) : std::nullopt));
        rig.rideTo(3);
        QCOMPARE(rig.trainer->hint(), shown ? message : QString());
        QVERIFY(!QFile::exists(rig.bridge().cuePath()));
    }

    // The tool server may queue a cue while the step writes its snapshot, after the step has
    // read the clock for it: the cue is shown, not refused as one from the future.
    void cueQueuedDuringTheStepIsShown()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(2);
        bool queued = false;
        rig.dateRead = [&] {
            if (std::exchange(queued, true))
                return;
            rig.date += 0.25;
            QVERIFY(rig.queueCue(tip));
        };
        rig.rideTo(3);
        QVERIFY(queued);
        QCOMPARE(t.hint(), tip);
        QCOMPARE(t.author(), QStringLiteral("Codex chat"));
    }

    // A cue queued before a pause belongs to the old coaching id and is dropped.
    void pauseRenewsTheCoachingId()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(2);
        QVERIFY(rig.queueCue(tip));
        t.pause();
        QVERIFY(!QFile::exists(rig.bridge().cuePath()));
        QVERIFY(rig.queueCue(tip, 0, QUuid::createUuid()));
        rig.rideTo(3);
        QCOMPARE(t.hint(), QString());
    }

    void emptyChatCueClearsAndSilences()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(2);
        QVERIFY(rig.chat(tip));
        QVERIFY(t.isSpeaking());
        QCOMPARE(rig.speech->texts(), QStringList{"say: " + tip});
        QVERIFY(rig.chat(QString()));
        QCOMPARE(t.hint(), QString());
        QVERIFY(!t.isSpeaking());
        QCOMPARE(rig.speech->stops, 1);
    }

    void speechQueueing()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(2);

        // A workout cue interrupts a shown cue being spoken.
        QVERIFY(rig.chat(tip));
        QCOMPARE(t.spoken(), Trainer::Spoken::hint);
        rig.cues->queue = {QStringLiteral("Threshold. Settle at 220 watts for 10 minutes.")};
        rig.rideTo(4);
        QCOMPARE(t.spoken(), Trainer::Spoken::workout);
        QCOMPARE(rig.speech->stops, 1);

        // Cues arriving meanwhile wait; only the newest is spoken after the workout cue.
        QVERIFY(rig.chat(QStringLiteral("first")));
        QVERIFY(rig.chat(QStringLiteral("second")));
        QCOMPARE(rig.speech->lines.size(), 2);
        rig.speech->finishLine();
        QCOMPARE(t.spoken(), Trainer::Spoken::hint);
        QCOMPARE(rig.speech->texts().last(), QStringLiteral("say: second"));
        rig.speech->finishLine();
        QVERIFY(!t.isSpeaking());
        QCOMPARE(rig.speech->lines.size(), 3);

        // A waiting cue that expired meanwhile is not spoken.
        rig.cues->queue = {QStringLiteral("In 10 seconds, aim for 300 watts.")};
        rig.rideTo(7);
        QVERIFY(rig.chat(QStringLiteral("late")));
        rig.clock += 30;
        rig.speech->finishLine();
        QCOMPARE(rig.speech->lines.size(), 4);
        QVERIFY(!t.isSpeaking());
    }

    void speechSettings()
    {
        TrainerRig rig;
        Trainer &t = rig.coachTo(2);
        QVERIFY(rig.chat(tip));
        QCOMPARE(rig.speech->lines.last().volume, 0.8);

        // The same voice again keeps the line; another voice, volume 0 or speech off stop it.
        t.setVoiceID(QString());
        QVERIFY(t.isSpeaking());
        t.setVoiceID(QStringLiteral("flite.en_US.kal"));
        QVERIFY(!t.isSpeaking());
        QCOMPARE(rig.preferences->values.value("coach.voice"), QStringLiteral("flite.en_US.kal"));

        QVERIFY(rig.chat(QStringLiteral("again")));
        QCOMPARE(rig.speech->lines.last().voice, QStringLiteral("flite.en_US.kal"));
        t.setVolume(0);
        QVERIFY(!t.isSpeaking());
        QCOMPARE(rig.preferences->values.value("coach.volume"), QStringLiteral("0"));

        t.setVolume(0.5);
        QVERIFY(rig.chat(QStringLiteral("once more")));
        QVERIFY(t.isSpeaking());
        t.setSpeechEnabled(false);
        QVERIFY(!t.isSpeaking());
        QCOMPARE(rig.preferences->values.value("coach.speech"), QStringLiteral("false"));

        // Spoken cues off: workout cues are not even asked for.
        const int asked = rig.cues->asked;
        rig.rideTo(6);
        QCOMPARE(rig.cues->asked, asked);
    }

    void speechCutOff()
    {
        // A session cuts a line after 24 s; the rig after 50 ms.
        QCOMPARE(TrainerSetup{}.speechCutOff, 24.0);
        constexpr int cutOffMs = 50;
        TrainerRig rig({.speechCutOff = cutOffMs / 1000.0});
        Trainer &t = rig.coachTo(2);
        QVERIFY(rig.chat(tip));
        QVERIFY(t.isSpeaking());
        QTRY_VERIFY(!t.isSpeaking());
        QCOMPARE(rig.speech->stops, 1);
        // A line that ended earlier is not cut by its old timer. Timers fire in the order they
        // are due, and none fires before the event loop runs again: one started between the two
        // lines, as long as the cut-off, fires after the old line's timer and before the new
        // line's own.
        QVERIFY(rig.chat(QStringLiteral("next")));
        QTimer between;
        between.setSingleShot(true);
        between.setTimerType(Qt::PreciseTimer);
        std::optional<bool> speakingBetween;
        connect(&between, &QTimer::timeout, this, [&] { speakingBetween = t.isSpeaking(); });
        between.start(cutOffMs);
        rig.speech->finishLine();
        QVERIFY(rig.chat(QStringLiteral("third")));
        QTRY_VERIFY(speakingBetween.has_value());
        QVERIFY(*speakingBetween);
        QTRY_VERIFY(!t.isSpeaking()); // its own cut-off
    }

    void noVoice()
    {
        TrainerRig rig;
        rig.speech->hasVoice = false;
        rig.speech->installed.clear();
        Trainer &t = rig.coachTo(2);
        QVERIFY(rig.chat(tip));
        QCOMPARE(t.hint(), tip);
        QVERIFY(t.voiceUnavailable());
        QVERIFY(!t.isSpeaking());
        t.refreshVoices();
        QVERIFY(t.voiceUnavailable());
    }

    void voiceSample()
    {
        TrainerRig rig({.settings = [](MemoryCoachPreferences &p) { p.values.insert("coach.voice", "gone"); }});
        Trainer &t = *rig.trainer;
        QCOMPARE(t.voiceID(), QStringLiteral("gone"));
        t.refreshVoices();
        QCOMPARE(t.voiceID(), QString());
        QCOMPARE(rig.preferences->values.value("coach.voice"), QString());
        QCOMPARE(t.voices().size(), 1);

        QVERIFY(!t.canPreview());
        t.playSample();
        QVERIFY(rig.speech->lines.isEmpty());
        t.setEnabled(true);
        QVERIFY(t.canPreview());
        t.playSample();
        QCOMPARE(rig.speech->texts(), QStringList{coachText::sample});
        QVERIFY(t.samplePlaying());
        t.stopSpeaking();
        QVERIFY(!t.samplePlaying());

        // Going live ends a sample; while live no sample plays.
        t.playSample();
        rig.rideTo(1);
        QVERIFY(!t.isSpeaking());
        t.playSample();
        QCOMPARE(rig.speech->lines.size(), 2);
    }

    void storedSettings_data()
    {
        QTest::addColumn<QString>("speech");
        QTest::addColumn<QString>("volume");
        QTest::addColumn<bool>("speechOn");
        QTest::addColumn<double>("loaded");
        QTest::newRow("values") << "false" << "0.25" << false << 0.25;
        QTest::newRow("other types") << "1" << "loud" << true << 0.8;
        QTest::newRow("clamped") << "true" << "3" << true << 1.0;
        QTest::newRow("not a number") << "yes" << "nan" << true << 0.0;
    }
    void storedSettings()
    {
        QFETCH(QString, speech);
        QFETCH(QString, volume);
        TrainerRig rig({.settings = [&](MemoryCoachPreferences &p) {
            p.values.insert("coach.speech", speech);
            p.values.insert("coach.volume", volume);
        }});
        QTEST(rig.trainer->speechEnabled(), "speechOn");
        QTEST(rig.trainer->volume(), "loaded");
    }

    // --- the Codex tool

    void codexAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("status");
        const QString local = QStringLiteral("Recent average 150 W against a 132 W target. Keep your pedal stroke smooth.");
        const QString unavailable = QStringLiteral("Codex unavailable \u00B7 local cues");
        const QString connected = QStringLiteral("Codex connected");
        const QByteArray a160(160, 'a');
        QTest::newRow("ok") << QByteArray("printf 'ok' > \"${10}\"\n") << "ok" << connected;
        QTest::newRow("trimmed") << QByteArray("printf ' \\n  Spin easy.\\n\\n' > \"${10}\"\n") << "Spin easy." << connected;
        QTest::newRow("160") << QByteArray("printf '" + a160 + "' > \"${10}\"\n") << QString::fromLatin1(a160) << connected;
        QTest::newRow("161") << QByteArray("printf '" + a160 + "b' > \"${10}\"\n") << local << unavailable;
        QTest::newRow("inner newline") << QByteArray("printf 'one\\ntwo' > \"${10}\"\n") << local << unavailable;
        QTest::newRow("empty") << QByteArray(": > \"${10}\"\n") << local << unavailable;
        QTest::newRow("no file") << QByteArray("echo printed; echo noise >&2\n") << local << unavailable;
        QTest::newRow("exit 3") << QByteArray("printf 'ok' > \"${10}\"\nexit 3\n") << local << unavailable;
        // An answer that is no file of a hint: a pipe (with a writer waiting to feed it, so that a
        // reader that waited would take a hint), a link to /dev/zero, a hint with 64 KiB of blank
        // lines after it.
        QTest::newRow("a pipe") << QByteArray("mkfifo \"${10}\"\nprintf 'Spin easy.' > \"${10}\" &\n"
                                              "until [ \"$(cat /proc/$!/wchan 2>/dev/null)\" = wait_for_partner ]; do sleep 0.01; done\n")
                                << local << unavailable;
        QTest::newRow("a link to /dev/zero") << QByteArray("ln -s /dev/zero \"${10}\"\n") << local << unavailable;
        QTest::newRow("past 64 KiB") << QByteArray("{ printf 'Spin easy.'; head -c 65536 /dev/zero | tr '\\0' '\\n'; } > \"${10}\"\n")
                                     << local << unavailable;
        QTest::newRow("output ignored") << QByteArray("echo stdout; echo stderr >&2; printf 'file' > \"${10}\"\n")
                                        << "file" << connected;
    }
    void codexAnswers()
    {
        QFETCH(QByteArray, body);
        QTemporaryDir tools;
        const QString log = tools.filePath("folders.log");
        const QString tool = script(tools, "codex", "printf '%s\\n' \"$8\" >> '" + log.toUtf8() + "'\n" + body);
        TrainerRig rig({.executable = tool});
        Trainer &t = rig.coachTo(30);
        QCOMPARE(t.status(), QStringLiteral("Codex is reading the ride"));
        QVERIFY(t.requestRunning());
        {
            // A read without end fails at once under this limit instead of taking the memory.
            const pm::test::MemoryLimit memory(qint64(1) << 30);
            QVERIFY(memory.set());
            QTRY_VERIFY(!t.requestRunning());
        }
        QTEST(t.hint(), "hint");
        QTEST(t.status(), "status");
        QCOMPARE(t.author(), t.status() == coachText::connected ? QStringLiteral("Codex") : QStringLiteral("Local coach"));
        QCOMPARE(leftoverRunFolders(log), 0);
        QVERIFY(!readFile(log).isEmpty());
    }

    // The tool gets the eleven arguments, the run folder as working directory, and the prompt
    // followed by the snapshot on its standard input.
    void codexInvocation()
    {
        QTemporaryDir tools;
        const QByteArray dir = tools.path().toUtf8();
        const QString tool = script(tools, "codex",
                                    "printf '%s\\n' \"$@\" > '" + dir + "/argv'\npwd > '" + dir + "/cwd'\n"
                                    "ls -ld \"$8\" > '" + dir + "/mode'\ncat > '" + dir + "/stdin'\n"
                                    "printf 'ok' > \"${10}\"\n");
        TrainerRig rig({.executable = tool});
        Trainer &t = rig.coachTo(30);
        const QUuid id = t.coachingID();
        QTRY_VERIFY(!t.requestRunning());
        QCOMPARE(t.hint(), QStringLiteral("ok"));

        const QList<QByteArray> argv = readFile(tools.filePath("argv")).split('\n');
        QCOMPARE(argv.size(), 12);
        const QByteArray folder = argv.at(7);
        QCOMPARE(argv.mid(0, 7), (QList<QByteArray>{"exec", "--ephemeral", "--ignore-user-config",
                                                     "--skip-git-repo-check", "--sandbox", "read-only", "-C"}));
        QCOMPARE(argv.at(8), QByteArray("-o"));
        QCOMPARE(argv.at(9), folder + "/hint.txt");
        QCOMPARE(argv.at(10), QByteArray("-"));
        QVERIFY(folder.startsWith(QDir::tempPath().toUtf8() + '/'));
        QCOMPARE(parseUuid(QString::fromUtf8(folder.mid(QDir::tempPath().size() + 1))).isNull(), false);
        QVERIFY(folder.mid(QDir::tempPath().size() + 1) == folder.mid(QDir::tempPath().size() + 1).toUpper());
        QCOMPARE(readFile(tools.filePath("cwd")).trimmed(), folder);
        QVERIFY(readFile(tools.filePath("mode")).startsWith("drwx------"));
        QVERIFY(!QDir(QString::fromUtf8(folder)).exists());

        const QByteArray input = readFile(tools.filePath("stdin"));
        QCOMPARE(coachPrompt.size(), 498);
        QVERIFY(input.startsWith(coachPrompt));
        const auto frame = CoachFrame::decode(input.mid(coachPrompt.size()));
        QVERIFY(frame);
        QCOMPARE(frame->id, id);
        QCOMPARE(frame->elapsed, 30);
        QCOMPARE(frame->targetW, 132);
        QCOMPARE(input.mid(coachPrompt.size()), frame->encode());
    }

    void codexCannotStart()
    {
        QTemporaryDir tools;
        const QString notExecutable = tools.filePath("codex");
        QFile file(notExecutable);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        // A private temporary directory, so that nothing else writes where the run folder goes.
        QTemporaryDir temp;
        TrainerRig rig({.executable = notExecutable});
        const QByteArray oldTemp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temp.path()));
        rig.coachTo(30);
        if (oldTemp.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", oldTemp);
        QVERIFY(!rig.trainer->requestRunning());
        QCOMPARE(rig.trainer->status(), QStringLiteral("Codex unavailable \u00B7 local cues"));
        QCOMPARE(rig.trainer->author(), QStringLiteral("Local coach"));
        QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // A block change, a pause, a dismissed cue or automatic off end the running tool, and its
    // late answer changes nothing.
    void cancelledRequests_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("status");
        QTest::newRow("next block") << "block" << "Waiting for a cue";
        QTest::newRow("target change") << "bias" << "Waiting for a cue";
        QTest::newRow("pause") << "pause" << "Paused";
        QTest::newRow("dismiss") << "dismiss" << "Waiting for a cue";
        QTest::newRow("automatic off") << "automatic" << "Waiting for a cue";
        QTest::newRow("chat cue") << "chat" << "Waiting for a cue";
    }
    void cancelledRequests()
    {
        QFETCH(QString, how);
        QTemporaryDir tools;
        const QByteArray dir = tools.path().toUtf8();
        // Answers at once, then keeps running, with a child of its own in its group.
        const QString tool = script(tools, "codex",
                                    "printf 'late' > \"${10}\"\nsleep 60 &\necho $! > '" + dir + "/child'\nwait\n");
        TrainerRig rig({.executable = tool});
        Trainer &t = rig.coachTo(30);
        QVERIFY(t.requestRunning());
        const QPointer<CodexRun> run = t.task();
        const qint64 pid = run->processId();
        QTRY_VERIFY(!readFile(tools.filePath("child")).isEmpty());
        const qint64 child = readFile(tools.filePath("child")).trimmed().toLongLong();
        QVERIFY(processAlive(child));

        if (how == "block") {
            rig.ride.index = 1;
            rig.ride.blockElapsed = 0;
            rig.tick();
        } else if (how == "bias") {
            rig.ride.bias = 5;
            rig.tick();
        } else if (how == "pause") {
            t.pause();
        } else if (how == "dismiss") {
            t.clearHint();
        } else if (how == "automatic") {
            t.setAutomatic(false);
        } else if (how == "chat") {
            QVERIFY(rig.chat(tip));
        }
        QVERIFY(!t.requestRunning());
        QTEST(t.status(), "status");
        const QString shown = t.hint();
        // The tool and what it started are ended.
        QTRY_VERIFY(!processAlive(pid));
        QTRY_VERIFY(!processAlive(child));
        // The run reported its end (it goes once it has): the late answer was dropped.
        QTRY_VERIFY(run.isNull());
        QCOMPARE(t.hint(), shown);
        QVERIFY(shown != QStringLiteral("late"));
        QTEST(t.status(), "status");
    }

    // A tool that ignores SIGTERM is killed after the grace time; the watchdog gives a local cue.
    void watchdog()
    {
        QTemporaryDir tools;
        const QByteArray dir = tools.path().toUtf8();
        // The tool notes each SIGTERM and carries on; only SIGKILL ends it. What it started runs
        // in its group.
        const QString tool = script(tools, "codex",
                                    "trap 'echo TERM >> \"" + dir + "/signals\"' TERM\n"
                                    "printf 'too late' > \"${10}\"\nsleep 60 &\necho $! > '" + dir +
                                        "/child'\nwhile :; do sleep 0.05; done\n");
        TrainerRig rig({.executable = tool, .timing = {.watchdog = 0.3, .killGrace = 0.3}});
        Trainer &t = rig.coachTo(30);
        QVERIFY(t.requestRunning());
        const qint64 pid = t.task()->processId();
        // Its own process group.
        QCOMPARE(qint64(::getpgid(pid_t(pid))), pid);
        QTRY_VERIFY(!t.requestRunning());
        QCOMPARE(t.status(), QStringLiteral("Codex unavailable \u00B7 local cues"));
        QCOMPARE(t.author(), QStringLiteral("Local coach"));
        // SIGTERM came first, to the tool and its group; the tool ignoring it ends all the same.
        QTRY_VERIFY(!processAlive(pid));
        QVERIFY(readFile(tools.filePath("signals")).startsWith("TERM\n"));
        const qint64 child = readFile(tools.filePath("child")).trimmed().toLongLong();
        QTRY_VERIFY(!processAlive(child));
        // The rig shortens the times; a session waits 45 s, then 2 s between the two signals.
        QCOMPARE(CodexRun::Timing{}.watchdog, 45.0);
        QCOMPARE(CodexRun::Timing{}.killGrace, 2.0);
    }

    // Coaching switched off while the tool runs: the late answer is dropped.
    void switchedOffWhileAsking()
    {
        QTemporaryDir tools;
        const QString tool = script(tools, "codex", "sleep 0.3\nprintf 'ok' > \"${10}\"\n");
        TrainerRig rig({.executable = tool});
        Trainer &t = rig.coachTo(30);
        QVERIFY(t.requestRunning());
        const QPointer<CodexRun> run = t.task();
        t.setEnabled(false);
        QVERIFY(!t.requestRunning());
        // The run reported its end (it goes once it has).
        QTRY_VERIFY(run.isNull());
        QCOMPARE(t.hint(), QString());
        QCOMPARE(t.status(), QStringLiteral("Waiting for a ride"));
    }

    // The coach going away while the tool runs ends the tool at once and does not wait for it:
    // no SIGTERM and grace time, the tool is gone when the coach is.
    void destroyedWhileAsking()
    {
        QTemporaryDir tools;
        const QByteArray dir = tools.path().toUtf8();
        const QString tool = script(tools, "codex",
                                    "trap 'echo TERM >> \"" + dir + "/signals\"' TERM\n"
                                    "echo > '" + dir + "/started'\nwhile :; do sleep 0.05; done\n");
        TrainerRig rig({.executable = tool});
        rig.coachTo(30);
        QVERIFY(rig.trainer->requestRunning());
        const qint64 pid = rig.trainer->task()->processId();
        QTRY_VERIFY(QFile::exists(tools.filePath("started"))); // its trap is set
        rig.trainer.reset();
        QVERIFY(!processAlive(pid));
        QVERIFY(!QFile::exists(tools.filePath("signals")));
    }

    void findExecutableLooksOnlyAtFixedPaths()
    {
        QCOMPARE(codexLocations().size(), 4);
        QCOMPARE(codexLocations().last(), QStringLiteral("/usr/local/bin/codex"));
        const auto found = Trainer::findExecutable();
        QCOMPARE(found.has_value(), QFileInfo(QStringLiteral("/usr/local/bin/codex")).isExecutable());
    }
};

QTEST_GUILESS_MAIN(TrainerTest)
#include "tst_trainer.moc"
