/*
 * Follows a rider along a route and decides when its scenery is rebuilt. Update posts a job to the
 * worker queue, and complete takes the result back, publishes it and sets the time of the next
 * retry. Two places steer this: where the last build started and where the shown scenery was
 * built. The revision number links a result to the build that was started last.
 */
#include "reallife/RealScenery.h"

#include "reallife/RealTrack.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pm {

namespace {

// The infinities stand for no limit: an earliest start of minus infinity permits a build now, a
// retry at plus infinity never falls due.
constexpr double distantPast = -std::numeric_limits<double>::infinity();
constexpr double distantFuture = std::numeric_limits<double>::infinity();

double wallClock() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

} // namespace

RealScenery::MakeBuild RealScenery::tileClient(SceneryHosts hosts)
{
    // The source is created when the worker calls this function, not here, and is shared because
    // std::function needs a callable that can be copied.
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
    , m_build(std::make_shared<WorkerBuild>(WorkerBuild{
          std::move(makeBuild), {}}))
    , m_earliest(distantPast)
    , m_retry(distantFuture)
    // The tile client's local event loop runs the thread's event queue while it waits for replies;
    // the jobs wait in a queue of their own, so no build ever starts inside another.
    , m_jobs(QStringLiteral("scenery"), BackgroundJobs::Priority::low, [build = m_build] { build->build = nullptr; })
{
}

RealScenery::~RealScenery()
{
    // Lets a running build stop early, since the job queue joins its thread afterwards.
    if (m_task)
        m_task->cancel();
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
    // Without an earlier build the rider counts as not having moved.
    const double last = m_lastDistance.value_or(d);
    if (m_displayedDistance && std::abs(d - *m_displayedDistance) > dropDistance) {
        setSnapshot(nullptr);
        m_displayedDistance.reset();
        setStatus(sceneryText::gpxOnly);
    }
    const double moved = std::abs(d - last);
    // m_lastDistance stays as it is, so the move still exceeds rebuildDistance and a new build
    // follows as soon as the start spacing allows.
    if (m_task && moved > dropDistance) {
        m_task->cancel();
        m_task.reset();
    }
    if (m_task)
        return;
    const double now = m_now();
    if (now < m_earliest)
        return;
    // After a complete build, 100 m of movement waits and 140 m builds. After a partial one
    // finished at 200 s, a rider standing still gets a new build at 245 s.
    if (m_lastDistance && moved < rebuildDistance && now < m_retry)
        return;
    ++m_revision;
    m_lastDistance = d;
    m_earliest = now + startSpacing;
    // Scenery already on show keeps its status line while its successor is built.
    if (!m_snapshot)
        setStatus(sceneryText::loading);
    const int revision = m_revision;
    m_task = m_jobs.post(
        [build = m_build, track, revision, d](const JobCancel &cancel) -> std::optional<RealScenerySnapshot> {
            // Jobs run one at a time on the worker, so this needs no lock. If make yields nothing,
            // the next job tries again.
            if (!build->build)
                build->build = build->make();
            if (!build->build)
                return std::nullopt;
            return build->build(*track, revision, d, cancel.flag());
        },
        [this, revision, d](JobOutcome<std::optional<RealScenerySnapshot>> outcome) {
            // A build that threw counts as one that came to nothing.
            complete(revision, d, outcome.value ? std::move(*outcome.value) : std::nullopt);
        });
}

void RealScenery::complete(int revision, double distance, std::optional<RealScenerySnapshot> result)
{
    if (revision != m_revision)
        return;
    // Released before the signals below, so that their slots see building() as false.
    m_task.reset();
    const double now = m_now();
    if (result) {
        m_displayedDistance = distance;
        // Read before the result is moved into the snapshot.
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
    // update comes here on every tick that is not live; with nothing to clear, no signals go out.
    if (!m_activeID && !m_task && !m_snapshot)
        return;
    if (m_task)
        m_task->cancel();
    m_task.reset();
    // m_revision is not set back, so a number is not used again for another route.
    m_activeID.reset();
    m_lastDistance.reset();
    m_displayedDistance.reset();
    m_earliest = distantPast;
    m_retry = distantFuture;
    setSnapshot(nullptr);
    setStatus(sceneryText::gpxOnly);
}

} // namespace pm
