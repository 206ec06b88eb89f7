// The coach's speech output over the project's speech engine, driven through a fake engine.
#include "coach/SoundCoachSpeech.h"
#include "sound/FakeSpeech.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm::coach;
using pm::sound::SpeechEngine;
using pm::sound::SpeechVoice;
using pm::sound::test::FakeSpeechEngine;

namespace {

// A speech output over fake engines with two voices.
struct SpeechRig
{
    pm::sound::test::FakeSpeechEngines engines{
        {{QStringLiteral("speechd/en-GB/Alan"), QStringLiteral("Alan"), QStringLiteral("en-GB")},
         {QStringLiteral("flite/en-US/slt"), QStringLiteral("slt"), QStringLiteral("en-US")}}};
    SoundCoachSpeech speech{engines.factory()};
    QSignalSpy finished{&speech, &CoachSpeechOutput::finished};
    QSignalSpy listed{&speech, &CoachSpeechOutput::voicesChanged};

    FakeSpeechEngine &engine() { return *engines.engine; }
    // Waits until the speech thread has dealt with everything asked of it so far and what it
    // reported has reached this thread: a list of the voices asked for now comes back after it.
    [[nodiscard]] bool settled()
    {
        const qsizetype before = listed.size();
        speech.listVoices();
        return pm::test::waitFor([&] { return listed.size() > before; });
    }
    // The last line the engine was given, once it has `count` lines.
    std::optional<pm::sound::SpeechUtterance> said(int count)
    {
        if (!pm::test::waitFor([&] { return engines.engine && engine().said().size() >= count; }))
            return std::nullopt;
        return engine().said().last();
    }
};

} // namespace

class SoundCoachSpeechTest : public QObject
{
    Q_OBJECT

private slots:
    void lineFinishesOnceWhenTheEngineEndsIt()
    {
        SpeechRig rig;
        // Before any list: the line is made on the speech thread once it has the voices.
        QVERIFY(!rig.speech.voicesListed());
        QVERIFY(rig.speech.speak(QStringLiteral("Threshold."), QString(), 0.8));
        QVERIFY(rig.speech.isSpeaking());
        const auto first = rig.said(1);
        QVERIFY(first);
        QCOMPARE(first->text, QStringLiteral("Threshold."));
        QCOMPARE(first->voice.name, QStringLiteral("slt")); // automatic: American English
        QCOMPARE(first->volume, 0.8f);
        QTRY_VERIFY(rig.speech.voicesListed());
        QCOMPARE(rig.listed.size(), 1);
        rig.engine().report(SpeechEngine::State::speaking);
        rig.engine().report(SpeechEngine::State::ready);
        QTRY_COMPARE(rig.finished.size(), 1);
        QVERIFY(!rig.speech.isSpeaking());
        // Late reports of the ended line change nothing.
        rig.engine().report(SpeechEngine::State::speaking);
        rig.engine().report(SpeechEngine::State::ready);
        QVERIFY(rig.settled());
        QCOMPARE(rig.finished.size(), 1);
        // The rider's voice is used when it is installed.
        QVERIFY(rig.speech.speak(QStringLiteral("Go"), QStringLiteral("speechd/en-GB/Alan"), 1));
        QCOMPARE(rig.said(2)->voice.name, QStringLiteral("Alan"));
        // Lines use the voices as last listed; the picker lists them again.
        rig.engine().setScripted(rig.engines.voices.mid(1));
        QVERIFY(rig.speech.speak(QStringLiteral("Go"), QStringLiteral("speechd/en-GB/Alan"), 1));
        QCOMPARE(rig.said(3)->voice.name, QStringLiteral("Alan"));
        QCOMPARE(rig.speech.voices().size(), 2);
        rig.speech.listVoices();
        QTRY_COMPARE(rig.listed.size(), 3); // the first, the one after the late reports, this
        QCOMPARE(rig.speech.voices().size(), 1);
        QVERIFY(rig.speech.speak(QStringLiteral("Go"), QStringLiteral("speechd/en-GB/Alan"), 1));
        QCOMPARE(rig.said(4)->voice.name, QStringLiteral("slt"));
        QCOMPARE(rig.engines.made.load(), 1);
    }

    void stoppedLineNeverFinishes()
    {
        SpeechRig rig;
        QVERIFY(rig.speech.speak(QStringLiteral("Threshold."), QString(), 1));
        QVERIFY(rig.said(1));
        rig.engine().report(SpeechEngine::State::speaking);
        rig.speech.stop();
        QTRY_COMPARE(rig.engine().stops(), 1);
        QVERIFY(!rig.speech.isSpeaking());
        rig.engine().report(SpeechEngine::State::ready); // the stopped line's end
        QVERIFY(rig.settled());
        QCOMPARE(rig.finished.size(), 0);
        // A line that ended but was stopped before its end was delivered: not delivered either.
        QVERIFY(rig.speech.speak(QStringLiteral("Two"), QString(), 1));
        QVERIFY(rig.said(2));
        rig.engine().report(SpeechEngine::State::speaking);
        rig.engine().report(SpeechEngine::State::ready);
        rig.speech.stop();
        QVERIFY(rig.settled());
        QCOMPARE(rig.finished.size(), 0);
        QVERIFY(!rig.speech.isSpeaking());
    }

    void noLineWithoutAVoice()
    {
        SpeechRig rig;
        rig.engines.voices.clear();
        // Asked before the voices are known, the line ends at once on the speech thread.
        QVERIFY(rig.speech.speak(QStringLiteral("Threshold."), QString(), 1));
        QTRY_COMPARE(rig.finished.size(), 1);
        QVERIFY(!rig.speech.isSpeaking());
        QVERIFY(rig.speech.voicesListed());
        QVERIFY(rig.speech.voices().isEmpty());
        // Once they are known, none is made.
        QVERIFY(!rig.speech.speak(QStringLiteral("Threshold."), QString(), 1));
        QVERIFY(rig.settled());
        QVERIFY(rig.engine().said().isEmpty());
        QCOMPARE(rig.finished.size(), 1);
    }

    void voicesAndSpokenHints()
    {
        SpeechRig rig;
        rig.speech.prepare();
        QTRY_COMPARE(rig.listed.size(), 1);
        const QList<CoachVoiceChoice> voices = rig.speech.voices();
        QCOMPARE(voices.size(), 2);
        QCOMPARE(voices[0].id, QStringLiteral("speechd/en-GB/Alan"));
        QVERIFY(voices[0].label.endsWith(QStringLiteral(" \u00B7 Alan")));
        QCOMPARE(rig.speech.speakable(QStringLiteral(" Hold 250W ")), QStringLiteral("Hold 250 watts"));
    }
};

QTEST_GUILESS_MAIN(SoundCoachSpeechTest)
#include "tst_soundcoachspeech.moc"
