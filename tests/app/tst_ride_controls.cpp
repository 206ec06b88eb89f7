/*
 * Drives the in-ride controls of a demo session and compares the session's state and signals with
 * tables of expected outcomes. Each `_data` slot fills the rows, and the slot of the same name
 * runs once per row with a GameRig of its own, so no ride state passes from one row to the next.
 * Where a case depends on the stage of the session, reach() brings the game there first; sprint
 * and effort values are then written straight into the ride as a starting point.
 */
#include "GameRig.h"
#include "library/Sheet.h"
#include "app/RideControls.h"
#include "app/RideMessages.h"

#include <QSignalSpy>
#include <QTest>

using namespace pm::app;
using pm::Sheet;
using namespace pm::app::test;

namespace {

// Brings a demo session to a situation the controls meet.
void reach(Game &game, const QString &situation)
{
    // Preview is the session before startRide, so none of the steps below apply.
    if (situation == QLatin1String("preview"))
        return;
    game.startRide();
    // Pausing comes before the sheet: with a sheet open togglePause has no effect, so "paused
    // sheet" would end up unpaused the other way round. `contains` lets that one string trigger
    // both steps.
    if (situation.contains(QLatin1String("paused")))
        game.controls().togglePause();
    if (situation.contains(QLatin1String("sheet")))
        game.sheets().openPanel(Sheet::Setup);
    if (situation == QLatin1String("result"))
        game.finishRide();
}

} // namespace

// The in-ride controls' rules, through a demo session on a manual clock.
class TestRideControls : public QObject
{
    Q_OBJECT

private slots:
    void whatReachesTheRide_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("shifts");  // shift and adjustEffort act
        QTest::addColumn<bool>("pauses");  // togglePause acts

        QTest::newRow("preview") << "preview" << true << true << true;
        QTest::newRow("riding") << "riding" << true << true << true;
        // A pause blocks shifting and effort but not togglePause, which is the way back to riding.
        QTest::newRow("paused") << "paused" << false << false << true;
        // An open sheet blocks togglePause as well, whether or not the ride was paused before it
        // opened.
        QTest::newRow("sheet") << "sheet" << false << false << false;
        QTest::newRow("paused under a sheet") << "paused sheet" << false << false << false;
        QTest::newRow("result") << "result" << false << false << false;
    }

    void whatReachesTheRide()
    {
        QFETCH(QString, situation);
        QFETCH(bool, live);
        QFETCH(bool, shifts);
        QFETCH(bool, pauses);

        GameRig rig;
        Game &game = *rig.game;
        reach(game, situation);
        RideControls &controls = game.controls();
        QCOMPARE(controls.live(), live);

        // Copies taken before the calls, so the comparisons below show whether each call changed
        // the ride.
        const auto gear = game.ride().gear;
        const auto effort = game.ride().effort;
        controls.shift(+1);
        controls.adjustEffort(+10);
        QCOMPARE(game.ride().gear != gear, shifts);
        QCOMPARE(game.ride().effort != effort, shifts);

        const bool paused = controls.paused();
        // Created after reach(), so a pause made while setting up the case isn't counted.
        QSignalSpy changed(&controls, &RideControls::pausedChanged);
        controls.togglePause();
        QCOMPARE(controls.paused() != paused, pauses);
        QCOMPARE(changed.count(), pauses ? 1 : 0);
    }

    void sheetKeepsPause_data()
    {
        QTest::addColumn<bool>("pausedBefore");
        QTest::newRow("riding") << false;
        QTest::newRow("paused") << true;
    }

    void sheetKeepsPause()
    {
        QFETCH(bool, pausedBefore);

        GameRig rig;
        Game &game = *rig.game;
        reach(game, pausedBefore ? QStringLiteral("paused") : QStringLiteral("riding"));
        game.sheets().openPanel(Sheet::Devices);
        game.sheets().openPanel(Sheet::Setup); // another sheet over the first keeps the first's state
        QCOMPARE(game.controls().paused(), pausedBefore);
        // One close is enough after two openings: an unpaused ride must be live again below, which
        // it would not be with a sheet still open.
        game.sheets().closePanel();
        QCOMPARE(game.controls().paused(), pausedBefore);
        QCOMPARE(game.controls().live(), !pausedBefore);
    }

    void holdsEndTheSprint_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("sheet"); // a sheet opens instead of a pause
        QTest::addColumn<bool>("ends");

        QTest::newRow("riding, pause") << "riding" << false << true;
        QTest::newRow("riding, sheet") << "riding" << true << true;
        QTest::newRow("preview, pause") << "preview" << false << true;
        // The one combination that keeps the sprint: in preview a sheet leaves it alone, while a
        // pause ends it.
        QTest::newRow("preview, sheet") << "preview" << true << false;
    }

    void holdsEndTheSprint()
    {
        QFETCH(QString, situation);
        QFETCH(bool, sheet);
        QFETCH(bool, ends);

        GameRig rig;
        Game &game = *rig.game;
        reach(game, situation);
        // Puts a sprint in progress directly; its end shows as an empty `startedAt`.
        game.mutableRide().sprint.startedAt = 3.0;
        if (sheet)
            game.sheets().openPanel(Sheet::Setup);
        else
            game.controls().togglePause();
        QCOMPARE(!game.ride().sprint.startedAt.has_value(), ends);
    }

    void effortLimits_data()
    {
        QTest::addColumn<int>("effort");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("after");

        QTest::newRow("up") << 0 << 10 << 10;
        QTest::newRow("down") << 0 << -10 << -10;
        // 595 + 10 would be 605, so the step is cut to reach 600 exactly rather than refused.
        QTest::newRow("up to the top") << 595 << 10 << 600;
        QTest::newRow("at the top") << 600 << 10 << 600;
        QTest::newRow("down to the bottom") << -595 << -10 << -600;
        // At a limit, a step back inward takes full effect: -600 + 10 gives -590.
        QTest::newRow("up from the bottom") << -600 << 10 << -590;
    }

    void effortLimits()
    {
        QFETCH(int, effort);
        QFETCH(int, delta);
        QFETCH(int, after);

        GameRig rig;
        Game &game = *rig.game;
        game.startRide();
        game.mutableRide().effort = effort;
        game.controls().adjustEffort(delta);
        QCOMPARE(game.ride().effort, after);
    }

    void camera_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QString>("label");

        QTest::newRow("chase") << 0 << 1 << "Wide";
        QTest::newRow("wide") << 1 << 2 << "First person";
        // The cycle skips 3: it goes 0, 1, 2, 4 and back to 0.
        QTest::newRow("first person") << 2 << 4 << "Drive side";
        QTest::newRow("drive side") << 4 << 0 << "Chase";
        // 3 is no stop of the cycle; stepping on from it leads to 1, just as from 0.
        QTest::newRow("unknown mode") << 3 << 1 << "Wide";
    }

    void camera()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QString, label);

        GameRig rig;
        Game &game = *rig.game;
        game.controls().setCamera(from);
        // Spying starts after setCamera, so the single signal counted comes from cycleCamera.
        QSignalSpy changed(&game.controls(), &RideControls::cameraChanged);
        game.controls().cycleCamera();
        QCOMPARE(game.controls().camera(), to);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(game.messages().feedbackText(), label);
    }
};

QTEST_GUILESS_MAIN(TestRideControls)
#include "tst_ride_controls.moc"
