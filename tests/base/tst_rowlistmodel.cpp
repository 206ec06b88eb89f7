/*
 * Checks which row signals setRows() sends when one list of rows replaces another, and that the
 * model then holds the new list. Short texts such as "b:2" become row maps, a recorder attached to
 * the model gathers its signals as texts, and these are compared with the expected texts in order.
 * A table drives the model that has a key; two further tests cover a model without one, and the
 * row count together with roles left out or unknown. In the table-driven test the recorder must be
 * attached after the first list is set, or the inserts of that list would be recorded too.
 */
#include "base/RowListModel.h"
#include "support/RowSignals.h"

#include <QAbstractItemModelTester>
#include <QTest>

using pm::RowListModel;

namespace {
// "a:1" is a row with id a and value 1.
QList<QVariantMap> rows(const QStringList &specs)
{
    QList<QVariantMap> out;
    // section(':', 1) takes everything after the first colon, so a value may itself hold colons.
    // Both fields are strings: "a:1" gives the text "1", not a number.
    for (const QString &spec : specs)
        out << QVariantMap{{"id", spec.section(':', 0, 0)}, {"value", spec.section(':', 1)}};
    return out;
}
} // namespace

class TestRowListModel : public QObject
{
    Q_OBJECT
private slots:
    void keyedChanges_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::newRow("same rows: nothing") << QStringList{"a:1", "b:2"} << QStringList{"a:1", "b:2"} << QStringList{};
        QTest::newRow("first rows") << QStringList{} << QStringList{"a:1", "b:2"} << QStringList{"insert 0", "insert 1"};
        QTest::newRow("one value") << QStringList{"a:1", "b:2"} << QStringList{"a:1", "b:3"}
                                   << QStringList{"change 1 value"};
        QTest::newRow("appended") << QStringList{"a:1"} << QStringList{"a:1", "b:2"} << QStringList{"insert 1"};
        QTest::newRow("inserted in the middle") << QStringList{"a:1", "c:3"} << QStringList{"a:1", "b:2", "c:3"}
                                                << QStringList{"insert 1"};
        QTest::newRow("removed") << QStringList{"a:1", "b:2", "c:3"} << QStringList{"a:1", "c:3"}
                                 << QStringList{"remove 1"};
        // Rows go from the end, so each index is still right at the moment its signal is sent.
        QTest::newRow("all gone") << QStringList{"a:1", "b:2"} << QStringList{} << QStringList{"remove 1", "remove 0"};
        // One move of the last row is expected, not two moves that push the others down.
        QTest::newRow("moved up, value kept") << QStringList{"a:1", "b:2", "c:3"} << QStringList{"c:3", "a:1", "b:2"}
                                              << QStringList{"move 2>0"};
        // The move comes first, so the change names row 0, the place the row has after moving.
        QTest::newRow("moved and changed") << QStringList{"a:1", "b:2"} << QStringList{"b:5", "a:1"}
                                           << QStringList{"move 1>0", "change 0 value"};
        QTest::newRow("replaced") << QStringList{"a:1"} << QStringList{"b:1"} << QStringList{"remove 0", "insert 0"};
        // A list that names a key twice is kept as given, row for row.
        QTest::newRow("repeated key, fewer rows") << QStringList{"a:1", "a:2"} << QStringList{"a:3"}
                                                  << QStringList{"change 0 value", "remove 1"};
        // Traced: moving row 1 to 0 gives b:2, a:1, a:3; row 1 then changes from a:1 to a:3, and
        // the surplus row 2 is removed.
        QTest::newRow("repeated key, moved") << QStringList{"a:1", "b:2", "a:3"} << QStringList{"b:2", "a:3"}
                                             << QStringList{"move 1>0", "change 1 value", "remove 2"};
        QTest::newRow("key repeated anew") << QStringList{"a:1"} << QStringList{"a:1", "a:2"} << QStringList{"insert 1"};
    }
    void keyedChanges()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QStringList, signalsSeen);
        RowListModel model({"id", "value"}, "id");
        // The tester listens to the model and turns any breach of the item model rules into a test
        // failure.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rows(before));
        pm::test::RowSignals seen(model);
        model.setRows(rows(after));
        QCOMPARE(seen.take(), signalsSeen);
        QVariantList ids, values;
        for (const QVariantMap &row : rows(after))
            ids << row.value("id"), values << row.value("value");
        QCOMPARE(seen.column("id"), ids);
        QCOMPARE(seen.column("value"), values);
        QCOMPARE(model.count(), after.size());
    }

    // Without a key, rows are matched by place: the list grows and shrinks at its end.
    void positionalChanges()
    {
        RowListModel model({"id", "value"});
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        pm::test::RowSignals seen(model);
        model.setRows(rows({"a:1", "b:2"}));
        QCOMPARE(seen.take(), (QStringList{"insert 0", "insert 1"}));
        // Row 0 goes from a:1 to b:2, so both roles change; row 1 is already b:2 and stays silent;
        // c:3 is new.
        model.setRows(rows({"b:2", "b:2", "c:3"}));
        QCOMPARE(seen.take(), (QStringList{"change 0 id,value", "insert 2"}));
        // The two surplus rows go first, from the end; then row 0 goes from b:2 to b:4, where only
        // the value differs.
        model.setRows(rows({"b:4"}));
        QCOMPARE(seen.take(), (QStringList{"remove 2", "remove 1", "change 0 value"}));
        QCOMPARE(model.row(0), (QVariantMap{{"id", "b"}, {"value", "4"}}));
        QCOMPARE(model.value(0, "value").toString(), "4");
    }

    // The count property follows the rows; roles a row leaves out read as invalid; other names
    // are ignored.
    void countAndMissingRoles()
    {
        RowListModel model({"id", "value"}, "id");
        pm::test::RowSignals seen(model);
        int counts = 0;
        connect(&model, &RowListModel::countChanged, this, [&] { ++counts; });
        model.setRows({QVariantMap{{"id", "a"}, {"other", 7}}});
        QCOMPARE(counts, 1);
        QCOMPARE(model.row(0), (QVariantMap{{"id", "a"}, {"value", QVariant()}}));
        // Only "other" differs, which is no role of this model, so neither the count nor any row
        // signal may follow.
        model.setRows({QVariantMap{{"id", "a"}, {"other", 8}}});
        QCOMPARE(counts, 1);
        // This take covers both setRows() calls, so the single insert also proves the second one
        // silent.
        QCOMPARE(seen.take(), (QStringList{"insert 0"}));
        QCOMPARE(model.roleNames().values().size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestRowListModel)
#include "tst_rowlistmodel.moc"
