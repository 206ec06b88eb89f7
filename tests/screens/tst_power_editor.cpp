/*
 * Tests the power editor at two levels. The free functions for the ceiling, the bar under a point
 * and the layout are called directly with numbers, then a live editor in a window is dragged with
 * mouse events. There the press picks the bar and selects its interval, the moves turn vertical
 * distance into a new target in the builder's draft, and the release ends the drag and lets the
 * scale follow. The drag tests begin with show(), which sets up session, builder, window and
 * editor together.
 */
#include "TestSession.h"

#include "screens/Builder.h"
#include "screens/PowerEditor.h"
#include "ui/Palette.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

using namespace pm;
using namespace pm::screens;

namespace {
// Gives each workout a fresh id, so that one test's workout is not taken for another's.
Workout workoutOf(const QList<Interval> &blocks) { return Workout{QUuid::createUuid(), "Test", blocks}; }
} // namespace

class TestPowerEditor : public QObject
{
    Q_OBJECT

private:
    TestSession session;
    std::unique_ptr<Builder> builder;
    std::unique_ptr<QQuickWindow> window;
    // A plain pointer to the item placed in the current window. It is valid until show() replaces
    // that window.
    PowerEditor *editor = nullptr;

    // A 300 × 110 editor (W = 236, H = 92) over a builder holding `blocks`, at FTP `ftp`.
    void show(const QList<Interval> &blocks, std::int64_t ftp)
    {
        session = TestSession();
        session.lib.riders.first().ftp = ftp;
        // The FTP is in the session before the builder is made, so the builder starts out with it.
        // pressWithoutMovement also counts on the loaded draft having no unsaved edits.
        builder = std::make_unique<Builder>(&session);
        builder->captureBaseline();
        builder->load(workoutOf(blocks));
        window = std::make_unique<QQuickWindow>();
        // Larger than the editor on both sides, so that points in the editor's margins are still
        // inside the window.
        window->resize(320, 130);
        editor = new PowerEditor(window->contentItem());
        editor->setSize(QSizeF(300, 110));
        editor->setBuilder(builder.get());
        window->show();
        QVERIFY(pm::test::waitForExposed(window.get()));
    }
    // Takes a 0-based index, while a selection counts from 1. For an absolute interval the number
    // returned is watts.
    std::int64_t percent(int i) const { return builder->draft().blocks.at(i).percent; }
    void press(QPoint p) { QTest::mousePress(window.get(), Qt::LeftButton, {}, p); }
    void move(QPoint p) { QTest::mouseMove(window.get(), p); }
    void release(QPoint p) { QTest::mouseRelease(window.get(), Qt::LeftButton, {}, p); }

private slots:
    // The ceiling is the larger of the FTP and the highest target, times 1.25, rounded up to a
    // multiple of 25 and capped at 850. With FTP 250 that is 312.5, so 325.
    void ceiling_data()
    {
        QTest::addColumn<QList<Interval>>("blocks");
        QTest::addColumn<qint64>("ftp");
        QTest::addColumn<double>("ceiling");
        QTest::newRow("FTP 250, targets below") << QList<Interval>{Interval::make("a", 60, 100), Interval::make("b", 60, 240, true)}
                                                << 250ll << 325.0;
        QTest::newRow("FTP 200, 300 W") << QList<Interval>{Interval::make("a", 60, 150)} << 200ll << 375.0;
        QTest::newRow("800 W caps at 850") << QList<Interval>{Interval::make("a", 60, 800, true)} << 200ll << 850.0;
        QTest::newRow("no intervals") << QList<Interval>{} << 250ll << 325.0;
        QTest::newRow("invalid interval counts 0") << QList<Interval>{Interval::make("a", 60, 900, true)} << 100ll << 125.0;
    }
    void ceiling()
    {
        QFETCH(QList<Interval>, blocks);
        QFETCH(qint64, ftp);
        QFETCH(double, ceiling);
        QCOMPARE(editorCeiling(blocks, ftp), ceiling);
    }

    // In a 300 wide editor the plot runs from 56 to 292. The 60 s and 180 s bars share it 1 to 3,
    // so they meet near 115. The left end belongs to the plot, the right end does not.
    void barAt_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("bar"); // -1: none
        QTest::newRow("first bar") << 100.0 << 0;
        QTest::newRow("second bar") << 200.0 << 1;
        QTest::newRow("left edge of the plot") << 56.0 << 0;
        QTest::newRow("left margin") << 30.0 << -1;
        QTest::newRow("just left of the plot") << 55.9 << -1;
        QTest::newRow("exactly the right end") << 292.0 << -1;
        QTest::newRow("right of the plot") << 297.0 << -1;
        QTest::newRow("NaN") << std::nan("") << -1;
    }
    void barAt()
    {
        QFETCH(double, x);
        QFETCH(int, bar);
        const QList<Interval> blocks{Interval::make("a", 60, 100), Interval::make("b", 180, 100)};
        const std::optional<int> hit = editorBarAt(blocks, x, 300, 110);
        // No hit is turned into -1, which no bar index can be, so one column holds both outcomes.
        QCOMPARE(hit.value_or(-1), bar);
        // The margins take 56 + 8 = 64 of the width and 18 of the height. At these sizes nothing
        // is left for the plot, and there must be no hit and no division by zero.
        QVERIFY(!editorBarAt(blocks, 100, 64, 110));
        QVERIFY(!editorBarAt(blocks, 100, 300, 18));
        QVERIFY(!editorBarAt({}, 100, 300, 110));
    }

    void layoutRules()
    {
        // Bars: 5 s (narrow), an invalid one (0 W, 4 high), a low one, a wide labelled one.
        const QList<Interval> blocks{Interval::make("narrow", 5, 200), Interval::make("bad", 4, 100),
                                     Interval::make("low", 600, 20), Interval::make("wide", 600, 100)};
        const PowerEditorLayout l = layoutPowerEditor(blocks, 250, IntervalSet{4, 4, 1}, 325, 300, 110);
        // The 92 high plot starts 9 below the top, so its lower edge is at 101.
        QCOMPARE(l.baseline, 101.0);
        QCOMPARE(l.bars.size(), 4);
        QVERIFY(!l.bars[0].labelled);
        QCOMPARE(l.bars[1].watts, 0);
        QCOMPARE(l.bars[1].rect.height(), 4.0);
        QCOMPARE(l.bars[2].watts, 50);
        QVERIFY(l.bars[2].rect.width() >= 65);
        // 50 W on a scale of 325 W is 50 × 92 / 325 = 14.2 high. The bar is wide enough for a
        // label, so it is the height that rules it out.
        QVERIFY(l.bars[2].rect.height() < 20);
        QVERIFY(!l.bars[2].labelled);
        QVERIFY(l.bars[3].labelled);
        QVERIFY(l.bars[3].selected && !l.bars[2].selected);
        QCOMPARE(l.bars[0].rect.left(), 56.0);
        // A bar ends 2 short of its slot, which leaves a gap to the next one and here to the
        // plot's right end.
        QCOMPARE(l.bars[3].rect.right(), 56.0 + 236.0 - 2.0);
        QCOMPARE(l.ftpY, 101.0 - 250.0 * 92.0 / 325.0);
        QVERIFY(l.showZero);
        // The FTP line within 18 of the baseline drops the "0 W" label.
        QVERIFY(!layoutPowerEditor(blocks, 60, {}, 325, 300, 110).showZero);

        // The selected bar is drawn opaque in its zone colour.
        QImage image(300, 110, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        paintPowerEditor(painter, l, 300, 110);
        // The painter has to be finished before the image is read, so that all drawing has reached
        // it.
        painter.end();
        const QColor zone = ui::Palette::zones().at(l.bars[3].zone);
        // Taken 12 below the bar's centre, which is still well inside it: the bar is about 71
        // high.
        const QColor seen = image.pixelColor(l.bars[3].rect.center().toPoint() + QPoint(0, 12));
        QCOMPARE(seen.rgb(), zone.rgb());
    }

    void pressWithoutMovement()
    {
        show({Interval::make("a", 60, 100), Interval::make("b", 180, 120)}, 250);
        QSignalSpy dragging(editor, &PowerEditor::draggingChanged);
        press({100, 60});
        QCOMPARE(builder->selection(), (IntervalSet{1, 1, 1}));
        QVERIFY(editor->dragging());
        release({100, 60});
        QVERIFY(!editor->dragging());
        // One signal for the press and one for the release.
        QCOMPARE(dragging.size(), 2);
        QCOMPARE(percent(0), 100);
        QVERIFY(!builder->hasUnsavedEdits());

        // The vertical start does not matter.
        press({200, 3});
        release({200, 3});
        QCOMPARE(builder->selection(), (IntervalSet{2, 2, 1}));
        QCOMPARE(percent(1), 120);
    }

    void pressInTheMargins()
    {
        show({Interval::make("a", 60, 100), Interval::make("b", 180, 120)}, 250);
        // Selecting the second interval first makes a wrong hit show, since a press on the first
        // bar would change the selection.
        builder->select(2);
        // One point in the left margin, one exactly on the right end, which is already outside,
        // and one beyond it.
        for (QPoint p : {QPoint(30, 60), QPoint(292, 60), QPoint(298, 60)}) {
            press(p);
            move(p - QPoint(0, 40));
            QVERIFY(!editor->dragging());
            release(p - QPoint(0, 40));
            QCOMPARE(builder->selection(), (IntervalSet{2, 2, 1}));
            QCOMPARE(percent(0), 100);
            QCOMPARE(percent(1), 120);
        }
    }

    void dragUpAndBack()
    {
        show({Interval::make("a", 60, 100), Interval::make("b", 180, 100)}, 250);
        QCOMPARE(editor->ceiling(), 325.0);
        press({200, 95});
        // A full plot height up adds the ceiling's worth of watts: 325 W = 130 % of 250.
        move({200, 95 - 46});
        // 46 of the 92 pixels are half the ceiling, 162.5 W, which is 65 % of 250 on top of the
        // starting 100.
        QCOMPARE(percent(1), 165);
        move({200, 95 - 92});
        QCOMPARE(percent(1), 230);
        move({230, 95 - 100});
        QCOMPARE(percent(1), 241); // 100 × 325 / 92 W = 141.3 %
        // Back to the start restores the value, whatever the path.
        move({150, 95 - 7});
        move({200, 95});
        QCOMPARE(percent(1), 100);
        // The pointer is now below the window, but the pressed button keeps the moves coming. The
        // value stops at 20, the lowest percentage.
        move({200, 95 + 200});
        QCOMPARE(percent(1), 20);
        release({200, 95 + 200});
        QCOMPARE(percent(0), 100);
    }

    void frozenCeiling()
    {
        show({Interval::make("a", 60, 100), Interval::make("b", 180, 100)}, 250);
        QCOMPARE(editor->ceiling(), 325.0);
        press({200, 95});
        move({200, 95 - 92});
        // 230 % of 250 is 575 W; the scale stays until release.
        QCOMPARE(percent(1), 230);
        // If the scale followed the draft, 575 W would raise it to 725 and the bar would shift
        // under a resting pointer.
        QCOMPARE(editor->ceiling(), 325.0);
        move({200, 95 - 92 - 20});
        QCOMPARE(percent(1), 250); // 230 + round(20 × 325 / 92 × 100 / 250) = 258 → clamped
        QCOMPARE(editor->ceiling(), 325.0);
        release({200, 95 - 112});
        QCOMPARE(editor->ceiling(), 800.0); // ⌈625 × 1.25 / 25⌉ × 25 = 800
    }

    void absoluteStopsAt800()
    {
        // 790 W puts the ceiling at its cap of 850. Moving 85 pixels up then asks for about 785 W
        // more, far past the 800 W limit.
        show({Interval::make("a", 60, 790, true)}, 250);
        press({100, 95});
        move({100, 10});
        QCOMPARE(percent(0), 800);
        QVERIFY(builder->draft().blocks.at(0).absolute);
        release({100, 10});
    }

    void invalidIntervalKeepsItsTarget()
    {
        // Four seconds is below the shortest valid duration. Such a bar can still be selected, but
        // dragging must leave its target alone.
        show({Interval::make("a", 4, 100), Interval::make("b", 60, 100)}, 250);
        press({60, 95});
        move({60, 10});
        QCOMPARE(builder->selection(), (IntervalSet{1, 1, 1}));
        QCOMPARE(percent(0), 100);
        release({60, 10});
    }

    void draggedIntervalRemovedMidDrag()
    {
        show({Interval::make("a", 60, 100), Interval::make("b", 60, 100)}, 250);
        press({100, 95});
        // The second interval moves up to index 0. The drag must not carry on with it merely
        // because it now has the index that was pressed.
        builder->remove(0);
        move({100, 10});
        QCOMPARE(builder->count(), 1);
        QCOMPARE(percent(0), 100);
        release({100, 10});
    }
};

QTEST_MAIN(TestPowerEditor)
#include "tst_power_editor.moc"
