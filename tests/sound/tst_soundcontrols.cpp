// The bike-sound controls' rules on BikeAudio and the freehub audition over a fake output.
#include "FakePlayback.h"
#include "sound/BikeAudio.h"
#include "sound/BikeSoundControls.h"
#include "sound/HubAudition.h"

#include <QLocale>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

using namespace pm;
using namespace pm::sound;
using pm::sound::test::FakeOutputs;

namespace {

// Default-constructed QSettings objects in one process share the same stored values, so what
// BikeAudio writes through the handle it is given can be read back through a separate QSettings()
// in the test.
std::unique_ptr<QSettings> settings() { return std::make_unique<QSettings>(); }

// An absent design and an empty one are different inputs: std::nullopt leaves kit.design without a
// value, while an empty Design is a map without keys. The default club bike lets a test change
// only the hub; passing another one gives a kit with a different frame.
RiderKit kitWith(std::optional<RiderKit::Design> design, ClubBike club = ClubBike::terraRace)
{
    RiderKit kit;
    kit.design = std::move(design);
    kit.clubBike = club;
    return kit;
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row and reads its row with QFETCH.
class TestSoundControls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and each data row, so a mix stored by one test
    // is not loaded by the BikeAudio of the next.
    void init() { QSettings().clear(); }

    void icon_data()
    {
        QTest::addColumn<BikeMix>("mix");
        QTest::addColumn<bool>("unavailable");
        QTest::addColumn<QString>("icon");
        const QString on = "speaker.wave.2.fill", off = "speaker.slash.fill",
                      failed = "speaker.badge.exclamationmark.fill";
        // One mix is changed from row to row, and each row stores a copy of it as it stands at
        // that point. The order of the statements therefore matters, and `m = {}` returns to the
        // defaults before an unrelated case.
        BikeMix m;
        QTest::newRow("defaults") << m << false << on;
        QTest::newRow("output failed wins over any mix") << m << true << failed;
        m.enabled = false;
        QTest::newRow("switched off") << m << false << off;
        QTest::newRow("switched off and failed") << m << true << failed;
        m = {};
        m.master = 0;
        QTest::newRow("overall 0") << m << false << off;
        m = {};
        m.wind = 0;
        QTest::newRow("only wind 0") << m << false << on;
        // The wind level is still 0 from the row before, so setting the other three makes all four
        // voices 0 while enabled and master keep their defaults.
        m.hub = m.drivetrain = m.tyres = 0;
        QTest::newRow("all four voices 0") << m << false << off;
        // Builds on the silent mix above: raising a single voice to 0.01 is enough to bring the
        // speaker with waves back, so a level that small must not count as 0.
        m.tyres = 0.01;
        QTest::newRow("one voice just above 0") << m << false << on;
    }
    void icon()
    {
        QFETCH(BikeMix, mix);
        QFETCH(bool, unavailable);
        QFETCH(QString, icon);
        QCOMPARE(bikeSoundIcon(mix, unavailable), icon);
    }

    void percentInLocale()
    {
        // The text follows the default locale, so it is fixed here to keep the literal
        // expectations independent of the machine's language.
        QLocale::setDefault(QLocale::c());
        QCOMPARE(levelPercent(0.65), QStringLiteral("65%"));
        QCOMPARE(levelPercent(0), QStringLiteral("0%"));
        QCOMPARE(levelPercent(1), QStringLiteral("100%"));
        // 0.824 is 82.4 percent, and the text carries no decimals.
        QCOMPARE(levelPercent(0.824), QStringLiteral("82%"));
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
        // The expected text is built from the French locale's own digits and percent sign, with no
        // space put between them.
        QCOMPARE(levelPercent(0.64), QLocale().toString(64) + QLocale().percent());
        // The default locale belongs to the whole process, so it is set back for the tests that
        // run after this one.
        QLocale::setDefault(QLocale::c());
    }

    // Each field written from the panel assigns the whole mix, which is stored and applied at once.
    void fieldsAssignTheMix()
    {
        // Declared before the audio because the factory's lambda keeps a pointer to this object.
        // Locals are destroyed in reverse order, so the audio goes first and the pointer stays
        // valid for as long as it can be used.
        FakeOutputs outputs;
        BikeAudio audio(settings(), true, outputs.factory());
        QSignalSpy mix(&audio, &BikeAudio::mixChanged);
        QSignalSpy icon(&audio, &BikeAudio::iconChanged);
        // setProperty returns true only for a property declared on the class, so this also checks
        // that the name "wind" exists for callers that go by name.
        QVERIFY(audio.setProperty("wind", 0.2));
        QCOMPARE(audio.mix().wind, 0.2);
        QCOMPARE(mix.count(), 1);
        // Read through a separate QSettings straight after the assignment, which shows that the
        // mix was stored without a further call.
        QCOMPARE(BikeMix::fromJson(QSettings().value(BikeAudio::mixKey).toByteArray())->wind, 0.2);
        // An unchanged value is no assignment; a level outside 0 … 1 is held at the edge.
        audio.setProperty("wind", 0.2);
        QCOMPARE(mix.count(), 1);
        audio.setProperty("master", 1.7);
        QCOMPARE(audio.mix().master, 1.0);
        audio.setProperty("hub", -0.5);
        QCOMPARE(audio.mix().hub, 0.0);
        // NaN has no nearest edge to be held at. The level ends at the tyres default, which is
        // also what it was before, since nothing earlier in this test wrote it.
        audio.setProperty("tyres", qQNaN());
        QCOMPARE(audio.mix().tyres, BikeMix{}.tyres);
        audio.setProperty("desktopSound", true);
        QVERIFY(audio.mix().desktop);
        audio.setProperty("drivetrain", 0.5);
        QCOMPARE(audio.mix().drivetrain, 0.5);
        // Switching off silences and shows the struck-out speaker.
        audio.setProperty("soundOn", false);
        QVERIFY(!audio.mix().enabled);
        QCOMPARE(audio.property("icon").toString(), QStringLiteral("speaker.slash.fill"));
        // Only a lower bound: the test needs the icon's change to be announced, not a fixed number
        // of signals.
        QVERIFY(icon.count() >= 1);
    }

    // Restore defaults: one assignment that switches the sound back on and the desktop sound off.
    void restoreDefaults()
    {
        BikeAudio audio(settings(), true);
        // Each of the seven fields differs from its default, so a field that restoreDefaults left
        // out would show in the comparison below.
        audio.setMix(BikeMix{false, true, 0.1, 0.2, 0.3, 0.4, 0.5});
        // Created after setMix, so the count covers the signals of restoreDefaults alone.
        QSignalSpy mix(&audio, &BikeAudio::mixChanged);
        audio.restoreDefaults();
        QCOMPARE(mix.count(), 1);
        QCOMPARE(audio.mix(), (BikeMix{true, false, 0.65, 0.92, 0.82, 0.64, 0.55}));
        QLocale::setDefault(QLocale::c());
        QStringList shown;
        for (const char *field : {"master", "hub", "drivetrain", "tyres", "wind"})
            shown << BikeAudio::percent(audio.property(field).toDouble());
        // The same levels as in the mix above, read by property name: 0.65 gives 65%, 0.92 gives
        // 92%, and so on in the order master, hub, drivetrain, tyres, wind.
        QCOMPARE(shown, (QStringList{"65%", "92%", "82%", "64%", "55%"}));
        // The defaults are written out as a full mix. The comparison is between optionals, so
        // stored text that does not parse fails the check too.
        QCOMPARE(BikeMix::fromJson(QSettings().value(BikeAudio::mixKey).toByteArray()), std::optional<BikeMix>(BikeMix{}));
    }

    // A failed output shows the exclamation speaker until the rider switches the sound off.
    void unavailableIcon()
    {
        FakeOutputs outputs;
        BikeAudio audio(settings(), true, outputs.factory());
        RiderKit kit;
        // The fake keeps the failure callback it receives in start(), so an output has to be
        // playing before a failure can be reported.
        audio.preview(kit);
        QVERIFY(audio.hasOutput());
        outputs.last().failure();
        // The report arrives through the event loop, not inside the call above, so the check has
        // to keep processing events until it lands.
        QTRY_VERIFY(audio.unavailable());
        QCOMPARE(audio.property("icon").toString(), QStringLiteral("speaker.badge.exclamationmark.fill"));
        audio.setProperty("soundOn", false);
        QVERIFY(!audio.unavailable());
        QCOMPARE(audio.property("icon").toString(), QStringLiteral("speaker.slash.fill"));
    }

    void selectedHub_data()
    {
        QTest::addColumn<std::optional<RiderKit::Design>>("design");
        QTest::addColumn<HubVoice>("hub");
        QTest::newRow("no design") << std::optional<RiderKit::Design>() << HubVoice::stock;
        QTest::newRow("empty design") << std::optional<RiderKit::Design>(RiderKit::Design{}) << HubVoice::stock;
        QTest::newRow("no hubs key") << std::optional(RiderKit::Design{{"hubColor", "#FF5B28"}}) << HubVoice::stock;
        QTest::newRow("empty value") << std::optional(RiderKit::Design{{"hubs", ""}}) << HubVoice::stock;
        // The right name in lower case is not recognised: the match is case-sensitive, and an
        // unmatched value falls back to stock.
        QTest::newRow("unknown value") << std::optional(RiderKit::Design{{"hubs", "chris king"}}) << HubVoice::stock;
        QTest::newRow("Chris King") << std::optional(RiderKit::Design{{"hubs", "Chris King"}}) << HubVoice::chrisKing;
        QTest::newRow("Onyx") << std::optional(RiderKit::Design{{"hubs", "Onyx Vesper"}}) << HubVoice::onyx;
    }
    void selectedHub()
    {
        QFETCH(std::optional<RiderKit::Design>, design);
        QFETCH(HubVoice, hub);
        QCOMPARE(HubAudition::selectedHub(kitWith(design)), hub);
    }

    void hubTexts_data()
    {
        QTest::addColumn<HubVoice>("hub");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("engagement");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("stock") << HubVoice::stock << "Light, spaced pawl clicks" << "24 engagements / turn" << "waveform";
        QTest::newRow("chrisKing") << HubVoice::chrisKing << "High, singing RingDrive buzz" << "72 engagements / turn" << "waveform";
        QTest::newRow("dtSwiss") << HubVoice::dtSwiss << "Crisp, hollow star ratchet" << "36 engagements / turn" << "waveform";
        QTest::newRow("hope") << HubVoice::hope << "Fast, bright alternating pawls" << "108 engagements / turn" << "waveform";
        QTest::newRow("onyx") << HubVoice::onyx << "Silent sprag clutch" << "No ratchet clicks" << "speaker.slash.fill";
        QTest::newRow("philWood") << HubVoice::philWood << "Round, low five-pawl chatter" << "40 engagements / turn" << "waveform";
    }
    void hubTexts()
    {
        QFETCH(HubVoice, hub);
        QFETCH(QString, description);
        QFETCH(QString, engagement);
        QFETCH(QString, symbol);
        QCOMPARE(hubDescription(hub), description);
        QCOMPARE(hubEngagementLine(hub), engagement);
        QCOMPARE(hubSymbol(hub), symbol);
        // The audition shows the chosen hub's line.
        HubAudition audition;
        // The hub's enum value doubles as its index among the cards, so reordering either one
        // alone would make choose() pick the wrong hub. No audio is attached here, so the texts
        // must work without one.
        audition.choose(int(hub));
        QCOMPARE(audition.description(), description);
        QCOMPARE(audition.engagementLine(), engagement);
        QCOMPARE(audition.selectedIndex(), int(hub));
    }

    void speedText_data()
    {
        QTest::addColumn<double>("kmh");
        QTest::addColumn<QString>("text");
        QTest::newRow("initial") << 30.0 << "30 km/h";
        // The fraction is cut off, not rounded: 29.99 shows 29, where rounding would show 30.
        QTest::newRow("truncated") << 29.99 << "29 km/h";
        QTest::newRow("lowest") << 5.0 << "5 km/h";
    }
    void speedText()
    {
        QFETCH(double, kmh);
        QFETCH(QString, text);
        QCOMPARE(auditionSpeedText(kmh), text);
    }

    // A hub card writes the hub into the kit (empty for stock) and hands the kit out.
    void chooseWritesTheKit()
    {
        HubAudition audition;
        QSignalSpy edited(&audition, &HubAudition::kitEdited);
        audition.setKit(kitWith(RiderKit::Design{{"hubColor", "#1FE1CC"}}));
        audition.choose(int(HubVoice::philWood));
        // One signal after both calls: setKit, which brings a kit in from outside, must not
        // announce an edit, otherwise the count would be 2.
        QCOMPARE(edited.count(), 1);
        const RiderKit kit = edited.last().at(0).value<RiderKit>();
        QCOMPARE(kit.design->value("hubs"), QStringLiteral("Phil Wood"));
        // Choosing a hub replaces only the "hubs" entry; the rest of the design has to survive.
        QCOMPARE(kit.design->value("hubColor"), QStringLiteral("#1FE1CC"));
        QCOMPARE(audition.kit(), kit);
        audition.choose(int(HubVoice::stock));
        // Stock is stored as no hub: the key goes or holds the empty text.
        QCOMPARE(edited.last().at(0).value<RiderKit>().design.value_or(RiderKit::Design{}).value("hubs"), QString());
        QCOMPARE(audition.selectedIndex(), int(HubVoice::stock));
        // The six hubs have indexes 0 to 5, so 6 and -1 lie just outside. Both are ignored, and
        // the count stays at the 2 edits made above.
        audition.choose(6);
        audition.choose(-1);
        QCOMPARE(edited.count(), 2);
        QCOMPARE(audition.hubs(), (QStringList{"Stock", "Chris King", "DT Swiss 240", "Hope Pro 5", "Onyx Vesper", "Phil Wood"}));
    }

    // Listen plays the chosen hub; Stop, leaving the panel, a new hub, a new speed and a new
    // frame act as the panel's reactions say, and nothing starts a preview but Listen.
    void listenAndReactions()
    {
        FakeOutputs outputs;
        BikeAudio audio(settings(), true, outputs.factory());
        HubAudition audition;
        audition.setAudio(&audio);
        audition.setKit(kitWith(RiderKit::Design{{"hubs", "Hope Pro 5"}}));
        QVERIFY(!audio.hasOutput());
        QCOMPARE(audition.listenText(), QStringLiteral("Listen"));
        QCOMPARE(audition.listenSymbol(), QStringLiteral("play.fill"));

        // Idle: a new hub, speed or frame starts nothing.
        audition.choose(int(HubVoice::chrisKing));
        audio.setKmh(40);
        // Keeps the current design and changes only the club bike, so this is purely a change of
        // frame.
        audition.setKit(kitWith(audition.kit().design, ClubBike::vanyon));
        QVERIFY(!audio.hasOutput());
        QCOMPARE(audio.previewRPS(), 0.0);

        audition.toggleListen();
        QVERIFY(audition.listening());
        QCOMPARE(audition.listenText(), QStringLiteral("Stop"));
        QCOMPARE(audition.listenSymbol(), QStringLiteral("stop.fill"));
        QCOMPARE(audio.frame().hub, HubVoice::chrisKing);
        // Taken at the 40 km/h set while idle, as the base for the comparisons below.
        const double rps40 = audio.previewRPS();

        // A new speed retunes the preview without restarting it.
        audio.setKmh(20);
        // The freewheel's turns per second are proportional to speed for a given wheel, so going
        // from 40 to 20 km/h halves them. One output made in total shows that the sound was not
        // started afresh.
        QCOMPARE(audio.previewRPS(), rps40 / 2);
        QCOMPARE(outputs.made.size(), 1);

        // A new hub restarts the preview with that hub.
        audition.choose(int(HubVoice::dtSwiss));
        QCOMPARE(audio.frame().hub, HubVoice::dtSwiss);
        QVERIFY(audio.previewTimeoutRunning());

        // A new frame retunes (another wheel size); the same frame does nothing.
        const int sent = outputs.last().frames.size();
        audition.setKit(kitWith(audition.kit().design, ClubBike::kubikes));
        QVERIFY(outputs.last().frames.size() > sent);
        // The speed is still 20 km/h and the hub is unchanged, so only the new frame's wheel size
        // can have moved the value.
        QVERIFY(audio.previewRPS() != rps40 / 2);

        audition.toggleListen();
        QCOMPARE(audio.previewRPS(), 0.0);
        QVERIFY(!audition.listening());

        // The panel goes while a preview plays: the preview stops.
        audition.toggleListen();
        QVERIFY(audition.listening());
        {
            // A second audition on the same audio, which never started the preview itself. Its
            // destructor at the end of the block still stops what is playing, while the first
            // audition lives on.
            HubAudition leaving;
            leaving.setAudio(&audio);
        }
        QCOMPARE(audio.previewRPS(), 0.0);
    }

    void listenNeedsAudibleHub()
    {
        FakeOutputs outputs;
        BikeAudio audio(settings(), true, outputs.factory());
        HubAudition audition;
        audition.setAudio(&audio);
        QVERIFY(audition.canListen());
        QCOMPARE(audition.warning(), QString());
        QSignalSpy state(&audition, &HubAudition::audioStateChanged);
        audio.setProperty("hub", 0.0);
        // canListen and warning depend on the mix held by the audio, so a change there must be
        // passed on by the audition for a panel to read them again.
        QVERIFY(state.count() > 0);
        QVERIFY(!audition.canListen());
        QCOMPARE(audition.warning(), QStringLiteral("Turn up bike sounds and freehub volume to listen."));
        audition.toggleListen();
        QVERIFY(!audition.listening());
        // Brings the hub level back above 0; without this the next toggleListen would be refused
        // like the one before.
        audio.restoreDefaults();
        audition.toggleListen();
        QVERIFY(audition.listening());
        outputs.last().failure();
        QTRY_VERIFY(audio.unavailable());
        // With the hub audible again, the warning is about the failed output and not about the
        // volume.
        QCOMPARE(audition.warning(), QStringLiteral("Check your audio output, then try Listen again."));
        QVERIFY(!audition.listening());
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop that the QTRY checks need
// without a display.
QTEST_GUILESS_MAIN(TestSoundControls)
#include "tst_soundcontrols.moc"
