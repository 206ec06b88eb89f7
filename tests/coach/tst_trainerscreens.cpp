/*
 * Loads the coach pane and the cue card into real windows around a Trainer taken from a
 * TrainerRig, clicks their items by object name and compares what they show with the coach's
 * state. load() opens the window, item() and text() look into it, click() sends the mouse event
 * and shoot() saves a picture. A log capture is open while a test function runs. In the tests the
 * rig is declared before the view, so the view and its bindings are destroyed first and do not
 * outlive the coach. The last test drives a TrainerView with no QML at all.
 */
#include "TrainerRig.h"

#include "coach/TrainerView.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <optional>

using namespace pm::coach;
using namespace pm::coach::test;

namespace {

// Sent through the rig's chat and then expected word for word in the card's hint.
const QString tip = QStringLiteral("Recent average 182 W against a 180 W target. Keep your pedal stroke smooth.");

} // namespace

// The coach pane and the cue card, loaded as the app loads them, clicked through as a rider
// would, and screenshotted.
class TrainerScreensTest : public QObject
{
    Q_OBJECT

    pm::test::QuickWarnings m_warnings;
    // Filled by init() and emptied by cleanup(), so log lines are captured for one test function
    // at a time.
    std::optional<pm::test::QuickWarnings::LogCapture> m_capture;

    // Returns null when the QML does not load or the window is not exposed, so callers check the
    // result before using it. The view gets a plain pointer to the coach, which has to stay alive
    // as long as the view.
    std::unique_ptr<QQuickView> load(const QString &file, Trainer &coach, QSize size)
    {
        auto view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/"));
        view->setColor(QColor::fromRgbF(0.045f, 0.085f, 0.15f));
        // Has to come before setSource(): initial properties are applied while the root object is
        // being created, so its bindings find a coach from the start.
        view->setInitialProperties({{QStringLiteral("coach"), QVariant::fromValue(&coach)}});
        view->setResizeMode(QQuickView::SizeViewToRootObject);
        view->setSource(QUrl(QStringLiteral("qrc:/Pedalmoor/Coach/") + file));
        if (view->status() != QQuickView::Ready)
            return nullptr;
        // The size is set after loading, because SizeViewToRootObject first gives the window the
        // size of the root item.
        view->resize(size);
        view->show();
        // Mouse clicks and screenshots need a window that is really on screen, not just one that
        // show() was called on.
        if (!pm::test::waitForExposed(view.get()))
            return nullptr;
        return view;
    }

    // By object name, through the visual tree (Repeater delegates have no QObject parent).
    static QQuickItem *find(QQuickItem *root, const QString &name)
    {
        // Depth first, with the item itself before its children: if two items share a name, the
        // first one in childItems() order is returned. Null means that the whole subtree has no
        // such name.
        if (root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = find(child, name))
                return found;
        return nullptr;
    }
    // Null when the name is not found; click() and text() deal with that themselves.
    static QQuickItem *item(QQuickView &view, const char *name)
    {
        return find(view.rootObject(), QString::fromLatin1(name));
    }

    // Clicks the middle of the item. mapToScene() turns the item's own coordinates into the
    // window's, which mouseClick() expects, so nested or moved items are hit as well. With a null
    // target QVERIFY records the failure and leaves this helper, while the calling test goes on.
    static void click(QQuickView &view, QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&view, Qt::LeftButton, {}, centre.toPoint());
    }

    // Reads the text as a dynamic property, so it works for labels and buttons alike. A missing
    // item gives a marker that shows up in the failed comparison.
    static QString text(QQuickView &view, const char *name)
    {
        QQuickItem *found = item(view, name);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }

    // Into PM_SCREENSHOT_DIR, looked at by hand after a run.
    static void shoot(QQuickView &view, const QString &name)
    {
        // The name comes without its extension: "coach-hud" is saved as coach-hud.png. The picture
        // is not compared with anything; a false result from screenshot() is what fails the test.
        QVERIFY(pm::test::screenshot(&view, name + QStringLiteral(".png"), 50));
    }

private slots:
    // Each view's engine lives and dies inside one function: the log has its warnings, those of
    // its destruction too, and they fail the function.
    void init() { m_capture.emplace(m_warnings); }
    void cleanup()
    {
        // Objects given to deleteLater() are destroyed here, while the capture is still open, so
        // that their warnings count too. Closing the capture or verifying earlier would miss them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_capture.reset();
        m_warnings.verify(__FILE__, __LINE__);
    }

    // One long session: the steps build on the state left by the ones before, so their order
    // matters. The coach must be on before the sample can play, and automatic cues must be on
    // again before the test goes on.
    void paneMainPath()
    {
        TrainerRig rig;
        Trainer &coach = *rig.trainer;
        auto view = load(QStringLiteral("TrainerPane.qml"), coach, {780, 365});
        QVERIFY(view);
        QQuickView &v = *view;

        // Off: the header asks to turn coaching on; the sample is disabled.
        QCOMPARE(text(v, "subtitle"), QStringLiteral("Turn on coaching for this ride only."));
        QCOMPARE(text(v, "status"), QStringLiteral("Coaching off"));
        QCOMPARE(text(v, "sampleLine"), QStringLiteral("Enable AI Trainer to preview."));
        QVERIFY(!item(v, "sampleButton")->isEnabled());
        QCOMPARE(text(v, "volumeText"), QStringLiteral("80%"));
        shoot(v, QStringLiteral("coach-pane-off"));

        // The rider switches coaching on.
        click(v, item(v, "enableSwitch"));
        QVERIFY(coach.enabled());
        QCOMPARE(text(v, "subtitle"), QStringLiteral("Coaching turns off when this ride ends."));
        QCOMPARE(text(v, "status"), QStringLiteral("Waiting for a ride"));
        QCOMPARE(text(v, "sampleLine"), QStringLiteral("Voice settings are saved."));

        // Every five minutes; then automatic cues off keeps the choice.
        click(v, item(v, "minutes5"));
        QCOMPARE(coach.minutes(), 5);
        click(v, item(v, "automaticSwitch"));
        QVERIFY(!coach.automatic());
        QVERIFY(!item(v, "minutes2")->isEnabled());
        // A click on the disabled button must have no effect: the interval stays at the 5 minutes
        // chosen above.
        click(v, item(v, "minutes2"));
        QCOMPARE(coach.minutes(), 5);
        click(v, item(v, "automaticSwitch"));
        QVERIFY(coach.automatic());

        // The voice sample plays and stops.
        QVERIFY(item(v, "sampleButton")->isEnabled());
        click(v, item(v, "sampleButton"));
        // The whole list is compared, so the sample must be spoken exactly once and switching
        // coaching on must not have spoken anything.
        QCOMPARE(rig.speech->texts(),
                 QStringList{QStringLiteral("Next up, two minutes at 180 watts. Keep your shoulders relaxed.")});
        QCOMPARE(text(v, "sampleButton"), QStringLiteral("Stop sample"));
        QCOMPARE(text(v, "sampleLine"), QStringLiteral("Playing on this computer"));
        shoot(v, QStringLiteral("coach-pane-on"));
        click(v, item(v, "sampleButton"));
        // Checked straight after the click, with no waiting: stopping the sample has to take
        // effect at once.
        QVERIFY(!coach.isSpeaking());
        QCOMPARE(text(v, "sampleButton"), QStringLiteral("Play sample"));

        // The voice picker lists the installed voice after automatic English.
        QCOMPARE(item(v, "voicePicker")->property("count").toInt(), 2);
        QCOMPARE(item(v, "voicePicker")->property("currentText").toString(), QStringLiteral("Automatic \u00B7 English"));

        // Muted: crossed-out speaker, 0 %, no sample.
        QQuickItem *slider = item(v, "volumeSlider");
        // One pixel in from the left edge, so the click still lands inside the slider. The volume
        // must then be exactly 0, as the fuzzy comparison of doubles leaves no tolerance around
        // zero.
        QTest::mouseClick(&v, Qt::LeftButton, {}, slider->mapToScene(QPointF(1, slider->height() / 2)).toPoint());
        QCOMPARE(coach.volume(), 0.0);
        QCOMPARE(text(v, "volumeText"), QStringLiteral("0%"));
        QCOMPARE(text(v, "sampleLine"), QStringLiteral("Voice muted."));
        QCOMPARE(item(v, "volumeSymbol")->property("name").toString(), QStringLiteral("speaker.slash.fill"));
        QVERIFY(!item(v, "sampleButton")->isEnabled());
        shoot(v, QStringLiteral("coach-pane-muted"));

        // Spoken cues off.
        coach.setVolume(0.8);
        // The volume was raised again first, so the line below comes from the speech switch and
        // not from the mute.
        click(v, item(v, "speechSwitch"));
        QVERIFY(!coach.speechEnabled());
        QCOMPARE(text(v, "sampleLine"), QStringLiteral("On-screen cues only."));
    }

    // The voices are taken away before the coach is switched on, and the pane is loaded after
    // that, so it has to show the missing voice from its first frame.
    void paneWithoutVoices()
    {
        TrainerRig rig;
        rig.speech->installed.clear();
        rig.speech->hasVoice = false;
        Trainer &coach = *rig.trainer;
        coach.setEnabled(true);
        auto view = load(QStringLiteral("TrainerPane.qml"), coach, {780, 365});
        QVERIFY(view);
        QQuickView &v = *view;
        QVERIFY(coach.voiceUnavailable());
        QCOMPARE(text(v, "sampleLine"), QStringLiteral("Check installed voices in the system settings."));
        // The automatic entry alone; with the rig's one installed voice the main path counts 2.
        QCOMPARE(item(v, "voicePicker")->property("count").toInt(), 1);
        shoot(v, QStringLiteral("coach-pane-novoice"));
    }

    void cueCard()
    {
        TrainerRig rig;
        Trainer &coach = *rig.trainer;
        auto view = load(QStringLiteral("TrainerHUD.qml"), coach, {286, 140});
        QVERIFY(view);
        QQuickView &v = *view;
        QVERIFY(!v.rootObject()->isVisible());
        // A hidden card also gives up its width, so it asks for no room in a layout.
        QCOMPARE(v.rootObject()->implicitWidth(), 0.0);

        rig.coachTo(2);
        QVERIFY(rig.chat(tip));
        QVERIFY(v.rootObject()->isVisible());
        QCOMPARE(v.rootObject()->implicitWidth(), 286.0);
        QCOMPARE(text(v, "author"), QStringLiteral("CODEX CHAT"));
        QCOMPARE(text(v, "hint"), tip);
        // Plain text shows markup as it was typed, such as the <b> in the second cue below, and
        // does not format it.
        QCOMPARE(item(v, "hint")->property("textFormat").toInt(), int(Qt::PlainText));
        // The height is read after the cue has arrived, because it depends on the text the card
        // holds.
        v.resize(286, int(v.rootObject()->implicitHeight()));
        shoot(v, QStringLiteral("coach-hud"));

        // Dismissing stops the speech and hides the card.
        QVERIFY(coach.isSpeaking());
        click(v, item(v, "dismiss"));
        QCOMPARE(coach.hint(), QString());
        QVERIFY(!coach.isSpeaking());
        QVERIFY(!v.rootObject()->isVisible());

        // A cue shown while coaching is switched off disappears at once.
        QVERIFY(rig.chat(QStringLiteral("<b>Spin</b> easy")));
        QVERIFY(v.rootObject()->isVisible());
        coach.setEnabled(false);
        QVERIFY(!v.rootObject()->isVisible());
    }

    // Voice rows as TrainerView counts them: row 0 is the automatic choice and the installed
    // voices follow from row 1. Choosing a row writes the voice's ID to the coach, and
    // voiceIndex() finds the row again from there.
    void viewRules()
    {
        TrainerRig rig;
        Trainer &coach = *rig.trainer;
        TrainerView view;
        view.setCoach(&coach);
        QCOMPARE(view.voiceIndex(), 0);
        coach.refreshVoices();
        view.chooseVoice(1);
        QCOMPARE(coach.voiceID(), QStringLiteral("flite.en_US.kal"));
        QCOMPARE(view.voiceIndex(), 1);
        view.chooseVoice(0);
        QCOMPARE(coach.voiceID(), QString());
        coach.setVolume(0.475);
        // Half a percent rounds up: 0.475 is 47.5 %, shown as 48%, where cutting off would show
        // 47%.
        QCOMPARE(view.volumeText(), QStringLiteral("48%"));
        // Coaching was not switched on here, so changing the voice and the volume must bring up
        // neither the card nor another status.
        QVERIFY(!view.showsCard());
        QCOMPARE(view.statusLine(), QStringLiteral("Coaching off"));
    }
};

QTEST_MAIN(TrainerScreensTest)
#include "tst_trainerscreens.moc"
