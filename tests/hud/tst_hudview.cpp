#include "hud/HudModel.h"
#include "hud/HudFixtures.h"
#include "library/LapGhost.h"
#include "ride/Ride.h"
#include "support/QuickItems.h"
#include "support/QuickWarnings.h"
#include "ui/Fonts.h"

#include <QDir>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QMetaEnum>
#include <QPointer>
#include <QSet>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_HudPlugin)

using namespace pm;
using namespace pm::hud;

namespace {

// Runs the ride on for `seconds` in steps of 0.1 s with the demo rider.
void ride(Ride &r, double seconds, const RideReading &reading = {})
{
    for (double t = 0; t < seconds - 1e-9; t += 0.1)
        r.advance(reading, false, false, 0.1, 0);
}

// A lap ghost on vuraz that rode the whole lap at a steady 10 m/s.
LapGhost steadyGhost()
{
    std::vector<LapGhost::Mark> marks;
    for (int d = 0; d <= 8000; d += 40)
        marks.push_back({d / 10.0, double(d), 90, 0});
    return *LapGhost::validated(std::move(marks));
}

// The share of a text item's box covered by near-white pixels: thin strokes cover less.
double inkRatio(const QImage &shot, QQuickItem *text)
{
    const QRectF box = text->mapRectToScene(QRectF(0, 0, text->property("contentWidth").toReal(),
                                                   text->property("contentHeight").toReal()));
    const double dpr = shot.devicePixelRatio();
    int ink = 0, all = 0;
    for (int y = int(box.top() * dpr); y < int(box.bottom() * dpr); ++y)
        for (int x = int(box.left() * dpr); x < int(box.right() * dpr); ++x, ++all)
            if (qGray(shot.pixel(x, y)) > 160)
                ++ink;
    return all ? double(ink) / all : 0;
}

} // namespace

// Drives the HUD from scripted rides: the cards show the model's values, the controls send
// their signals, and the states are captured for a look.
class TestHudView : public QObject
{
    Q_OBJECT

private:
    QQmlEngine *engine = nullptr;
    pm::test::QuickWarnings warnings;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<HudModel> model;
    QQuickItem *hud = nullptr;
    QQuickItem *styleItem = nullptr; // the Ui.ToolTipStyle, with the shared help as `tip`

    // The item named `name` that the test needs: without one the test fails naming it and goes on
    // with a stand-in (needItem). Whether one is there at all: `present`.
    QQuickItem *find(const QString &name) const { return pm::test::needItem(window->contentItem(), name); }
    bool present(const QString &name) const { return pm::test::findItem(window->contentItem(), name) != nullptr; }
    // Visible, and every ancestor visible.
    bool shown(const QString &name) const
    {
        QQuickItem *item = pm::test::findItem(window->contentItem(), name);
        return item && item->isVisible();
    }
    QString text(const QString &name) const { return find(name)->property("text").toString(); }
    void click(const QString &name)
    {
        QQuickItem *item = find(name);
        if (pm::test::StandIns::isStandIn(item))
            return;
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
        QCoreApplication::processEvents();
    }
    void show(const Ride &r, const HudSession &session = {})
    {
        model->update(r, session);
        QCoreApplication::processEvents();
    }
    void shot(const QString &name)
    {
        const QString dir = qEnvironmentVariable("PM_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(100);
        QDir().mkpath(dir);
        QVERIFY(window->grabWindow().save(QDir(dir).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        ui::Fonts::load();
        engine = new QQmlEngine(this);
        engine->addImportPath("qrc:/");
        warnings.watch(engine);
        model = std::make_unique<HudModel>();
        window = std::make_unique<QQuickWindow>();
        window->resize(1280, 782);
        window->setColor(QColor(40, 70, 90));
        QQmlComponent component(engine, QUrl("qrc:/Pedalmoor/Hud/HUD.qml"));
        QObject *object = component.createWithInitialProperties({{"model", QVariant::fromValue(model.get())}});
        QVERIFY2(object, qPrintable(component.errorString()));
        hud = qobject_cast<QQuickItem *>(object);
        hud->setParentItem(window->contentItem());
        hud->setSize(window->size());
        // The help texts in the look the app's window gives them.
        QQmlComponent style(engine);
        style.setData("import Pedalmoor.Ui as Ui\nUi.ToolTipStyle {}", QUrl());
        styleItem = qobject_cast<QQuickItem *>(style.create());
        QVERIFY2(styleItem, qPrintable(style.errorString()));
        styleItem->setParent(window.get());
        styleItem->setParentItem(window->contentItem());
        window->show();
        QVERIFY(pm::test::waitForExposed(window.get()));
    }
    // A QML warning fails the function it came in, and only that one; one while the HUD, its
    // window and the engine go fails the program.
    void cleanup() { warnings.verify(__FILE__, __LINE__); }
    void cleanupTestCase()
    {
        warnings.teardown([this] {
            delete std::exchange(hud, nullptr);
            window.reset();
            delete std::exchange(engine, nullptr);
        }, __FILE__, __LINE__);
    }

    void freeRideSprintingInGear12()
    {
        Ride r = Ride::make(Rider{}, RideWorld(RideWorld::Kind::vuraz), 0, RideInput::demo, Mode::free, Workout{}, 7);
        r.gear = 12;
        while (!r.sprint.startedAt && r.elapsed < 120)
            ride(r, 0.1);
        QVERIFY(r.sprint.startedAt);
        ride(r, 3);
        QVERIFY(r.sprint.startedAt);
        show(r);

        QCOMPARE(text("gearValue"), QStringLiteral("12"));
        QVERIFY(shown("easier") && shown("harder") && shown("gearBar"));
        QVERIFY(!shown("intensity"));
        QVERIFY(shown("sprintCard"));
        QCOMPARE(text("sprintHint"), QStringLiteral("To the line"));
        QCOMPARE(text("sprintMetres"), model->sprintMetres());
        QVERIFY(text("sprintRunning").endsWith(" s"));
        QCOMPARE(text("watts"), QString::number(r.watts));
        QCOMPARE(text("progress"), QStringLiteral("LAP 1  /  8 KM"));
        QVERIFY(!present("workoutPanel"));
        QVERIFY(!shown("ghostRow"));
        shot("hud-free-sprint-gear12.png");

        QSignalSpy shifts(hud, SIGNAL(shift(int)));
        click("harder");
        click("easier");
        QCOMPARE(shifts.count(), 2);
        QCOMPARE(shifts.at(0).at(0).toInt(), 1);
        QCOMPARE(shifts.at(1).at(0).toInt(), -1);

        // While the start gate spins up the buttons go, the gear and its bar stay.
        show(r, HudSession{.spinningUp = true});
        QVERIFY(!shown("easier") && !shown("harder"));
        QVERIFY(shown("gearBar"));
    }

    // The sprint card in the HUD for each of its states: nothing when empty, the running sprint
    // while racing, one row with the title otherwise.
    void sprintCardStates()
    {
        struct Case {
            SprintState state;
            double position, elapsed;
            bool racing;   // started at 90 s, else finished at 100 s with a time and a best
            HudSession session;
        };
        const Case cases[] = {
            {SprintState::Empty, 99, 50, false, {}},
            {SprintState::Racing, 300, 95.25, true, {}},
            {SprintState::Result, 700, 101, false, {}},
            {SprintState::Approach, 100, 50, false, {}},
            {SprintState::Drafting, 700, 200, false, HudSession{.drafting = true}},
            {SprintState::Record, 700, 200, false, HudSession{.sprintBeatsRecord = true}},
        };
        QSet<SprintState> seen;
        for (const Case &c : cases) {
            const QByteArray name = QMetaEnum::fromType<SprintState>().valueToKey(int(c.state));
            Ride r = hudfixture::freeRide();
            r.distance = c.position;
            r.elapsed = c.elapsed;
            if (c.racing) {
                r.sprint.startedAt = 90;
            } else if (c.position > 600) {
                r.sprint.finishedAt = 100;
                r.sprint.last = 24.68;
                r.sprint.best = 24.68;
            }
            show(r, c.session);
            QCOMPARE(model->sprintState(), c.state);
            seen << c.state;
            const bool empty = c.state == SprintState::Empty, racing = c.state == SprintState::Racing;
            QVERIFY2(shown("sprintCard") == !empty, name);
            QVERIFY2(shown("sprintRunning") == racing, name);
            QVERIFY2(shown("sprintTitle") == (!empty && !racing), name);
            if (!empty && !racing)
                QCOMPARE(text("sprintTitle"), model->sprintTitle());
        }
        QCOMPARE(seen.size(), QMetaEnum::fromType<SprintState>().keyCount());
    }

    void ergBlockAtFiveMinutes()
    {
        Workout w;
        w.name = QStringLiteral("Over-unders");
        for (int i = 0; i < 6; ++i) {
            w.blocks.append(Interval::make(QStringLiteral("Over %1").arg(i + 1), 180, 110));
            w.blocks.append(Interval::make(QStringLiteral("Under %1").arg(i + 1), 120, 85));
        }
        Ride r = Ride::make(Rider{}, RideWorld(RideWorld::Kind::alpine), 0, RideInput::demo, Mode::workout, w, 7);
        ride(r, 250);
        QCOMPARE(r.index, 1);
        show(r);

        QVERIFY(present("workoutPanel"));
        QCOMPARE(text("position"), QStringLiteral("2/12"));
        QCOMPARE(text("blockName"), QStringLiteral("Under 1"));
        QCOMPARE(text("target"), QString::number(*r.currentTargetWatts()) + " W");
        QCOMPARE(text("gearValue"), QString::number(*r.currentTargetWatts()) + " W");
        QVERIFY(shown("intensity"));
        QCOMPARE(text("intensity"), QStringLiteral("INTENSITY  ·  100%"));
        QVERIFY(!shown("gearBar"));
        QVERIFY(shown("skip"));

        QQuickItem *graph = find("graph");
        QCOMPARE(graph->property("scale").toString(), QStringLiteral("All"));
        click("scale5m");
        QCOMPARE(graph->property("scale").toString(), QStringLiteral("5m"));
        QVERIFY(find("scale5m")->property("current").toBool());
        QVERIFY(!find("scaleAll")->property("current").toBool());
        shot("hud-erg-5m.png");

        QSignalSpy skips(hud, SIGNAL(skipInterval()));
        click("skip");
        QCOMPARE(skips.count(), 1);

        // A ramp test holds its target: no buttons and no intensity line.
        Ride ramp = Ride::make(Rider{}, RideWorld(RideWorld::Kind::alpine), 0, RideInput::demo, Mode::ramp, Workout{}, 7);
        ride(ramp, 5);
        show(ramp);
        QVERIFY(!shown("easier") && !shown("intensity") && !shown("skip"));

        // The card goes when the plan is done, and comes back at All.
        Ride done = r;
        done.index = done.blocks.size();
        show(done);
        QVERIFY(!present("workoutPanel"));
        show(r);
        QCOMPARE(find("graph")->property("scale").toString(), QStringLiteral("All"));
        QCOMPARE(text("finalInterval"), QStringLiteral("FINAL INTERVAL"));
        QVERIFY(!shown("finalInterval"));
    }

    // The pointer rests on the skip button as the plan gives way to a free ride, before the
    // button's help has shown. The unloaded card, its bindings stopped, lives on until the event
    // loop deletes it; here it outlives the help's delay, as it does while the event loop is busy
    // (the next screen loading, a slow machine). The help goes with the card as it leaves the
    // window and never opens without one.
    void helpLeavesWithItsCard()
    {
        Workout w;
        w.name = QStringLiteral("Two blocks");
        w.blocks = {Interval::make(QStringLiteral("Warm up"), 60, 60), Interval::make(QStringLiteral("Work"), 60, 100)};
        Ride r = Ride::make(Rider{}, RideWorld(RideWorld::Kind::alpine), 0, RideInput::demo, Mode::workout, w, 7);
        ride(r, 5);
        show(r);
        QQuickItem *skip = find("skip");
        QVERIFY(skip && skip->isVisible());
        QTest::mouseMove(window.get(), skip->mapToScene(QPointF(skip->width() / 2, skip->height() / 2)).toPoint());
        QTRY_VERIFY(skip->property("hovered").toBool());
        QObject *tip = styleItem->property("tip").value<QObject *>();
        QCOMPARE(tip->property("parent").value<QQuickItem *>(), skip);

        QPointer<QQuickItem> card = pm::test::findItem(window->contentItem(), "workoutPanel");
        show(hudfixture::freeRide());
        QVERIFY(!present("workoutPanel"));
        QVERIFY(card);
        // Deleted as this function ends, not by the event loop.
        QCoreApplication::removePostedEvents(card, QEvent::DeferredDelete);
        const std::unique_ptr<QQuickItem> kept(card.data());
        // A second help with the same delay, asked for after the first: once it shows, the first
        // one's delay has run out too.
        QQmlComponent second(engine);
        second.setData("import QtQuick.Controls\nToolTip { text: \"later\" }", QUrl());
        const std::unique_ptr<QObject> later(second.create());
        QVERIFY2(later, qPrintable(second.errorString()));
        later->setProperty("parent", QVariant::fromValue(window->contentItem()));
        later->setProperty("delay", tip->property("delay"));
        QVERIFY(QMetaObject::invokeMethod(later.get(), "open"));
        QTRY_VERIFY(later->property("opened").toBool());
        QVERIFY(!tip->property("visible").toBool());
    }

    void ghostBehind()
    {
        Ride r = hudfixture::freeRide();
        r.distance = 1000;
        r.lapStart = 0;
        r.elapsed = 102.34;
        r.speed = 9.8;
        r.watts = 231;
        r.heart = 141;
        r.rpm = 88;
        const LapGhost ghost = steadyGhost();
        show(r, HudSession{.ghost = &ghost});
        QVERIFY(shown("ghostRow"));
        QCOMPARE(text("ghostGap"), QStringLiteral("2.3 s behind"));
        QCOMPARE(find("ghostGap")->property("color").value<QColor>(), QColor(Qt::white));
        shot("hud-ghost-behind.png");

        r.elapsed = 95;
        show(r, HudSession{.ghost = &ghost});
        QCOMPARE(text("ghostGap"), QStringLiteral("5.0 s ahead"));
        show(r);
        QVERIFY(!shown("ghostRow"));
    }

    void pausedAndMinimal()
    {
        Ride r = hudfixture::freeRide();
        show(r, HudSession{.paused = true});
        QVERIFY(shown("pausedCard"));
        QCOMPARE(find("pauseButton")->property("icon").toString(), QStringLiteral("play.fill"));
        // Minimal mode while paused: the paused card and the Show HUD button only.
        show(r, HudSession{.paused = true, .minimal = true});
        QVERIFY(shown("pausedCard") && shown("showHudButton"));
        shot("hud-minimal-paused.png");
        // The title asks for the rounded face's heaviest style.
        const QFontInfo title(find("pausedTitle")->property("font").value<QFont>());
        QCOMPARE(title.family(), ui::Fonts::rounded());
        QCOMPARE(title.styleName(), QStringLiteral("Bold"));
        // Drawn heavier than the face's regular style at the same size, which the cards have
        // already drawn.
        QQmlComponent plain(engine);
        plain.setData("import QtQuick\nText { color: \"white\"; text: \"Ride paused\"; font.family: \"" + ui::Fonts::rounded().toUtf8()
                          + "\"; font.pixelSize: 27 }",
                      QUrl());
        std::unique_ptr<QQuickItem> regular(qobject_cast<QQuickItem *>(plain.create()));
        QVERIFY2(regular, qPrintable(plain.errorString()));
        regular->setParentItem(window->contentItem());
        regular->setPosition(QPointF(20, 20));
        QTest::qWait(100);
        const QImage frame = window->grabWindow();
        const double heavy = inkRatio(frame, find("pausedTitle")), thin = inkRatio(frame, regular.get());
        QVERIFY2(heavy > 1.25 * thin, qPrintable(QStringLiteral("%1 against %2").arg(heavy).arg(thin)));
        regular.reset();
        QVERIFY(!shown("cardRows"));
        show(r, HudSession{.minimal = true});
        QVERIFY(shown("showHudButton"));
        QVERIFY(!shown("controlStrip") && !shown("pausedCard"));
        QSignalSpy showHud(hud, SIGNAL(showHud()));
        click("showHudButton");
        QCOMPARE(showHud.count(), 1);
        show(r);
        QCOMPARE(find("pauseButton")->property("icon").toString(), QStringLiteral("pause.fill"));
    }

    // The cards of other parts of the application have named, empty slots that take no room;
    // a component given to a slot shows in its place.
    void seamsStartEmpty()
    {
        Ride r = hudfixture::freeRide();
        show(r);
        const QStringList seams = {"weatherSlot", "riderTagsSlot", "earthSlot", "onlineSlot", "milestoneSlot",
                                   "missionSlot", "riderSlot", "desktopLauncherSlot", "bikeSoundSlot", "coachSlot",
                                   "trafficSlot", "liveMapSlot", "creditsSlot"};
        for (const QString &name : seams) {
            QQuickItem *slot = find(name);
            QVERIFY2(slot, qPrintable(name));
            QVERIFY2(!slot->property("item").value<QObject *>(), qPrintable(name));
            QVERIFY2(!slot->isVisible(), qPrintable(name));
        }
        QQuickItem *strip = find("controlStrip");
        const qreal before = strip->width();
        QQmlComponent square(engine);
        square.setData("import QtQuick\nRectangle { objectName: \"filled\"; width: 44; height: 44 }", QUrl());
        hud->setProperty("bikeSoundButton", QVariant::fromValue(&square));
        hud->setProperty("missionCard", QVariant::fromValue(&square));
        QCoreApplication::processEvents();
        QVERIFY(shown("bikeSoundSlot") && shown("missionSlot"));
        QTRY_COMPARE(strip->width(), before + 44 + 6);
        // The lap toast comes before the milestone toast: its slot is empty while a lap toasts.
        hud->setProperty("milestoneToast", QVariant::fromValue(&square));
        QCoreApplication::processEvents();
        QVERIFY(shown("milestoneSlot"));
        r.previousLap = 600;
        r.lapStart = r.elapsed - 3;
        show(r);
        QVERIFY(shown("lapToast") && !shown("milestoneSlot"));
        for (const char *name : {"bikeSoundButton", "missionCard", "milestoneToast"})
            QVERIFY(hud->setProperty(name, QVariant::fromValue<QQmlComponent *>(nullptr)));
        QCoreApplication::processEvents();
        QVERIFY(!shown("bikeSoundSlot"));
        QTRY_COMPARE(strip->width(), before);
    }
};

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    TestHudView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_hudview.moc"
