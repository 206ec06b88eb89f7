#pragma once

#include "library/LapGhost.h"

#include "ride/RidePoint.h"
#include "ride/RideSummary.h"
#include "ride/Rider.h"
#include "ride/Workout.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

class RealTrack;

struct ActivityFiles;

// The one persisted store of rider data: riders, the active rider, workouts, the ride history
// (newest first) and the lap ghosts, kept in `library.json` in the data folder. A file that
// cannot be read, decoded or validated is never overwritten.
//
// Operations that touch files take the folder (the data folder by default) and throw
// LibraryError. Times are seconds since 2001-01-01T00:00:00Z.
struct Library
{
    QList<Rider> riders;
    QUuid active;
    QList<Workout> workouts;
    QList<RideSummary> history;
    std::optional<QMap<QString, LapGhost>> ghosts;

    bool operator==(const Library &) const = default;

    // One rider "Rider", 220 W, 75 kg with a new id, active; nothing else. Writes nothing.
    static Library makeDefault();

    // Reads, decodes, validates and backfills library.json; the default library when there is
    // no file. Throws LibraryError on any failure and leaves the file as it is. `routes` finds
    // the saved routes that worlds name; without it they read as gone.
    static Library load(const QString &folder = defaultFolder(), double now = currentTime(),
                        const RideWorld::RouteLoader &routes = {});

    // Creates the folder and writes the whole file atomically (AtomicFile). Call it only while
    // this process holds the library folder's single-instance lock (the app's SingleInstance), as
    // the app does for every save. Throws LibraryError.
    void save(const QString &folder = defaultFolder()) const;
    // Removes what writes into `folder` that a kill stopped left there: AtomicFile's own
    // temporary files of library.json (beside the file it names, when it is a link), of a ride's
    // sample log and FIT files, and of the files `alsoWritten` names (the target's name as the
    // temporary file's holds it), no file of any other name or kind. Call it once the library
    // folder's single-instance lock is held and before any write: with no other writer of the
    // folder, such a file is known to be from an earlier run that stopped, not a write under way.
    static void removeUnfinishedWrites(const QString &folder, const std::function<bool(QStringView)> &alsoWritten = {});

    // The data folder "Rolvanter" in the user's data location.
    static QString defaultFolder();
    static QString fileURL(const QString &folder = defaultFolder());
    // "<RIDE ID>.csv" in the folder, the id in upper case.
    static QString samplesURL(const QUuid &rideID, const QString &folder = defaultFolder());

    bool isActive(const QUuid &riderID) const;
    // The index of the rider with the active id, else 0 (the first rider).
    int activeIndex() const;

    // --- edits in memory; `save` writes them
    // Replaces the rider with the same id, or adds the rider last.
    void storeRider(const Rider &rider);
    // Replaces the workout with the same id, or adds the workout first.
    void storeWorkout(const Workout &workout);
    // A copy with `edit` applied to the rider whose id is the active id; none without such a
    // rider (no fallback to the first). A null edit changes nothing.
    std::optional<Library> withActiveRiderEdited(const std::function<void(Rider &)> &edit) const;
    // Whether the world is the stored route with this id.
    static bool onRoute(const RideWorld &world, const QString &routeID);
    // Riders who prefer the stored route with this id prefer Vuraz Coast again.
    void forgetRoute(const QString &routeID);

    // The active rider's ghost for the world, when its lap length fits the world.
    std::optional<LapGhost> ghost(const RideWorld &world) const;
    // The same ghost in place, without a copy; null when there is none.
    const LapGhost *findGhost(const RideWorld &world) const;
    // The rider's UUID text for vuraz; UUID text + "/" + world key otherwise.
    static QString ghostKey(const QUuid &riderID, const RideWorld &world);

    // A finished ride: sample log, history head and ghost, library file, FIT file, in that
    // order. A failed library write takes the history entry and the ghost back out and throws;
    // a failed FIT write throws with the library and the log already saved.
    void saveRide(const RideSummary &summary, const QList<RidePoint> &samples,
                  std::shared_ptr<const RealTrack> route, const QString &folder,
                  const ActivityFiles &files, double now = currentTime());

    // The files of a finished ride without the library: folder, sample log and FIT file. For
    // a session whose library failed to load; library.json is not touched. Returns the path of
    // the FIT file.
    static QString saveRideFiles(const RideSummary &summary, const QList<RidePoint> &samples,
                                 std::shared_ptr<const RealTrack> route, const QString &folder,
                                 const ActivityFiles &files);

    // Stores the ride's lap ghost when it yields one faster than the stored one. Never fails.
    void recordRide(const RideSummary &summary, const QList<RidePoint> &samples,
                    double now = currentTime());

    // Gives history entries without analytics their analytics (and maybe a ghost) from their
    // sample logs. Part of load; never fails.
    void backfillHistory(const QString &folder = defaultFolder(), double now = currentTime());

    // The sample log.
    static QByteArray samplesText(const QList<RidePoint> &samples);
    static void writeSamples(const QUuid &rideID, const QList<RidePoint> &samples,
                             const QString &folder = defaultFolder());
    static QList<RidePoint> readSamples(const QString &text);
    static RidePoint parseSampleRow(QStringView line);

    // JSON form; decoding throws LibraryError (decodeFailed), encoding throws (encodeFailed)
    // when a number is not finite.
    QByteArray encode() const;
    static Library decode(const QByteArray &bytes, const RideWorld::RouteLoader &routes = {});
    // Throws the corrupt-file error when a rider or workout breaks its limits.
    void validate() const;

    static double currentTime();

    static inline const QString fileName = QStringLiteral("library.json");
    static inline const QString samplesHeader = QStringLiteral(
        "time_s,power_W,cadence_rpm,heart_rate_bpm,distance_m,speed_kph,grade_percent,gear,target_W");
};

} // namespace pm
