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

// A speech output over a fake engine with two voices; `engine` is set once it is made.
struct SpeechRig
{
    FakeSpeechEngine *engine = nullptr;
    QList<SpeechVoice> scripted{{QStringLiteral("speechd/en-GB/Alan"), QStringLiteral("Alan"), QStringLiteral("en-GB")},
                                {QStringLiteral("flite/en-US/slt"), QStringLiteral("slt"), QStringLiteral("en-US")}};
    SoundCoachSpeech speech{[this] {
        auto e = std::make_unique<FakeSpeechEngine>();
        e->scripted = scripted;
        engine = e.get();
        return e;
    }};
    QSignalSpy finished{&speech, &CoachSpeechOutput::finished};
};

} // namespace

class SoundCoachSpeechTest : public QObject
{
    Q_OBJECT

private slots:
    void lineFinishesOnceWhenTheEngineEndsIt()
    {
        SpeechRig rig;
        QVERIFY(rig.speech.speak(QStringLiteral("Threshold."), QString(), 0.8));
        QCOMPARE(rig.engine->said.size(), 1);
        QCOMPARE(rig.engine->said[0].text, QStringLiteral("Threshold."));
        QCOMPARE(rig.engine->said[0].voice.name, QStringLiteral("slt")); // automatic: American English
        QCOMPARE(rig.engine->said[0].volume, 0.8f);
        QVERIFY(rig.speech.isSpeaking());
        rig.engine->report(SpeechEngine::State::speaking);
        rig.engine->report(SpeechEngine::State::ready);
        QTRY_COMPARE(rig.finished.size(), 1);
        QVERIFY(!rig.speech.isSpeaking());
        // Late reports of the ended line change nothing.
        rig.engine->report(SpeechEngine::State::speaking);
        rig.engine->report(SpeechEngine::State::ready);
        QTest::qWait(20);
        QCOMPARE(rig.finished.size(), 1);
        // The rider's voice is used when it is installed.
        QVERIFY(rig.speech.speak(QStringLiteral("Go"), QStringLiteral("speechd/en-GB/Alan"), 1));
        QCOMPARE(rig.engine->said.last().voice.name, QStringLiteral("Alan"));
        // Lines use the voices as last listed; the picker lists them again.
        rig.engine->scripted.removeFirst();
        QVERIFY(rig.speech.speak(QStringLiteral("Go"), QStringLiteral("speechd/en-GB/Alan"), 1));
        QCOMPARE(rig.engine->said.last().voice.name, QStringLiteral("Alan"));
        QCOMPARE(rig.speech.voices().size(), 1);
        QVERIFY(rig.speech.speak(QStringLiteral("Go"), QStringLiteral("speechd/en-GB/Alan"), 1));
        QCOMPARE(rig.engine->said.last().voice.name, QStringLiteral("slt"));
    }

    void stoppedLineNeverFinishes()
    {
        SpeechRig rig;
        QVERIFY(rig.speech.speak(QStringLiteral("Threshold."), QString(), 1));
        rig.engine->report(SpeechEngine::State::speaking);
        rig.speech.stop();
        QCOMPARE(rig.engine->stops, 1);
        QVERIFY(!rig.speech.isSpeaking());
        rig.engine->report(SpeechEngine::State::ready); // the stopped line's end
        QTest::qWait(20);
        QCOMPARE(rig.finished.size(), 0);
        // A line that ended but was stopped before its end was delivered: not delivered either.
        QVERIFY(rig.speech.speak(QStringLiteral("Two"), QString(), 1));
        rig.engine->report(SpeechEngine::State::speaking);
        rig.engine->report(SpeechEngine::State::ready);
        rig.speech.stop();
        QTest::qWait(20);
        QCOMPARE(rig.finished.size(), 0);
        QVERIFY(!rig.speech.isSpeaking());
    }

    void noLineWithoutAVoice()
    {
        SpeechRig rig;
        rig.scripted.clear();
        QVERIFY(!rig.speech.speak(QStringLiteral("Threshold."), QString(), 1));
        QVERIFY(rig.engine->said.isEmpty());
        QVERIFY(!rig.speech.isSpeaking());
        QVERIFY(rig.speech.voices().isEmpty());
    }

    void voicesAndSpokenHints()
    {
        SpeechRig rig;
        const QList<CoachVoiceChoice> voices = rig.speech.voices();
        QCOMPARE(voices.size(), 2);
        QCOMPARE(voices[0].id, QStringLiteral("speechd/en-GB/Alan"));
        QVERIFY(voices[0].label.endsWith(QStringLiteral(" \u00B7 Alan")));
        QCOMPARE(rig.speech.speakable(QStringLiteral(" Hold 250W ")), QStringLiteral("Hold 250 watts"));
    }
};

QTEST_GUILESS_MAIN(SoundCoachSpeechTest)
#include "tst_soundcoachspeech.moc"
