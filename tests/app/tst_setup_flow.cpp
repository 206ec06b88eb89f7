#include "AppTeardown.h"
#include "app/Game.h"
#include "app/Clock.h"
#include "app/RideApp.h"
#include "devices/FakeBle.h"
#include "library/Library.h"
#include "screens/Builder.h"
#include "screens/SetupModel.h"
#include "support/QuickItems.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"
#include "kit/RiderKit.h"
#include "ride/RideWorld.h"
#include "sound/BikeAudio.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>
#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QSignalSpy>

using namespace pm::app;
using pm::Sheet;

// The setup panel in the main window, worked as a new rider would: a workout built and saved
// from the panel, and demo rides started with the mouse and with the keyboard.
class TestSetupFlow : public QObject
{
    Q_OBJECT

    QTemporaryDir folder;
    std::unique_ptr<RideApp> app;
    QStringList warnings;

    QQuickWindow *window() const { return app->window(); }
    Game &game() const { return app->game(); }
    QQuickItem *item(const QString &name) const { return pm::test::findItem(window()->contentItem(), name, true); }
    // The visible item called `name` that the test needs: without one the test fails naming it
    // (StandIns).
    QQuickItem *need(const QString &name) const { return pm::test::needItem(window()->contentItem(), name, true); }
    void click(const QString &name)
    {
        QQuickItem *target = nullptr;
        QTRY_VERIFY2((target = item(name)), qPrintable(name));
        pm::test::clickItem(window(), target);
    }
    // Keys act only in the active window; tests sharing one display may take the activation.
    void key(int k)
    {
        if (!window()->isActive()) {
            window()->requestActivate();
            QVERIFY(pm::test::waitForActive(window()));
        }
        QTest::keyClick(window(), Qt::Key(k));
        QCoreApplication::processEvents();
    }
    void shot(const QString &name) { QVERIFY(pm::test::screenshot(window(), name, 200)); }
    // The colour drawn 7 points in from the left edge of `card`, halfway down: its fill, clear of
    // the border and of its content.
    QColor fillOf(QQuickItem *card)
    {
        QTest::qWait(50);
        const QPoint at = card->mapToScene(QPointF(7, card->height() / 2)).toPoint();
        return window()->grabWindow().pixelColor(at);
    }
    // How much more orange than blue a colour is: the accent tint of a selected card shows as a
    // clearly higher value than the plain card.
    static int warmth(const QColor &c) { return c.red() - c.blue(); }
    // Every text shown under `root` with the scene rectangle of its box, in tree order.
    static void shownTexts(QQuickItem *root, QList<std::pair<QString, QRectF>> &out)
    {
        if (!root->isVisible())
            return;
        if (root->inherits("QQuickText"))
            out.append({root->property("text").toString(), root->mapRectToScene(QRectF(QPointF(0, 0), root->size()))});
        for (QQuickItem *child : root->childItems())
            shownTexts(child, out);
    }
    // The Friends sheet's introduction and the server note under it, each in a box that holds
    // all its lines, the one above the other.
    bool friendsIntroClear() const
    {
        QQuickItem *intro = item("friendsIntro");
        QQuickItem *server = item("friendsIntroServer");
        if (!intro || !server)
            return false;
        const auto holdsItsLines = [](QQuickItem *text) {
            return text->height() + 0.5 >= text->property("contentHeight").toReal();
        };
        return holdsItsLines(intro) && holdsItsLines(server)
            && intro->mapToScene(QPointF(0, intro->height())).y() <= server->mapToScene(QPointF(0, 0)).y() + 0.5;
    }
    void openSetup()
    {
        if (game().sheets().panelTitle() != QStringLiteral("Ride setup"))
            game().sheets().openPanel(Sheet::Setup);
        QTRY_VERIFY(item("rideColumn"));
    }

private slots:
    void initTestCase()
    {
        pm::ui::Fonts::load();
        QVERIFY(folder.isValid());
        GameServices services;
        services.clock = std::make_shared<ManualClock>();
        services.runDeviceTimer = false;
        services.libraryFolder = folder.path();
        services.makeCentral = [](QObject *parent) -> pm::devices::BleCentral * {
            auto *central = new pm::devices::test::FakeCentral();
            central->setParent(parent);
            return central;
        };
        app = std::make_unique<RideApp>(std::move(services));
        connect(app.get(), &RideApp::qmlWarning, this, [this](const QString &w) { warnings << w; });
        QVERIFY(app->launch(false));
        QVERIFY(pm::test::waitForExposed(window()));
        QVERIFY(window()->isActive() || pm::test::waitForActive(window()));
    }
    void cleanup() { QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n'))); }
    void cleanupTestCase() { PM_DESTROY_APP(app); }

    // Ride menu, Builder, Insert set, Save workout: the setup screen shows ERG mode with the new
    // workout selected, and the library file holds it, first.
    void buildAWorkout()
    {
        click("rideMenuButton");
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));
        QTRY_VERIFY(item("setupPanel"));
        shot("flow-setup.png");
        click(QStringLiteral("section%1").arg(int(pm::Sheet::Workouts))); // Builder
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Builder"));
        QTRY_VERIFY(item("powerEditor"));
        pm::screens::Builder *builder = game().setupModel()->builder();
        QVERIFY(builder);
        click("insertButton");
        QTRY_COMPARE(builder->count(), 4);
        const pm::Workout draft = builder->draft();
        shot("flow-builder.png");
        click("saveButton");

        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));
        QCOMPARE(game().modeRaw(), QStringLiteral("ERG workout"));
        QCOMPARE(game().selected(), draft);
        QTRY_VERIFY(item("workoutList"));
        QQuickItem *row = item("workout " + draft.name);
        QVERIFY(row);
        QVERIFY(row->property("selected").toBool());
        QVERIFY(need("mode ERG workout")->property("selected").toBool());
        shot("flow-erg-saved.png");

        const pm::Library stored = pm::Library::load(folder.path());
        QVERIFY(!stored.workouts.isEmpty());
        QCOMPARE(stored.workouts.front(), draft);
        QCOMPARE(stored.workouts.front().blocks.size(), 4);

        // A second save with another name comes first in the list and in the file.
        click("newWorkoutButton");
        QTRY_VERIFY(item("powerEditor"));
        builder = game().setupModel()->builder();
        QCOMPARE(builder->count(), 3); // a fresh draft each time
        builder->setName(QStringLiteral("Second"));
        click("saveButton");
        QCOMPARE(pm::Library::load(folder.path()).workouts.front().name, QStringLiteral("Second"));
        QCOMPARE(pm::Library::load(folder.path()).workouts.size(), 2);
        click("closeButton");
        QVERIFY(!game().sheets().panel());
    }

    // Bluetooth without a trainer: the start button asks for pairing and opens Devices; the
    // session's choices and the devices reach the panel through the session.
    void pairDevicesFirst()
    {
        click("rideMenuButton");
        click("source Bluetooth");
        QCOMPARE(game().sourceRaw(), QStringLiteral("Bluetooth"));
        QTRY_COMPARE(item("startButton")->property("text").toString(), QStringLiteral("Pair devices"));
        QVERIFY(item("bluetoothBlock"));
        click("startButton");
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Devices"));
        QVERIFY(game().preview());
        QTRY_VERIFY(item("idleOtherBar"));
        click("rideSetupButton");
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));
        click("source Demo");
        QCOMPARE(game().sourceRaw(), QStringLiteral("Demo"));
        click("closeButton");
        QVERIFY(!game().sheets().panel());
    }

    // With the mouse: Ride menu, Demo, Free ride, Start demo. With the keyboard: after the ride,
    // Escape shows the setup again; Tab reaches the start button and Space starts the next ride.
    // The screens around the ride fill the panel's slots: each shows itself, not the
    // placeholder, and the session's objects reach it.
    void screensFillThePanel_data()
    {
        QTest::addColumn<Sheet>("sheet");
        QTest::addColumn<QString>("shown");
        QTest::newRow("history") << Sheet::History << "historySummary";
        QTest::newRow("riders") << Sheet::Riders << "newRider";
        QTest::newRow("worlds") << Sheet::Worlds << "realLifeButton";
        QTest::newRow("speed model") << Sheet::Speed << "speedDefaults";
    }
    void screensFillThePanel()
    {
        QFETCH(Sheet, sheet);
        QFETCH(QString, shown);
        game().sheets().openPanel(sheet);
        const QString panel = game().sheets().panelTitle();
        QTRY_VERIFY2(item(shown), qPrintable(shown));
        shot(QStringLiteral("flow-%1.png").arg(panel.toLower().replace(u' ', u'-')));
        game().sheets().closePanel();
        QTRY_VERIFY(!item("setupPanel"));
    }

    // The ride setup screen on every course, in the mode with the widest buttons: the left
    // column is 452 wide and the input column starts 22 to its right; nothing of the left
    // column (the course chip, the mode buttons) reaches into the right one, so the chip stays
    // clear of the input caption and "20 min test" of the Demo card. The captions read "RIDE".
    void setupColumnsKeepApart_data()
    {
        QTest::addColumn<QString>("world");
        for (const char *w : {"vuraz", "dunes", "fjord", "alpine", "blossom", "canyon", "ember", "midnight"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void setupColumnsKeepApart()
    {
        QFETCH(QString, world);
        game().selectWorld(*pm::RideWorld::initRawValue(world));
        game().setMode(pm::Mode::twenty);
        openSetup();
        QQuickItem *left = item("rideColumn");
        QQuickItem *right = item("inputColumn");
        QVERIFY(left && right);
        QTRY_COMPARE(item("worldChipText")->property("text").toString(), game().setupModel()->worldChipText());
        QCOMPARE(left->width(), 452.0);
        QCOMPARE(right->x() - left->x() - left->width(), 22.0);
        const QRectF column = left->mapRectToScene(QRectF(0, 0, left->width(), left->height()));
        QVERIFY2(pm::test::drawnRect(left).right() <= column.right() + 0.5,
                 qPrintable(QDebug::toString(pm::test::drawnRect(left))));
        const QRectF chip = pm::test::drawnRect(item("worldChip"));
        const QRectF caption = pm::test::drawnRect(item("inputCaption"));
        QVERIFY2(!chip.intersects(caption), qPrintable(QDebug::toString(chip) + QDebug::toString(caption)));
        const QRectF test = pm::test::drawnRect(item("mode 20 min test"));
        const QRectF demo = pm::test::drawnRect(item("source Demo"));
        QVERIFY2(demo.left() - test.right() >= 21.5, qPrintable(QDebug::toString(test) + QDebug::toString(demo)));
        // Every chip of the headers holds its whole content.
        for (const char *name : {"bikeChip", "onlineButton", "realLifeChip", "worldChip", "soundCompactButton", "speedModelChip"}) {
            QQuickItem *chip = item(name);
            QVERIFY2(chip, name);
            const QRectF own = chip->mapRectToScene(QRectF(0, 0, chip->width(), chip->height()));
            QVERIFY2(own.adjusted(-0.5, -0.5, 0.5, 0.5).contains(pm::test::drawnRect(chip)),
                     qPrintable(name + QDebug::toString(own) + QDebug::toString(pm::test::drawnRect(chip))));
        }
        QCOMPARE(need("modeCaption")->property("text").toString(), QStringLiteral("RIDE MODE"));
        QCOMPARE(need("inputCaption")->property("text").toString(), QStringLiteral("RIDE INPUT"));
        if (world == u"dunes")
            shot("flow-setup-dunes.png");
        game().setMode(pm::Mode::free);
        game().selectWorld(pm::RideWorld(pm::RideWorld::Kind::vuraz));
        game().sheets().closePanel();
    }

    // The bike chip's frame title shrinks (to 0.77 of its size at most) before it is cut: a
    // title that fits at the smaller size is shown whole, a longer one is cut.
    void bikeChipShrinksFirst_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("cut");
        QTest::newRow("Orbea Terra Race") << "terraRace" << false;
        QTest::newRow("INTEC F010 Randonneur") << "intec" << true;
    }
    void bikeChipShrinksFirst()
    {
        QFETCH(QString, frame);
        QFETCH(bool, cut);
        pm::RiderKit kit = game().activeRider().kit.value_or(pm::RiderKit{});
        kit.clubBike = pm::ClubBike::fromKey(frame);
        QVERIFY(game().equipKit(kit));
        openSetup();
        QQuickItem *title = item("bikeTitle");
        QTRY_COMPARE(title->property("text").toString(), pm::ClubBike::fromKey(frame)->title());
        QVERIFY(title->property("implicitWidth").toReal() > 106); // too wide at full size
        QVERIFY(title->width() <= 106);
        QCOMPARE(title->property("truncated").toBool(), cut);
        QVERIFY(title->property("contentWidth").toReal() <= title->width());
        if (!cut)
            shot("flow-bike-chip.png");
        game().sheets().closePanel();
    }

    // The online button's status line keeps its full size where the top row has room for it:
    // "Offline", for a rider who has not signed in, is drawn as wide as the line is at 13 points
    // (a room code of 16 characters, which has no room, shrinks: tst_online_app).
    void onlineStatusAtFullSize()
    {
        openSetup();
        QQuickItem *status = item("onlineStatus");
        QVERIFY(status);
        QCOMPARE(status->property("text").toString(), QStringLiteral("Offline"));
        QVERIFY(pm::test::waitForLayout(window()));
        QVERIFY2(std::abs(status->property("contentWidth").toReal() - status->implicitWidth()) < 0.5,
                 qPrintable(QStringLiteral("drawn %1 wide, %2 at full size")
                                .arg(status->property("contentWidth").toReal())
                                .arg(status->implicitWidth())));
        QVERIFY(!status->property("truncated").toBool());
        shot("flow-online-status.png");
        game().sheets().closePanel();
    }

    // The input header's compact bike-sound button: "Sound" on a 30-high card with the audio's
    // symbol; a click opens the mixer in a popover inside the window.
    void compactSoundButton()
    {
        openSetup();
        QQuickItem *button = item("setupSoundButton");
        QVERIFY(button);
        QQuickItem *face = pm::test::findItem(button, "soundCompactButton", true);
        QVERIFY(face);
        QCOMPARE(face->height(), 30.0);
        const QString icon = game().bikeAudio().property("icon").toString();
        const QList<QQuickItem *> parts = face->findChildren<QQuickItem *>();
        QVERIFY(std::any_of(parts.begin(), parts.end(), [&](QQuickItem *p) { return p->property("name").toString() == icon; }));
        pm::test::clickItem(window(), face);
        QVERIFY(button->property("showMix").toBool());
        QObject *popover = button->findChild<QObject *>("soundPopover");
        QVERIFY(popover);
        QTRY_VERIFY(popover->property("opened").toBool());
        QQuickItem *mixer = popover->property("contentItem").value<QQuickItem *>()->findChild<QQuickItem *>("soundMixer");
        QVERIFY(mixer && mixer->isVisible());
        const QRectF panel = mixer->mapRectToScene(QRectF(0, 0, mixer->width(), mixer->height()));
        QVERIFY(QRectF(QPointF(0, 0), window()->size()).contains(panel));
        // No room above the header: it opens below the button and leaves the button visible.
        QVERIFY2(panel.top() >= face->mapRectToScene(QRectF(0, 0, face->width(), face->height())).bottom(), qPrintable(QDebug::toString(panel)));
        shot("flow-setup-sound.png");
        QTest::mouseClick(window(), Qt::LeftButton, {}, QPoint(8, window()->height() - 8));
        QTRY_VERIFY(!button->property("showMix").toBool());
        game().sheets().closePanel();
    }

    // The workout of Game.selected is drawn selected in the ERG list: its card takes the accent
    // tint and border, every other row the plain card.
    void selectedWorkoutIsDrawnSelected()
    {
        openSetup();
        click("mode ERG workout");
        QTRY_VERIFY(item("workoutList"));
        const QString chosen = pm::Workout::builtIn().at(1).name;
        game().setSelected(pm::Workout::builtIn().at(1));
        game().setupModel()->refresh();
        QQuickItem *picked = nullptr;
        QTRY_VERIFY((picked = item("workout " + chosen)));
        QQuickItem *other = item("workout " + pm::Workout::builtIn().at(0).name);
        QVERIFY(other);
        QTRY_COMPARE(picked->property("color").value<QColor>(), pm::ui::Palette::tint(pm::ui::Palette::accent(), 0.14));
        QCOMPARE(picked->property("border").value<QObject *>()->property("color").value<QColor>(),
                 pm::ui::Palette::tint(pm::ui::Palette::accent(), 0.9));
        QVERIFY(other->property("color").value<QColor>() != picked->property("color").value<QColor>());
        QVERIFY2(warmth(fillOf(picked)) > warmth(fillOf(other)) + 10,
                 qPrintable(fillOf(picked).name() + " " + fillOf(other).name()));
        shot("flow-erg-selected.png");
        click("mode Free ride");
        game().sheets().closePanel();
    }

    // Riders: the draft's rider is drawn selected; a long name neither widens its field nor
    // squeezes the 120-wide FTP field.
    void ridersForm()
    {
        game().sheets().openPanel(Sheet::Riders);
        QQuickItem *name = nullptr;
        QTRY_VERIFY((name = item("nameField")));
        QQuickItem *ftp = item("ftpField");
        QQuickItem *row = item("rider0");
        QVERIFY(ftp && row);
        QTRY_COMPARE(row->property("color").value<QColor>(), pm::ui::Palette::tint(pm::ui::Palette::accent(), 0.14));
        QCOMPARE(ftp->width(), 120.0);
        const qreal width = name->width();
        pm::test::clickItem(window(), name);
        QTest::keySequence(window(), QKeySequence::SelectAll);
        for (const char c : QByteArray("Alexandra Konstantinopoulou"))
            QTest::keyClick(window(), c);
        QTRY_VERIFY(name->property("text").toString().startsWith(QStringLiteral("Alexandra")));
        QCOMPARE(name->width(), width);
        QCOMPARE(ftp->width(), 120.0);
        shot("flow-riders.png");
        game().sheets().closePanel();
    }

    // The builder's Load menu shows its section titles as titles (muted captions that cannot
    // be chosen) and fits its widest entry; the Load button and the pickers wear the panel
    // style; loading over unsaved edits asks first, in the panel's colours.
    void builderMenusAndConfirmation()
    {
        game().sheets().openPanel(Sheet::Workouts);
        QTRY_VERIFY(item("powerEditor"));
        pm::screens::Builder *builder = game().setupModel()->builder();
        QVERIFY(builder);
        // The Load button is a panel button, the pickers panel choices: white text, no platform look.
        QQuickItem *load = item("loadButton");
        QCOMPARE(load->property("small").toBool(), true);
        for (const char *name : {"unit1", "firstPicker", "lastPicker"}) {
            QQuickItem *picker = item(name);
            QVERIFY2(picker, name);
            QCOMPARE(picker->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>(), QColor(Qt::white));
            QCOMPARE(picker->property("background").value<QQuickItem *>()->property("border").value<QObject *>()->property("color").value<QColor>(),
                     pm::ui::Palette::line());
        }
        builder->setName(QStringLiteral("My edits"));
        QObject *menu = window()->findChild<QObject *>("loadMenu");
        QVERIFY(menu);
        QQuickItem *root = window()->contentItem(); // the popups lie on its overlay
        // Opens the menu and waits until its entries are laid out (the last preset below the
        // first), so that a click lands on the entry it aims at.
        auto openLoad = [&] {
            pm::test::clickItem(window(), load);
            QTRY_VERIFY(menu->property("opened").toBool());
            QTRY_VERIFY(pm::test::findItem(root, "preset2", true) && pm::test::findItem(root, "preset2", true)->y() > 0);
        };
        openLoad();
        QQuickItem *heading = pm::test::findItem(root, "presetTitle", true);
        QVERIFY(heading);
        QVERIFY(!heading->isEnabled());
        QCOMPARE(heading->property("font").value<QFont>().weight(), int(QFont::Black));
        QQuickItem *preset = pm::test::findItem(root, "preset0", true);
        QVERIFY(preset && preset->isEnabled());
        QVERIFY(preset->property("implicitWidth").toReal() <= preset->width());
        shot("flow-builder-load.png");
        pm::test::clickItem(window(), preset);
        QTRY_VERIFY(builder->confirming());
        QQuickItem *message = nullptr;
        QTRY_VERIFY((message = pm::test::findItem(root, "confirmationMessage", true)));
        QCOMPARE(message->property("text").toString(), builder->discardMessage());
        QCOMPARE(message->property("color").value<QColor>().rgba(), pm::ui::Palette::muted().rgba());
        QVERIFY2(fillOf(message).lightness() < 90, qPrintable(fillOf(message).name())); // a dark panel behind
        shot("flow-builder-discard.png");
        QTRY_VERIFY(pm::test::findItem(root, "keepEditing", true));
        pm::test::clickItem(window(), pm::test::findItem(root, "keepEditing", true));
        QTRY_VERIFY(!builder->confirming());
        QCOMPARE(builder->name(), QStringLiteral("My edits"));
        openLoad();
        QTRY_VERIFY(pm::test::findItem(root, "preset0", true));
        pm::test::clickItem(window(), pm::test::findItem(root, "preset0", true));
        QTRY_VERIFY(builder->confirming());
        QTRY_VERIFY(pm::test::findItem(root, "discardAndLoad", true));
        pm::test::clickItem(window(), pm::test::findItem(root, "discardAndLoad", true));
        QTRY_VERIFY(builder->name().startsWith(pm::Workout::builtIn().at(0).name)); // its copy
        game().sheets().closePanel();
    }

    // The Friends sheet of a rider who has not signed in, opened with J over the preview and
    // from the Friends button of the Ride setup card: every text lies where it lay the other
    // way, and the introduction's three lines stand above the server note, not over it.
    void friendsSheetSameEitherWay()
    {
        game().sheets().closePanel();
        QTRY_VERIFY(!item("setupPanel"));
        key(Qt::Key_J);
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Friends));
        QTRY_VERIFY2(friendsIntroClear(), "opened with J");
        QCOMPARE(need("friendsIntro")->property("lineCount").toInt(), 3);
        shot("flow-friends-by-key.png");
        QList<std::pair<QString, QRectF>> byKey;
        shownTexts(item("screenArea"), byKey);
        game().sheets().closePanel();
        QTRY_VERIFY(!item("setupPanel"));

        openSetup();
        click("section" + QString::number(int(Sheet::Friends)));
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::Friends));
        QTRY_VERIFY2(friendsIntroClear(), "opened from the card");
        shot("flow-friends-from-card.png");
        QList<std::pair<QString, QRectF>> fromCard;
        shownTexts(item("screenArea"), fromCard);
        QCOMPARE(fromCard.size(), byKey.size());
        for (qsizetype i = 0; i < byKey.size(); ++i) {
            QCOMPARE(fromCard[i].first, byKey[i].first);
            QVERIFY2(fromCard[i].second == byKey[i].second,
                     qPrintable(byKey[i].first + ": " + QDebug::toString(byKey[i].second) + " with J, "
                                + QDebug::toString(fromCard[i].second) + " from the card"));
        }
        game().sheets().closePanel();
    }

    void startDemoRides()
    {
        QVERIFY(game().preview());
        click("rideMenuButton");
        click("source Demo");
        click("mode Free ride");
        QCOMPARE(game().modeRaw(), QStringLiteral("Free ride"));
        QTRY_COMPARE(item("startButton")->property("text").toString(), QStringLiteral("Start demo"));
        click("startButton");
        QVERIFY(!game().preview());
        QVERIFY(!game().sheets().panel());
        QTRY_VERIFY(!item("setupPanel"));

        key(Qt::Key_F); // finish
        QVERIFY(game().hasResult());
        key(Qt::Key_Escape); // new ride
        QVERIFY(game().preview());
        if (!game().sheets().panel())
            key(Qt::Key_M);
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));
        QTRY_VERIFY(item("startButton"));
        QQuickItem *start = item("startButton");
        for (int i = 0; i < 40 && !start->hasActiveFocus(); ++i)
            key(Qt::Key_Tab);
        QVERIFY(start->hasActiveFocus());
        key(Qt::Key_Space);
        QTRY_VERIFY(!game().preview());
        QVERIFY(!game().sheets().panel());
        QCOMPARE(game().ride().source, pm::RideInput::demo);
    }

    // A finished ride stays paused under its result; after Escape, a route chosen on the Real
    // Life sheet (Try Hamburg, Use route) replaces the preview's ride, and the route's preview is
    // not paused: the HUD shows no paused card.
    void routeChosenAfterAFinishedRide()
    {
        if (!game().preview()) {
            key(Qt::Key_F);
            key(Qt::Key_Escape);
        }
        openSetup();
        click("source Demo");
        click("mode ERG workout");
        QTRY_COMPARE(item("startButton")->property("text").toString(), QStringLiteral("Start demo"));
        click("startButton");
        QTRY_VERIFY(!game().preview());
        key(Qt::Key_F);
        QVERIFY(game().hasResult());
        key(Qt::Key_Escape);
        QVERIFY(game().preview());
        QCOMPARE(game().sheets().panelTitle(), QStringLiteral("Ride setup"));

        click("realLifeChip");
        QCOMPARE(game().sheets().panel(), std::optional<Sheet>(Sheet::RealLife));
        click("trySampleButton");
        // The sample, once loaded, is the selected route, and its card can be used.
        QQuickItem *use = nullptr;
        QTRY_VERIFY((use = item("useRouteButton")) && use->isEnabled());
        pm::test::clickItem(window(), use);
        QTRY_VERIFY(!game().sheets().panel());
        QVERIFY(game().preview());
        QVERIFY(game().world().isRoute());
        QVERIFY(!game().controls().paused());
        QTRY_VERIFY(item("hud"));
        QVERIFY2(!item("pausedCard"), "the route's preview shows the paused card");
        shot("flow-route-after-finish.png");
    }
};

QTEST_MAIN(TestSetupFlow)
#include "tst_setup_flow.moc"
