#pragma once

// Qt's own checks of a list model, kept running over every model a test watches: each insert,
// remove, move, change and reset is checked against the model's counts, indexes and data as it
// happens, and a broken one fails the running test function (QAbstractItemModelTester in its
// QtTest mode). A tester belongs to its model, so a model that goes first takes it along.

#include <QAbstractItemModel>
#include <QAbstractItemModelTester>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTest>

namespace pm::test {

class ModelTesters
{
public:
    ModelTesters() = default;
    ModelTesters(const ModelTesters &) = delete;
    ModelTesters &operator=(const ModelTesters &) = delete;
    ~ModelTesters() { clear(); }

    // Starts checking `model` at once, through its current rows.
    void watch(QAbstractItemModel *model)
    {
        QVERIFY(model);
        m_testers << new QAbstractItemModelTester(model, QAbstractItemModelTester::FailureReportingMode::QtTest, model);
    }
    // The model a property of `owner` names, as QML sees it.
    void watch(const QObject *owner, const char *property)
    {
        QVERIFY(owner);
        watch(owner->property(property).value<QAbstractItemModel *>());
    }
    void clear()
    {
        for (const QPointer<QAbstractItemModelTester> &tester : std::as_const(m_testers))
            delete tester.data();
        m_testers.clear();
    }

private:
    QList<QPointer<QAbstractItemModelTester>> m_testers;
};

} // namespace pm::test
