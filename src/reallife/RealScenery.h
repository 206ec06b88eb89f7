#pragma once

#include "base/BackgroundJobs.h"
#include "reallife/RealScenerySnapshot.h"
#include "reallife/RealScenerySource.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace pm {

class RealTrack;

// The scenery status lines the rider sees.
namespace sceneryText {
inline const QString gpxOnly = QStringLiteral("GPX only");
inline const QString loading = QString::fromUtf8("Loading scenery\u2026");
inline const QString paused = QStringLiteral("Scenery paused");
inline const QString offline = QString::fromUtf8("GPX only \u00b7 offline");
} // namespace sceneryText

// Decides when the scenery around the rider of a real-world route is (re)built and publishes
// the result. Lives on the main thread; update is cheap enough for every ride tick. The builds
// themselves (tile downloads, decoding, meshing) run one at a time on the scenery's own worker
// thread; their results come back to the main thread, where stale ones are dropped.
class RealScenery : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)

public:
    static constexpr double rebuildDistance = 135; // m moved before the next build
    static constexpr double dropDistance = 325;    // m from a build's start or a snapshot's place
    static constexpr double startSpacing = 4;      // s between two build starts
    static constexpr double retryDelay = 45;       // s after a partial or failed build

    using Snapshot = std::shared_ptr<const RealScenerySnapshot>;
    // One build (runs on the worker thread): a snapshot, or nothing.
    using Build = std::function<std::optional<RealScenerySnapshot>(const RealTrack &track, int revision,
                                                                   double distance,
                                                                   const std::atomic<bool> *cancelled)>;
    // Makes the build on the worker thread, before its first use; it is destroyed there too.
    using MakeBuild = std::function<Build()>;
    // Wall time in seconds.
    using Now = std::function<double()>;

    // The builds come from `makeBuild` (tileClient for the tile service).
    explicit RealScenery(MakeBuild makeBuild, Now now = {}, QObject *parent = nullptr);
    ~RealScenery() override;

    // The tile client's build (RealScenerySource::build) against these hosts.
    static MakeBuild tileClient(SceneryHosts hosts);

    // Follows the rider: `distance` metres along `track`; `live` false (or a distance that is
    // not finite) resets.
    void update(const std::shared_ptr<const RealTrack> &track, double distance, bool live);
    // Cancels the running build and forgets the route and its scenery.
    void reset();

    const QString &status() const { return m_status; }
    const Snapshot &snapshot() const { return m_snapshot; }
    bool hasSnapshot() const { return bool(m_snapshot); }
    // Whether a build runs (one the driver still waits for).
    bool building() const { return m_task.has_value(); }
    // Builds started so far.
    int revision() const { return m_revision; }

signals:
    void statusChanged();
    void snapshotChanged();

private:
    void setStatus(const QString &text);
    void setSnapshot(Snapshot snapshot);
    void complete(int revision, double distance, std::optional<RealScenerySnapshot> result);

    // The build of the worker thread: made there before its first use, destroyed there when the
    // thread ends (the tile client's network objects belong to that thread).
    struct WorkerBuild
    {
        MakeBuild make;
        Build build;
    };

    Now m_now;
    std::shared_ptr<WorkerBuild> m_build;

    QString m_status = sceneryText::gpxOnly;
    Snapshot m_snapshot;
    std::optional<JobCancel> m_task; // the running build's cancel flag
    std::optional<QString> m_activeID;
    std::optional<double> m_lastDistance;
    std::optional<double> m_displayedDistance;
    double m_earliest;
    double m_retry;
    int m_revision = 0;
    // Last, so that it stops and joins its thread before the members above go. Builds are queued
    // on it one at a time; a build's result comes back to the main thread, where a stale one
    // (cancelled, or of an earlier revision) is dropped.
    BackgroundJobs m_jobs;
};

} // namespace pm
