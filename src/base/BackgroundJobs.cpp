#include "base/BackgroundJobs.h"

#include <QCoreApplication>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace pm {

// The thread. Jobs wait in a queue of its own; outcomes go back by queued calls on this object,
// which lives on the owner's thread, so a call still queued when it is destroyed is dropped with it.
class BackgroundJobs::Worker : public QThread
{
public:
    struct Job
    {
        JobCancel cancel;
        std::function<void()> run;     // on this thread
        std::function<void()> deliver; // on the owner's thread
    };

    Worker(const QString &name, BackgroundJobs::Priority priority, std::function<void()> atEnd)
        : m_priority(priority == BackgroundJobs::Priority::low ? QThread::LowPriority : QThread::InheritPriority)
        , m_atEnd(std::move(atEnd))
    {
        setObjectName(name);
    }

    ~Worker() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            cancelLocked();
        }
        m_wake.notify_all();
        wait();
    }

    void post(Job job)
    {
        {
            std::lock_guard lock(m_mutex);
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
        if (!isRunning())
            start(m_priority);
    }

    void cancelAll()
    {
        std::lock_guard lock(m_mutex);
        cancelLocked();
    }

protected:
    void run() override
    {
        runJobs();
        if (m_atEnd)
            m_atEnd();
    }

private:
    void runJobs()
    {
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_stop)
                    return;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                if (job.cancel.isCancelled())
                    continue;
                m_running = job.cancel;
            }
            try {
                job.run();
            } catch (...) {
                // post() hands the job's exception to its outcome; nothing else may end the thread
            }
            job.run = nullptr;
            // Objects a job left for deletion on this thread (network replies and the like) go now,
            // not when the owner does.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            {
                std::lock_guard lock(m_mutex);
                m_running.reset();
                if (m_stop)
                    return;
            }
            if (job.cancel.isCancelled())
                continue;
            QMetaObject::invokeMethod(
                this,
                [cancel = job.cancel, deliver = std::move(job.deliver)] {
                    if (!cancel.isCancelled())
                        deliver();
                },
                Qt::QueuedConnection);
        }
    }

    void cancelLocked()
    {
        for (const Job &job : m_jobs)
            job.cancel.cancel();
        m_jobs.clear();
        if (m_running)
            m_running->cancel();
    }

    const QThread::Priority m_priority;
    const std::function<void()> m_atEnd;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::optional<JobCancel> m_running;
    bool m_stop = false;
};

BackgroundJobs::BackgroundJobs(const QString &name, Priority priority, std::function<void()> atThreadEnd)
    : m_worker(std::make_unique<Worker>(name, priority, std::move(atThreadEnd)))
{
}

BackgroundJobs::~BackgroundJobs() = default;

void BackgroundJobs::cancelAll()
{
    m_worker->cancelAll();
}

void BackgroundJobs::enqueue(JobCancel cancel, std::function<void()> run, std::function<void()> deliver)
{
    m_worker->post({std::move(cancel), std::move(run), std::move(deliver)});
}

} // namespace pm
