// Jobs of one owner run off its thread, one at a time; outcomes come back on the owner's thread
// unless the job was cancelled; an exception becomes the outcome's error; the owner going away
// cancels its jobs, waits for the running one and delivers nothing more.
#include "base/BackgroundJobs.h"

#include <QTest>
#include <QThread>

#include <atomic>
#include <semaphore>
#include <stdexcept>
#include <vector>

using pm::BackgroundJobs;
using pm::JobCancel;
using pm::JobOutcome;

namespace {

// Holds the worker in a job until the job is cancelled; says when it started and when it ended.
struct HeldJob
{
    std::binary_semaphore started{0};
    std::atomic<bool> ended = false;

    auto work()
    {
        return [this](const JobCancel &cancel) {
            started.release();
            while (!cancel.isCancelled())
                QThread::yieldCurrentThread();
            ended = true;
            return 1;
        };
    }
};

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("not a standard exception");
    }
}

} // namespace

class TestBackgroundJobs : public QObject
{
    Q_OBJECT

private slots:
    void outcomesInOrderOnTheOwnersThread()
    {
        BackgroundJobs jobs(QStringLiteral("test jobs"));
        std::vector<int> delivered;
        std::vector<Qt::HANDLE> ranOn;
        std::vector<Qt::HANDLE> deliveredOn;
        for (int i = 0; i < 3; ++i) {
            jobs.post([i, &ranOn](const JobCancel &) {
                ranOn.push_back(QThread::currentThreadId()); // one job at a time: no lock needed
                return i * 10;
            },
            [&](JobOutcome<int> outcome) {
                QVERIFY(!outcome.error);
                delivered.push_back(*outcome.value);
                deliveredOn.push_back(QThread::currentThreadId());
            });
        }
        QTRY_COMPARE(delivered.size(), size_t(3));
        QCOMPARE(delivered, (std::vector<int>{0, 10, 20}));
        for (int i = 0; i < 3; ++i) {
            QVERIFY(ranOn[i] != QThread::currentThreadId());
            QCOMPARE(ranOn[i], ranOn[0]); // one long-lived worker
            QCOMPARE(deliveredOn[i], QThread::currentThreadId());
        }
    }

    void exceptionsBecomeErrors()
    {
        BackgroundJobs jobs(QStringLiteral("test jobs"));
        std::vector<QString> errors;
        const auto collect = [&](JobOutcome<int> outcome) {
            QVERIFY(!outcome.value);
            errors.push_back(errorText(outcome.error));
        };
        jobs.post([](const JobCancel &) -> int { throw std::runtime_error("the store is unreadable"); }, collect);
        jobs.post([](const JobCancel &) -> int { throw 7; }, collect);
        std::optional<int> after;
        jobs.post([](const JobCancel &) { return 5; }, [&](JobOutcome<int> outcome) { after = outcome.value; });
        QTRY_VERIFY(after == 5); // the worker lives on
        QCOMPARE(errors, (std::vector<QString>{"the store is unreadable", "not a standard exception"}));
    }

    void cancelledJobsDeliverNothing()
    {
        BackgroundJobs jobs(QStringLiteral("test jobs"));
        int delivered = 0;
        const auto count = [&](JobOutcome<int>) { ++delivered; };

        // Ended, its outcome waiting in the event queue, then cancelled.
        std::atomic<bool> ended = false;
        const JobCancel late = jobs.post([&](const JobCancel &) { ended = true; return 1; }, count);
        while (!ended)
            QThread::yieldCurrentThread();
        late.cancel();

        // A running job and a queued one, both cancelled; the queued one never runs.
        HeldJob held;
        std::atomic<bool> queuedRan = false;
        jobs.post(held.work(), count);
        jobs.post([&](const JobCancel &) { queuedRan = true; return 2; }, count);
        held.started.acquire();
        jobs.cancelAll();

        // A later job still runs and delivers.
        bool last = false;
        jobs.post([](const JobCancel &) { return 3; }, [&](JobOutcome<int>) { last = true; });
        QTRY_VERIFY(last);
        QVERIFY(held.ended);
        QVERIFY(!queuedRan);
        QCOMPARE(delivered, 0);
    }

    // The owner goes while a job runs and another waits for delivery: the destructor cancels the
    // running job and returns only once it has returned; nothing reaches the owner afterwards. The
    // thread-end call runs on the jobs' thread, after the last job.
    void ownerGoneWhileAJobRuns()
    {
        HeldJob held;
        std::atomic<QThread *> jobThread = nullptr;
        std::atomic<QThread *> endThread = nullptr;
        std::atomic<bool> endedAfterJob = false;
        struct Owner
        {
            BackgroundJobs jobs;
            int delivered = 0;
        };
        auto *owner = new Owner{BackgroundJobs(QStringLiteral("owner jobs"), BackgroundJobs::Priority::low, [&] {
            endThread = QThread::currentThread();
            endedAfterJob = held.ended.load();
        })};
        std::atomic<bool> firstEnded = false;
        owner->jobs.post([&](const JobCancel &) { jobThread = QThread::currentThread(); firstEnded = true; return 0; },
                         [owner](JobOutcome<int>) { ++owner->delivered; });
        owner->jobs.post(held.work(), [owner](JobOutcome<int>) { ++owner->delivered; });
        std::atomic<bool> queuedRan = false;
        owner->jobs.post([&](const JobCancel &) { queuedRan = true; return 2; },
                         [owner](JobOutcome<int>) { ++owner->delivered; });
        held.started.acquire();
        QVERIFY(firstEnded); // its delivery is queued on this thread
        delete owner;
        QVERIFY(held.ended); // joined
        QVERIFY(!queuedRan);
        QVERIFY(endThread.load() != nullptr);
        QCOMPARE(endThread.load(), jobThread.load());
        QVERIFY(endedAfterJob);
        QCoreApplication::processEvents(); // a delivery here would touch the deleted owner
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_GUILESS_MAIN(TestBackgroundJobs)
#include "tst_backgroundjobs.moc"
