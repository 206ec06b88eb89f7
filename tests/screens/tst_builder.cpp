/*
 * Drives a Builder over an in-memory session and checks its draft, selection, texts and
 * confirmation steps after each operation. Tests that need a given list of intervals get their
 * builder from builderWith(), which also attaches the model checks to its rows. Slots ending in
 * _data supply the rows for the test of the same name. Row operations such as remove() and pick()
 * take an index from zero, while the selection, select() and the scroll requests count from one.
 * Scrolls from loading and select() arrive through the event loop, so tests wait for them with the
 * QTRY macros.
 */
#include "TestSession.h"

#include "screens/Builder.h"
#include "screens/BuilderTexts.h"
#include "support/ModelTesters.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <limits>

using namespace pm;
using namespace pm::screens;

// Lets an IntervalSet travel through addColumn() and QFETCH as a test data column.
Q_DECLARE_METATYPE(pm::screens::IntervalSet)

namespace {

// Intervals named A, B, C, … with distinct ids.
QList<Interval> lettered(int count)
{
    // The letter starts over after Z, so the number keeps the names apart: index 26 gives "A26",
    // not a second "A0".
    QList<Interval> blocks;
    for (int i = 0; i < count; ++i)
        blocks << Interval::make(QString(QChar('A' + i % 26)) + QString::number(i), 60, 100);
    return blocks;
}

QStringList names(const QList<Interval> &blocks)
{
    QStringList out;
    for (const Interval &b : blocks)
        out << b.name;
    return out;
}

Workout workoutOf(const QList<Interval> &blocks, const QString &name = QStringLiteral("Test"))
{
    return Workout{QUuid::createUuid(), name, blocks};
}

// The status line of a draft with nothing wrong, used below as the expected text for valid input.
const QString fine = buildertext::dragHint;

} // namespace

class TestBuilder : public QObject
{
    Q_OBJECT

private:
    TestSession session;
    // Qt's checks over the interval rows of every builder a test makes, through all its edits.
    test::ModelTesters models;

    // A shown builder holding `blocks`, loaded as its baseline.
    std::unique_ptr<Builder> builderWith(const QList<Interval> &blocks)
    {
        auto b = std::make_unique<Builder>(&session);
        // Watched before the first load, so the row changes that load() makes are checked as well.
        models.watch(b->rows());
        b->captureBaseline();
        b->load(workoutOf(blocks));
        return b;
    }

private slots:
    // QTest runs this before each test function and before each data row, so workouts saved or an
    // FTP changed by one test do not reach the next.
    void init() { session = TestSession(); }

    void freshBuilder()
    {
        Builder b(&session);
        QCOMPARE(b.draft().name, QStringLiteral("New workout"));
        QCOMPARE(names(b.draft().blocks), (QStringList{"Warm up", "Tempo", "Cool down"}));
        QCOMPARE(b.draft().blocks.at(0).seconds, 180);
        QCOMPARE(b.draft().blocks.at(1).percent, 85);
        QCOMPARE(b.draft().blocks.at(2).absolute, false);
        // An IntervalSet reads first, last, copies, with both ends counted from one: this is the
        // second interval, Tempo, once.
        QCOMPARE(b.selection(), (IntervalSet{2, 2, 1}));
        QCOMPARE(b.statusText(), fine);
        QCOMPARE(b.totalText(), QStringLiteral("10:00"));
        QCOMPARE(b.countText(), QStringLiteral("3 / 100"));
        QCOMPARE(b.insertSetText(), QStringLiteral("Insert set"));
        // Without a baseline there is nothing to compare with, and the draft counts as edited
        // until captureBaseline() is called.
        QVERIFY(!b.baseline());
        QVERIFY(b.hasUnsavedEdits());
        b.captureBaseline();
        QVERIFY(!b.hasUnsavedEdits());
    }

    // The ends count from one and are both included, so a set adds copies × (last − first + 1)
    // intervals and the total may reach 100 but not pass it: 96 + 2 × 2 = 100 is allowed, 96 + 3 ×
    // 2 = 102 is not.
    void canInsertSet_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("copies");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("99, one more") << 99 << 1 << 1 << 1 << true;
        QTest::newRow("100, none") << 100 << 1 << 1 << 1 << false;
        QTest::newRow("96, 2 × 2 makes 100") << 96 << 1 << 2 << 2 << true;
        QTest::newRow("96, 3 × 2 passes 100") << 96 << 1 << 2 << 3 << false;
        QTest::newRow("first 0") << 5 << 0 << 2 << 1 << false;
        QTest::newRow("last before first") << 5 << 3 << 2 << 1 << false;
        QTest::newRow("last past the end") << 5 << 2 << 6 << 1 << false;
        QTest::newRow("no copies") << 5 << 2 << 3 << 0 << false;
        // Adding 5 to the largest int overflows, so the limit check must not compute the new total
        // in plain int arithmetic.
        QTest::newRow("huge copies") << 5 << 1 << 1 << std::numeric_limits<int>::max() << false;
    }
    void canInsertSet()
    {
        QFETCH(int, count);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, copies);
        QFETCH(bool, allowed);
        QList<Interval> blocks = lettered(count);
        // A refused insert must leave the list exactly as it was, so the original is kept for
        // comparison.
        const QList<Interval> before = blocks;
        QCOMPARE(Builder::canInsertSet(blocks, first, last, copies), allowed);
        QCOMPARE(Builder::insertSet(blocks, first, last, copies), allowed);
        if (allowed)
            QCOMPARE(blocks.size(), count + copies * (last - first + 1));
        else
            QCOMPARE(blocks, before);
    }

    // Copies go directly behind the range they repeat, not to the end: two copies of B1 C2 stand
    // before D3, giving 5 + 2 × 2 = 9 intervals.
    void insertSetOrderAndIds()
    {
        QList<Interval> blocks = lettered(5);
        const QList<Interval> before = blocks;
        QVERIFY(Builder::insertSet(blocks, 2, 3, 2));
        QCOMPARE(names(blocks), (QStringList{"A0", "B1", "C2", "B1", "C2", "B1", "C2", "D3", "E4"}));
        QSet<QUuid> ids;
        for (const Interval &b : blocks)
            ids.insert(b.id);
        // As many different ids as intervals means that each copy received an id of its own.
        QCOMPARE(ids.size(), 9);
        // Indexes 3 and 5 hold the two copies of B1, which was at index 1 before.
        for (int i : {3, 5}) {
            QCOMPARE(blocks.at(i).seconds, before.at(1).seconds);
            QCOMPARE(blocks.at(i).percent, before.at(1).percent);
        }
    }

    void insertSelectedSet()
    {
        auto b = builderWith(lettered(5));
        // pick() takes indexes from zero, so 1 and 2 select intervals 2 to 3.
        b->pick(Builder::FirstEnd, 1);
        b->pick(Builder::LastEnd, 2);
        b->setCopies(2);
        QCOMPARE(b->selection(), (IntervalSet{2, 3, 2}));
        b->insertSelectedSet();
        QCOMPARE(names(b->draft().blocks), (QStringList{"A0", "B1", "C2", "B1", "C2", "B1", "C2", "D3", "E4"}));
        // The selection moves to the first inserted copy, right after the old last end (3 + 1 =
        // 4), and the copies fall back to 1.
        QCOMPARE(b->selection(), (IntervalSet{4, 4, 1}));

        // In a full list even one copy is too many: the button text says so, and the insert
        // changes neither the list nor the selection.
        auto full = builderWith(lettered(100));
        QCOMPARE(full->insertSetText(), QStringLiteral("Over 100"));
        full->pick(Builder::FirstEnd, 4);
        const IntervalSet kept = full->selection();
        full->insertSelectedSet();
        QCOMPARE(full->count(), 100);
        QCOMPARE(full->selection(), kept);
    }

    // Each operation on n lettered intervals, then the selection and the order.
    void operations_data()
    {
        // Here i counts from zero and the selected column from one. Removing index 4 of five
        // leaves four intervals, so the selection falls back to 4, the new last one.
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("i");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("order");
        QTest::newRow("remove last of five") << 5 << "remove" << 4 << 4 << "A0 B1 C2 D3";
        QTest::newRow("remove first") << 5 << "remove" << 0 << 1 << "B1 C2 D3 E4";
        QTest::newRow("remove middle") << 5 << "remove" << 2 << 3 << "A0 B1 D3 E4";
        // The last remaining interval cannot be removed, so a draft does not become empty this
        // way.
        QTest::newRow("remove the only one") << 1 << "remove" << 0 << 1 << "A0";
        QTest::newRow("move 3 up") << 5 << "moveUp" << 2 << 2 << "A0 C2 B1 D3 E4";
        QTest::newRow("move 3 down") << 5 << "moveDown" << 2 << 4 << "A0 B1 D3 C2 E4";
        // A move past either end does nothing, and the selection stays on interval 1, where
        // loading put it.
        QTest::newRow("move first up") << 5 << "moveUp" << 0 << 1 << "A0 B1 C2 D3 E4";
        QTest::newRow("move last down") << 5 << "moveDown" << 4 << 1 << "A0 B1 C2 D3 E4";
        QTest::newRow("duplicate 2") << 5 << "duplicate" << 1 << 3 << "A0 B1 B1 C2 D3 E4";
        // An empty order skips the comparison of names; the unchanged selection is what shows the
        // refusal.
        QTest::newRow("duplicate at 100") << 100 << "duplicate" << 1 << 1 << "";
        QTest::newRow("add") << 5 << "add" << 0 << 6 << "A0 B1 C2 D3 E4 Effort";
    }
    void operations()
    {
        QFETCH(int, count);
        QFETCH(QString, op);
        QFETCH(int, i);
        QFETCH(int, selected);
        QFETCH(QString, order);
        auto b = builderWith(lettered(count));
        // Read before the operation, because the id is what identifies the interval once it has
        // moved. Each data row therefore needs a valid i, even "add", which does not use it
        // otherwise.
        const QUuid moved = b->draft().blocks.at(i).id;
        if (op == "remove")
            b->remove(i);
        else if (op == "moveUp")
            b->moveUp(i);
        else if (op == "moveDown")
            b->moveDown(i);
        else if (op == "duplicate")
            b->duplicate(i);
        else
            b->addInterval();
        QCOMPARE(b->selection(), (IntervalSet{selected, selected, 1}));
        if (!order.isEmpty())
            QCOMPARE(names(b->draft().blocks).join(' '), order);
        // Refused moves leave the selection at 1 while i may point elsewhere, so only moves that
        // took place are checked for carrying the selection along.
        if (op.startsWith("move") && selected != 1)
            QCOMPARE(b->draft().blocks.at(selected - 1).id, moved);
        // The selection must not point past the end of the list, whatever the operation did.
        QVERIFY(b->selection().last <= b->count());
    }

    void addUpToTheLimit()
    {
        auto b = builderWith(lettered(99));
        QVERIFY(b->canAdd());
        b->addInterval();
        QCOMPARE(b->count(), 100);
        QCOMPARE(b->selection(), (IntervalSet{100, 100, 1}));
        // This refers into the draft's own list, so it is read only before the next edit, which
        // could move the storage.
        const Interval &added = b->draft().blocks.last();
        QCOMPARE(added.name, QStringLiteral("Effort"));
        QCOMPARE(added.seconds, 60);
        QCOMPARE(added.percent, 100);
        QVERIFY(!added.absolute);
        QVERIFY(!b->canAdd());
        // At 100 intervals both ways of adding one are silently ignored.
        b->addInterval();
        b->duplicate(0);
        QCOMPARE(b->count(), 100);
    }

    // The two sets count from one, and i counts from zero. An end that crosses the other takes it
    // along: moving the first end of {2, 3, 4} to index 4 gives {5, 5, 4}. The number of copies is
    // kept.
    void pick_data()
    {
        QTest::addColumn<IntervalSet>("before");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("i");
        QTest::addColumn<IntervalSet>("after");
        QTest::newRow("first beyond last") << IntervalSet{2, 3, 4} << int(Builder::FirstEnd) << 4 << IntervalSet{5, 5, 4};
        QTest::newRow("last before first") << IntervalSet{3, 4, 1} << int(Builder::LastEnd) << 0 << IntervalSet{1, 1, 1};
        QTest::newRow("first inside") << IntervalSet{2, 4, 3} << int(Builder::FirstEnd) << 2 << IntervalSet{3, 4, 3};
        QTest::newRow("last outward") << IntervalSet{2, 3, 1} << int(Builder::LastEnd) << 5 << IntervalSet{2, 6, 1};
    }
    void pick()
    {
        QFETCH(IntervalSet, before);
        QFETCH(int, end);
        QFETCH(int, i);
        QFETCH(IntervalSet, after);
        auto b = builderWith(lettered(6));
        b->pick(Builder::FirstEnd, before.first - 1);
        b->pick(Builder::LastEnd, before.last - 1);
        b->setCopies(before.copies);
        QCOMPARE(b->selection(), before);
        // Created after the preparing picks, so it counts the tested pick alone. The scroll posted
        // by loading cannot interfere, as no events are processed before the checks.
        QSignalSpy scrolled(b.get(), &Builder::scrollRequested);
        b->pick(Builder::End(end), i);
        QCOMPARE(b->selection(), after);
        // The picker scrolls at once.
        QCOMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.at(0).at(0).toInt(), i + 1);
    }

    void selectScrollsOnTheNextTurn()
    {
        auto b = builderWith(lettered(5));
        QSignalSpy scrolled(b.get(), &Builder::scrollRequested);
        const auto rows = [&] {
            QList<int> out;
            for (const QList<QVariant> &args : std::as_const(scrolled))
                out << args.at(0).toInt();
            return out;
        };
        // Loading selected the first row, and posted its scroll as well.
        QTRY_COMPARE(rows(), QList<int>{1});
        // Drops the scroll from loading, so the counts below belong to select() alone.
        scrolled.clear();
        b->setCopies(3);
        b->select(4);
        // Selecting a row collapses the set to that row and resets the copies from 3 to 1.
        QCOMPARE(b->selection(), (IntervalSet{4, 4, 1}));
        // Nothing may be emitted inside select() itself; the QTRY line below then runs the event
        // loop until the scroll arrives.
        QCOMPARE(scrolled.size(), 0);
        QTRY_COMPARE(scrolled.size(), 1);
        QCOMPARE(scrolled.at(0).at(0).toInt(), 4);
        // With five intervals only 1 to 5 exist, so 0, 6 and -1 are ignored and the selection
        // stays.
        for (int n : {0, 6, -1}) {
            b->select(n);
            QCOMPARE(b->selection(), (IntervalSet{4, 4, 1}));
        }
        // Then a row that exists: its scroll is posted after anything the others posted.
        b->select(2);
        QTRY_VERIFY(rows().endsWith(2));
        // Exactly these two: the refused selections posted no scroll.
        QCOMPARE(rows(), (QList<int>{4, 2}));
    }

    // Each row replaces the third of four valid intervals, so a wrong value there must be reported
    // as interval 3.
    void statusText_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<QString>("workoutName");
        QTest::addColumn<QString>("text");
        const QString bad3 = QStringLiteral("Check interval 3. Use a name up to 28 characters, 5–10,800 s and 20–250% FTP or 30–800 W.");
        const QString name28 = QString(28, 'x');
        QTest::newRow("name of 28") << name28 << 60ll << 100ll << false << "W" << fine;
        QTest::newRow("name of 29") << QString(29, 'x') << 60ll << 100ll << false << "W" << bad3;
        // Each emoji takes two UTF-16 units, so this name has a QString size of 56. It passes
        // because the limit counts characters, not units.
        QTest::newRow("28 emoji") << QString("🚴").repeated(28) << 60ll << 100ll << false << "W" << fine;
        QTest::newRow("spaces only") << "   " << 60ll << 100ll << false << "W" << bad3;
        QTest::newRow("4 s") << "x" << 4ll << 100ll << false << "W" << bad3;
        QTest::newRow("10,800 s") << "x" << 10800ll << 100ll << false << "W" << fine;
        QTest::newRow("250 %") << "x" << 60ll << 250ll << false << "W" << fine;
        // The same 251 is too much as a percentage but fine in watts, as in the next row, so the
        // range depends on the absolute flag.
        QTest::newRow("251 %") << "x" << 60ll << 251ll << false << "W" << bad3;
        QTest::newRow("251 W") << "x" << 60ll << 251ll << true << "W" << fine;
        QTest::newRow("800 W") << "x" << 60ll << 800ll << true << "W" << fine;
        QTest::newRow("801 W") << "x" << 60ll << 801ll << true << "W" << bad3;
        QTest::newRow("25 W") << "x" << 60ll << 25ll << true << "W" << bad3;
        // With both faults present the interval is reported, not the workout name.
        QTest::newRow("bad interval before bad name") << "x" << 4ll << 100ll << false << "" << bad3;
        QTest::newRow("workout name of 41") << "x" << 60ll << 100ll << false << QString(41, 'w')
                                            << "Use a workout name of 1–40 characters.";
        // Spaces and line breaks alone do not count as a name, although the string is not empty.
        QTest::newRow("workout name of spaces") << "x" << 60ll << 100ll << false << "  \n"
                                                << "Use a workout name of 1–40 characters.";
        QTest::newRow("workout name of 40") << "x" << 60ll << 100ll << false << QString(40, 'w') << fine;
    }
    void statusText()
    {
        QFETCH(QString, name);
        QFETCH(qint64, seconds);
        QFETCH(qint64, percent);
        QFETCH(bool, absolute);
        QFETCH(QString, workoutName);
        QFETCH(QString, text);
        QList<Interval> blocks = lettered(4);
        blocks[2] = Interval::make(name, seconds, percent, absolute);
        const Workout w = workoutOf(blocks, workoutName);
        QCOMPARE(Builder::statusText(w), text);
        // The text and isValid() must agree: a workout is valid exactly when the hint is shown.
        QCOMPARE(w.isValid(), text == fine);
    }

    void rowEditsAndWatts()
    {
        // Set before the builder is made. At an FTP of 200, 85% reads 170 W, while the absolute 30
        // stays 30 W.
        session.lib.riders.first().ftp = 200;
        auto b = builderWith({Interval::make("a", 60, 85), Interval::make("b", 60, 30, true)});
        IntervalRows *rows = b->rows();
        QCOMPARE(rows->data(rows->index(0), IntervalRows::WattsTextRole).toString(), QStringLiteral("170 W"));
        QCOMPARE(rows->data(rows->index(1), IntervalRows::WattsTextRole).toString(), QStringLiteral("30 W"));

        // 251 % is shown and reported; switching to watts makes it valid as it stands.
        b->setIntervalPercentText(0, "251");
        // A value outside the range is kept as typed, not clamped, so the status can point to it;
        // the watts column shows a dash meanwhile.
        QCOMPARE(b->draft().blocks.at(0).percent, 251);
        QCOMPARE(rows->data(rows->index(0), IntervalRows::WattsTextRole).toString(), QStringLiteral("–"));
        QVERIFY(b->statusText().startsWith("Check interval 1."));
        QVERIFY(!b->isValid());
        b->setIntervalAbsolute(0, true);
        QCOMPARE(rows->data(rows->index(0), IntervalRows::WattsTextRole).toString(), QStringLiteral("251 W"));
        QCOMPARE(b->statusText(), fine);

        // An hour and more reads h:mm:ss; an over-long interval counts as 10,800 s.
        b->setIntervalSeconds(1, "20000");
        QCOMPARE(b->draft().blocks.at(1).seconds, 20000);
        // 60 s plus the capped 10,800 s is 10,860 s, or 3:01:00; the draft itself keeps the
        // 20,000.
        QCOMPARE(b->totalText(), QStringLiteral("3:01:00"));
        QCOMPARE(rows->data(rows->index(1), IntervalRows::WattsTextRole).toString(), QStringLiteral("–"));

        // Text that is not a 32-bit whole number leaves the value.
        b->setIntervalSeconds(1, "");
        b->setIntervalSeconds(1, "99999999999");
        b->setIntervalSeconds(1, "12.5");
        QCOMPARE(b->draft().blocks.at(1).seconds, 20000);
        // A negative whole number does parse, so it is stored like other out-of-range values.
        b->setIntervalSeconds(1, "-3");
        QCOMPARE(b->draft().blocks.at(1).seconds, -3);
    }

    // Edits are found by comparing the draft with the baseline, not by a flag set on each change,
    // so undoing a change by hand makes the draft count as unedited again.
    void unsavedEdits()
    {
        Builder b(&session);
        models.watch(b.rows());
        QVERIFY(b.hasUnsavedEdits());
        b.captureBaseline();
        QVERIFY(!b.hasUnsavedEdits());

        // A name typed and deleted again is no edit.
        b.setName("New workoutX");
        QVERIFY(b.hasUnsavedEdits());
        b.setName("New workout");
        QVERIFY(!b.hasUnsavedEdits());
        b.setIntervalName(0, "Warm up!");
        QVERIFY(b.hasUnsavedEdits());
        b.setIntervalName(0, "Warm up");
        QVERIFY(!b.hasUnsavedEdits());

        // A target changed and changed back.
        b.setIntervalPercentText(1, "90");
        QVERIFY(b.hasUnsavedEdits());
        b.setIntervalPercentText(1, "85");
        QVERIFY(!b.hasUnsavedEdits());

        // Order counts: moving down and back up again is no edit; moving once is.
        b.moveDown(0);
        QVERIFY(b.hasUnsavedEdits());
        // The first interval now sits at index 1, so moving that index up restores the order.
        b.moveUp(1);
        QVERIFY(!b.hasUnsavedEdits());
        // The selection is view state, not an edit.
        b.select(3);
        b.setCopies(5);
        QVERIFY(!b.hasUnsavedEdits());
    }

    void confirmBeforeReplacingEdits()
    {
        Builder b(&session);
        models.watch(b.rows());
        b.captureBaseline();

        // Straight after opening, a preset loads at once, as a copy with a new id.
        b.loadPreset(0);
        QVERIFY(!b.confirming());
        const Workout &preset = Workout::sweetSpot();
        QCOMPARE(b.draft().name, preset.name + " copy");
        QCOMPARE(b.draft().name, QStringLiteral("Sweet spot · 3 × 6 copy"));
        QVERIFY(b.draft().id != preset.id);
        QCOMPARE(b.draft().blocks, preset.blocks);
        QCOMPARE(b.selection(), (IntervalSet{1, 1, 1}));
        QVERIFY(!b.hasUnsavedEdits());

        // With an edit, loading asks first; "Keep editing" changes nothing.
        b.setIntervalSeconds(2, "77");
        // Moves the selection off the first row, so that a load which went through by mistake
        // would show as {1, 1, 1}.
        b.select(3);
        // A copy by value, taken before the request, to prove that neither asking nor declining
        // touches the draft.
        const Workout edited = b.draft();
        b.newWorkout();
        QVERIFY(b.confirming());
        QCOMPARE(b.pending()->name, QStringLiteral("New workout"));
        QCOMPARE(b.discardMessage(), QStringLiteral("Loading “New workout” will replace your current edits."));
        b.keepEditing();
        QVERIFY(!b.confirming());
        QVERIFY(!b.pending());
        QCOMPARE(b.draft(), edited);
        QCOMPARE(b.selection(), (IntervalSet{3, 3, 1}));

        // "Discard and load" loads the pending workout, which becomes the baseline.
        b.loadPreset(2);
        QVERIFY(b.confirming());
        b.discardAndLoad();
        QVERIFY(!b.confirming());
        QCOMPARE(b.draft().name, QStringLiteral("Quick spins · 5 × 30s copy"));
        QVERIFY(!b.hasUnsavedEdits());
        QCOMPARE(b.selection(), (IntervalSet{1, 1, 1}));

        // No question this time: the load above became the baseline, so there are no edits to
        // lose.
        b.newWorkout();
        QVERIFY(!b.confirming());
        // A new workout holds a single warm-up, unlike the three intervals a fresh builder starts
        // with.
        QCOMPARE(names(b.draft().blocks), QStringList{"Warm up"});
        QCOMPARE(b.draft().blocks.at(0).seconds, 180);
        QCOMPARE(b.draft().blocks.at(0).percent, 55);
    }

    void newIdSelectsFirstAfterShown()
    {
        auto b = builderWith(lettered(5));
        b->select(4);
        QSignalSpy scrolled(b.get(), &Builder::scrollRequested);
        b->loadPreset(1);
        // The selection changes within the call; only the scroll comes later.
        QCOMPARE(b->selection(), (IntervalSet{1, 1, 1}));
        QTRY_VERIFY(!scrolled.isEmpty());
        // Scrolls posted by the earlier load and select(4) may arrive in the same turn, so only
        // the last one is compared.
        QCOMPARE(scrolled.last().at(0).toInt(), 1);
    }

    void saveReplacesSavedAndAppendsCopies()
    {
        Builder b(&session);
        models.watch(b.rows());
        b.captureBaseline();
        b.save();
        QCOMPARE(session.lib.workouts.size(), 1);
        // TestSession does not announce its saves, so the test tells the builder itself before
        // reading the saved names.
        b.libraryChanged();
        QCOMPARE(b.savedNames(), QStringList{"New workout"});

        b.requestLoadSaved(0);
        b.setName("Renamed");
        b.save();
        // A loaded workout keeps its id, and the session replaces by id, so the renamed draft
        // takes the place of the old entry.
        QCOMPARE(session.lib.workouts.size(), 1);
        QCOMPARE(session.lib.workouts.at(0).name, QStringLiteral("Renamed"));

        b.discardAndLoad(); // nothing pending: no effect
        QCOMPARE(b.draft().name, QStringLiteral("Renamed"));
        b.loadPreset(0);
        // Answers the question if loading raised one; otherwise it has no effect, as shown above.
        b.discardAndLoad();
        b.save();
        QCOMPARE(session.lib.workouts.size(), 2);
        // The copy carries an id of its own, so saving adds it as a second entry and cannot be
        // taken for the preset.
        QVERIFY(!Workout::isBuiltIn(session.lib.workouts.at(1).id));

        // An invalid draft is never saved.
        b.setName(" ");
        b.save();
        // The three are the first save, the renamed one and the preset copy; the blank name added
        // none.
        QCOMPARE(session.saved.size(), 3);
    }

    void repeatedIntervalIds()
    {
        Interval a = Interval::make("a", 60, 100);
        Interval b2 = Interval::make("b", 60, 120);
        // Three intervals with one shared id could not be told apart by edits that look them up by
        // id.
        b2.id = a.id;
        Interval c = Interval::make("c", 60, 140);
        c.id = a.id;
        session.lib.workouts << workoutOf({a, b2, c}, "Repeats");
        Builder b(&session);
        models.watch(b.rows());
        b.captureBaseline();
        b.requestLoadSaved(0);
        const QList<Interval> &blocks = b.draft().blocks;
        QCOMPARE(names(blocks), (QStringList{"a", "b", "c"}));
        QCOMPARE(blocks.at(0).id, a.id);
        // The first holder keeps the id and the later ones get new ones, each different from the
        // rest.
        QVERIFY(blocks.at(1).id != a.id);
        QVERIFY(blocks.at(2).id != a.id && blocks.at(2).id != blocks.at(1).id);
        // Handing out new ids while loading does not count as an edit, and the workout's own id
        // stays as saved.
        QVERIFY(!b.hasUnsavedEdits());
        QCOMPARE(b.draft().id, session.lib.workouts.at(0).id);

        // Edits by id reach the right interval.
        b.setPercent(blocks.at(2).id, 150);
        QCOMPARE(b.draft().blocks.at(0).percent, 100);
        QCOMPARE(b.draft().blocks.at(2).percent, 150);
        b.moveDown(1);
        QCOMPARE(names(b.draft().blocks), (QStringList{"a", "c", "b"}));
        QCOMPARE(b.selection(), (IntervalSet{3, 3, 1}));
    }

    // The drag is given in watts and becomes a share of FTP for relative intervals: 25 W at an FTP
    // of 250 is 10%, so 100 becomes 110. Absolute intervals add the watts directly, 790 + 20 =
    // 810, and stop at 800.
    void draggedPercent_data()
    {
        QTest::addColumn<qint64>("percent");
        QTest::addColumn<bool>("absolute");
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<qint64>("ftp");
        QTest::addColumn<double>("delta");
        QTest::addColumn<qint64>("result");
        const double inf = std::numeric_limits<double>::infinity();
        QTest::newRow("relative +25 W at 250") << 100ll << false << 60ll << 250ll << 25.0 << 110ll;
        QTest::newRow("absolute stops at 800") << 790ll << true << 60ll << 250ll << 20.0 << 800ll;
        // −30 W at 200 is −15%, which would give 6, so the lower limit of 20 applies.
        QTest::newRow("relative clamps at 20") << 21ll << false << 60ll << 200ll << -30.0 << 20ll;
        // An interval that is already invalid, here by its 4 s, comes back unchanged.
        QTest::newRow("4 s interval") << 100ll << false << 4ll << 250ll << 50.0 << 100ll;
        QTest::newRow("half rounds away from zero") << 100ll << false << 60ll << 200ll << 1.0 << 101ll;
        // −1 W at 200 is −0.5%. The change is rounded before it is added, to −1, which gives 99;
        // rounding the sum 99.5 would give 100.
        QTest::newRow("negative half") << 100ll << false << 60ll << 200ll << -1.0 << 99ll;
        // No share of an FTP of zero can be computed, so the value stays. Infinite and NaN drags
        // are likewise ignored, not clamped.
        QTest::newRow("FTP 0") << 100ll << false << 60ll << 0ll << 50.0 << 100ll;
        QTest::newRow("infinite drag") << 100ll << false << 60ll << 250ll << inf << 100ll;
        QTest::newRow("NaN drag") << 100ll << false << 60ll << 250ll << std::nan("") << 100ll;
        // Finite but far beyond a 64-bit integer, so the limit must be applied before the
        // conversion to a whole number.
        QTest::newRow("huge drag") << 100ll << false << 60ll << 1ll << 1e300 << 250ll;
        QTest::newRow("full height at 325") << 100ll << false << 60ll << 250ll << 325.0 << 230ll;
    }
    void draggedPercent()
    {
        QFETCH(qint64, percent);
        QFETCH(bool, absolute);
        QFETCH(qint64, seconds);
        QFETCH(qint64, ftp);
        QFETCH(double, delta);
        QFETCH(qint64, result);
        const Interval interval = Interval::make("x", seconds, percent, absolute);
        // The full name is needed because the test slot of the same name hides the function inside
        // this class.
        QCOMPARE(pm::screens::draggedPercent(interval, ftp, delta), result);
    }
};

// Runs the tests under a QCoreApplication, which provides the event loop the QTRY macros need
// without a display. The moc include below is required because a Q_OBJECT class is defined in this
// source file.
QTEST_GUILESS_MAIN(TestBuilder)
#include "tst_builder.moc"
