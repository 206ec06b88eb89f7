#include "reallife/RealScenery.h"

#include "reallife/RealTrack.h"

#include <QDateTime>
#include <QMetaObject>
#include <QSettings>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <limits>
#include <mutex>

namespace pm {

// The scenery's worker thread: takes build jobs from a queue of its own (not from the thread's
// event queue, which the tile client's local event loop runs while it waits for replies, so no
// job ever starts inside another) and runs them one at a time. Each result goes back to the
// main thread by a queued call on the owning RealScenery, which stops and joins the thread
// before it goes away.
class SceneryWorker : public QThread {
public:
    struct Job {
        std::shared_ptr<const RealTrack> track;
        int revision = 0;
        double distance = 0;
        std::shared_ptr<std::atomic<bool>> cancelled;
    };
    using Deliver = std::function<void(Job job, std::optional<RealScenerySnapshot> result)>;

    SceneryWorker(RealScenery::MakeBuild make, Deliver deliver) : m_make(std::move(make)), m_deliver(std::move(deliver))
    {
        setObjectName(QStringLiteral("scenery"));
    }

    ~SceneryWorker() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            for (const Job &job : m_jobs)
                job.cancelled->store(true);
            if (m_running)
                m_running->store(true);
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
            start(QThread::LowPriority);
    }

protected:
    void run() override
    {
        RealScenery::Build build;
        for (;;) {
            Job job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
                if (m_stop)
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                if (job.cancelled->load())
                    continue;
                m_running = job.cancelled;
            }
            if (!build)
                build = m_make();
            std::optional<RealScenerySnapshot> result;
            try {
                if (build)
                    result = build(*job.track, job.revision, job.distance, job.cancelled.get());
            } catch (...) {
                result.reset();
            }
            {
                std::lock_guard lock(m_mutex);
                m_running.reset();
                if (m_stop)
                    break;
            }
            if (!job.cancelled->load())
                m_deliver(std::move(job), std::move(result));
        }
    }

private:
    RealScenery::MakeBuild m_make;
    Deliver m_deliver;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    std::shared_ptr<std::atomic<bool>> m_running;
    bool m_stop = false;
};

namespace {

constexpr double distantPast = -std::numeric_limits<double>::infinity();
constexpr double distantFuture = std::numeric_limits<double>::infinity();

double wallClock() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

} // namespace

RealScenery::MakeBuild RealScenery::tileClient(SceneryHosts hosts)
{
    return [hosts]() -> Build {
        auto source = std::make_shared<RealScenerySource>(hosts);
        return [source](const RealTrack &track, int revision, double distance, const std::atomic<bool> *cancelled) {
            return source->build(track, revision, distance, cancelled);
        };
    };
}

RealScenery::RealScenery(MakeBuild makeBuild, Now now, QObject *parent)
    : QObject(parent)
    , m_now(now ? std::move(now) : Now(wallClock))
    , m_earliest(distantPast)
    , m_retry(distantFuture)
{
    if (!makeBuild)
        makeBuild = tileClient(SceneryHosts::fromSettings(QSettings()));
    m_worker = std::make_unique<SceneryWorker>(std::move(makeBuild),
                                               [this](SceneryWorker::Job job, std::optional<RealScenerySnapshot> result) {
        auto shared = std::make_shared<std::optional<RealScenerySnapshot>>(std::move(result));
        QMetaObject::invokeMethod(
            this,
            [this, cancelled = job.cancelled, revision = job.revision, distance = job.distance, shared] {
                complete(cancelled, revision, distance, std::move(*shared));
            },
            Qt::QueuedConnection);
    });
}

RealScenery::~RealScenery()
{
    if (m_task)
        m_task->store(true);
    m_worker.reset();
}

void RealScenery::setStatus(const QString &text)
{
    m_status = text;
    emit statusChanged();
}

void RealScenery::setSnapshot(Snapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    emit snapshotChanged();
}

void RealScenery::update(const std::shared_ptr<const RealTrack> &track, double distance, bool live)
{
    if (!live || !std::isfinite(distance) || !track) {
        reset();
        return;
    }
    if (!m_activeID || *m_activeID != track->id()) {
        reset();
        m_activeID = track->id();
    }
    const double d = std::clamp(distance, 0.0, track->length());
    const double last = m_lastDistance.value_or(d);
    if (m_displayedDistance && std::abs(d - *m_displayedDistance) > dropDistance) {
        setSnapshot(nullptr);
        m_displayedDistance.reset();
        setStatus(sceneryText::gpxOnly);
    }
    const double moved = std::abs(d - last);
    if (m_task && moved > dropDistance) {
        m_task->store(true);
        m_task.reset();
    }
    if (m_task)
        return;
    const double now = m_now();
    if (now < m_earliest)
        return;
    if (m_lastDistance && moved < rebuildDistance && now < m_retry)
        return;
    ++m_revision;
    m_lastDistance = d;
    m_earliest = now + startSpacing;
    if (!m_snapshot)
        setStatus(sceneryText::loading);
    m_task = std::make_shared<std::atomic<bool>>(false);
    m_worker->post({track, m_revision, d, m_task});
}

void RealScenery::complete(const std::shared_ptr<std::atomic<bool>> &task, int revision, double distance,
                           std::optional<RealScenerySnapshot> result)
{
    if (task->load())
        return;
    if (revision != m_revision)
        return;
    m_task.reset();
    const double now = m_now();
    if (result) {
        m_displayedDistance = distance;
        const bool partial = result->partial;
        const QString description = result->description;
        setSnapshot(std::make_shared<const RealScenerySnapshot>(std::move(*result)));
        setStatus(description);
        m_retry = partial ? now + retryDelay : distantFuture;
    } else {
        setStatus(m_snapshot ? sceneryText::paused : sceneryText::offline);
        m_retry = now + retryDelay;
    }
}

void RealScenery::reset()
{
    if (!m_activeID && !m_task && !m_snapshot)
        return;
    if (m_task)
        m_task->store(true);
    m_task.reset();
    m_activeID.reset();
    m_lastDistance.reset();
    m_displayedDistance.reset();
    m_earliest = distantPast;
    m_retry = distantFuture;
    setSnapshot(nullptr);
    setStatus(sceneryText::gpxOnly);
}

} // namespace pm
