/*
 * Checks the card that shows an online room during a ride, both through the values of its model
 * and as drawn in a window. Tests take the input built by demoRoom(), alter a field or two, pass
 * it to update() and then read the model or the QML items. Those that look at the window share
 * m_hud, which is handed to it once in initTestCase, so what one test leaves on the card is still
 * there for the next. The tests of parts and of row signals use a model of their own.
 */
#include "socialui/OnlineHudModel.h"
#include "SocialUiFixtures.h"
#include "support/QuickHarness.h"
#include "support/QuickItems.h"
#include "support/RowSignals.h"

#include <QSignalSpy>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// A statically linked QML plugin has to be named in the program, or the imports in the test's QML
// source would not resolve at run time.
Q_IMPORT_QML_PLUGIN(Pedalmoor_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pedalmoor_SocialUiPlugin)

using namespace pm;

namespace {
OnlineRider rider(const QString &id, const QString &name, double distance, qint64 watts, qint64 color,
                  bool green = false, bool demo = true)
{
    OnlineRider r;
    r.id = id;
    r.name = name;
    r.distance = distance;
    r.watts = watts;
    r.color = color;
    r.green = green;
    r.demo = demo;
    return r;
}
} // namespace

// The group card of a demo ride in a room of five riders, drawn as the overlay draws it.
class TestOnlineHud : public QObject
{
    Q_OBJECT

    OnlineHudModel m_hud;
    // Members are destroyed in reverse order of declaration, so m_hud must stay declared above
    // this one.
    test::QuickHarness m_quick; // closes its window before the card's model goes

    // Returns a fresh input per call, so a test can alter its copy freely. The order of the riders
    // matters: ridersChangeRowByRow picks Ana as index 0 and Dee as index 3.
    OnlineHudInput demoRoom() const
    {
        OnlineHudInput in;
        in.riding = true;
        OnlineState state;
        // One more than the five riders listed below; the header is expected to read "6 riding".
        state.count = 6;
        state.leader = QStringLiteral("Bo");
        state.best = 11.456;
        state.last = 12.5;
        in.state = state;
        // On a 4000 m lap at 1000 m: gaps +25, −10 (wraps), +300, −40, +900.
        in.riders = {rider("a", "Ana", 1025, 231, 0xFF8000), rider("b", "Bo", 4990, 265, 0x3366FF, true),
                     rider("c", "Cy", 1300, 198, 0xFF92BD), rider("d", "Dee", 960, 240, 0x73F2E7),
                     rider("e", "Eli", 1900, 180, 0xFFFFFF)};
        in.roomLabel = QStringLiteral("Public");
        in.world = RideWorld(RideWorld::Kind::dunes);
        // Gaps count from this value and not from lapPosition: Ana at 1025 is expected at +25,
        // where 1010 would give +15.
        in.distance = 1000;
        in.lapPosition = 1010;
        return in;
    }

private slots:
    void initTestCase()
    {
        // The model is a required property, so the window cannot be created unless open() passes
        // it in.
        const QByteArray source = R"(
import QtQuick
import Pedalmoor.Ui as Ui
import Pedalmoor.SocialUi
Window {
    id: window
    required property OnlineHudModel hud
    width: 320; height: 300; color: "#2b4a63"
    OnlineHUD { x: 20; y: 20; hud: window.hud }
}
)";
        QVERIFY(m_quick.open(source, {{"hud", QVariant::fromValue(&m_hud)}}));
    }

    void notRidingShowsNothing()
    {
        m_hud.update({});
        QVERIFY(!m_quick.shown("hudTitle"));
    }

    void joiningShowsHeaderOnly()
    {
        OnlineHudInput in = demoRoom();
        // The riders stay in the input, so the missing row below shows that the absent state alone
        // holds them back.
        in.state.reset();
        in.reconnecting = true;
        m_hud.update(in);
        QVERIFY(m_quick.shown("hudTitle"));
        QVERIFY(!m_quick.shown("hudCount"));
        QCOMPARE(m_hud.waiting(), QString("Reconnecting · Ride continues"));
        QVERIFY(!pm::test::findItem(m_quick.window->contentItem(), "rider a"));
    }

    void demoRideWithFiveRiders()
    {
        m_hud.update(demoRoom());
        QCOMPARE(m_quick.text("hudTitle"), QString("PUBLIC"));
        QCOMPARE(m_quick.text("hudCount"), QString("6 riding"));
        QCOMPARE(m_quick.text("hudJersey"), QString("Bo"));
        QCOMPARE(m_quick.text("hudSprint"), QString("Sprint in 3.2 km"));
        // Waits for one row to appear, because the loop below looks for the others at once,
        // without waiting.
        QTRY_VERIFY(m_quick.shown("rider b"));
        QStringList shown;
        for (const QString id : {"a", "b", "c", "d", "e"}) {
            if (pm::test::findItem(m_quick.root(), "rider " + id))
                shown << id;
        }
        // The nearest three by size of gap are Bo (10), Ana (25) and Dee (40); Cy at 300 and Eli
        // at 900 get no row. The list is in the order of the loop, not of the rows on the card.
        QCOMPARE(shown, (QStringList{"a", "b", "d"}));
        // 4990 − 1000 is 3990, more than half of the 4000 m lap, so Bo counts as 10 m behind.
        QCOMPARE(test::needItem(m_quick.item("rider b"), "gap")->property("text").toString(), QString("-10 m"));
        QVERIFY(test::screenshot(m_quick.window.get(), "online-hud-five-riders.png", 200));

        // The spy has to exist before the click, or the signal would go unrecorded.
        QSignalSpy cheers(&m_hud, &OnlineHudModel::cheerRequested);
        // The click lands 13 pixels in from the row's right edge at half its height. mouseClick
        // expects window coordinates, hence mapToScene.
        QQuickItem *row = m_quick.item("rider d");
        QTest::mouseClick(m_quick.window.get(), Qt::LeftButton, {},
                          row->mapToScene(QPointF(row->width() - 13, row->height() / 2)).toPoint());
        QCOMPARE(cheers.size(), 1);
        QCOMPARE(cheers.first().first().toString(), QString("d"));
    }

    // What shows under the header: nothing before the room state, then the cheer line, else
    // the route row on a GPX route or the sprint block on a built-in world.
    void partsShown_data()
    {
        QTest::addColumn<bool>("state");
        QTest::addColumn<QString>("cheer");
        QTest::addColumn<bool>("route");
        QTest::addColumn<QString>("shown");
        QTest::newRow("joining") << false << "" << false << "";
        QTest::newRow("joining, cheered") << false << "Ana cheered you!" << true << "";
        QTest::newRow("world") << true << "" << false << "sprint riders";
        QTest::newRow("route") << true << "" << true << "route riders";
        QTest::newRow("cheered on a world") << true << "Ana cheered you!" << false << "cheer riders";
        QTest::newRow("cheered on a route") << true << "Ana cheered you!" << true << "cheer riders";
    }
    void partsShown()
    {
        QFETCH(bool, state);
        QFETCH(QString, cheer);
        QFETCH(bool, route);
        OnlineHudInput in = demoRoom();
        // Riders and any cheer remain in the input, yet nothing may show while the state is
        // absent.
        if (!state)
            in.state.reset();
        in.cheerMessage = cheer;
        if (route)
            in.world = RideWorld::route(test::straightRoute(QString("a").repeated(32), QString("b").repeated(32), "Elbe ride"));
        // A new model for each data row keeps an earlier row's cheer or route from carrying over.
        OnlineHudModel hud;
        hud.update(in);
        QStringList shown;
        if (hud.showsCheer())
            shown << "cheer";
        if (hud.showsRouteRow())
            shown << "route";
        if (hud.showsSprintBlock())
            shown << "sprint";
        if (hud.showsRiders())
            shown << "riders";
        // The names are joined in the order of the checks above, so the expected column must list
        // them that way; no parts give an empty string.
        QTEST(shown.join(' '), "shown");
    }

    // The rows follow the riders one by one: figures change in place, a rider who passes
    // another moves, one who drops out of the nearest three is replaced.
    void ridersChangeRowByRow()
    {
        OnlineHudModel hud;
        OnlineHudInput in = demoRoom();
        hud.update(in);
        // Attached after the first update, so the log holds changes to existing rows and not the
        // initial filling.
        test::RowSignals rows(*hud.riders());
        QCOMPARE(rows.column("riderId"), (QVariantList{"b", "a", "d"}));
        QCOMPARE(rows.column("gap"), (QVariantList{"-10 m", "+25 m", "-40 m"}));
        in.riders[0].watts = 300; // Ana
        hud.update(in);
        // Ana is row 1, behind Bo, since 25 m is farther than 10 m. take() also empties the log,
        // so each comparison sees one update's signals.
        QCOMPARE(rows.take(), QStringList{"change 1 watts"});
        in.riders[3].distance = 1002; // Dee passes Bo and Ana: +2 m
        hud.update(in);
        // The move comes first, so the gap change is reported at Dee's new row 0 and not at the
        // old row 2.
        QCOMPARE(rows.take(), (QStringList{"move 2>0", "change 0 gap"}));
        QCOMPARE(rows.column("riderId"), (QVariantList{"d", "b", "a"}));
        // Her gap becomes +1500, so Cy at +300 is now third after Dee (+2) and Bo (−10). A
        // different rider means a remove and an insert, not a change in place.
        in.riders[0].distance = 2500; // Ana rides away; Cy is nearer
        hud.update(in);
        QCOMPARE(rows.take(), (QStringList{"remove 2", "insert 2"}));
        QCOMPARE(rows.column("name"), (QVariantList{"Dee", "Bo", "Cy"}));
        QCOMPARE(rows.column("cheerLabel").size(), 3);
    }

    void cheerLineReplacesSprintBlock()
    {
        OnlineHudInput in = demoRoom();
        in.cheerMessage = QStringLiteral("Ana cheered you!");
        m_hud.update(in);
        QVERIFY(!m_quick.shown("hudSprint"));
        // The cheer takes the place of the sprint block but must leave the rider rows standing.
        QVERIFY(m_quick.shown("rider a"));
    }

    void noWarnings()
    {
        // Test slots run in the order of declaration, so this one has to stay last to cover the
        // warnings of the tests before it.
        QVERIFY2(m_quick.warnings.isEmpty(), qPrintable(QDebug::toString(m_quick.warnings)));
    }
};

QTEST_MAIN(TestOnlineHud)
#include "tst_online_hud.moc"
