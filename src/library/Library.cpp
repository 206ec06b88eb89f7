/*
 * Keeps the rider data in memory and moves it to and from one JSON file. load goes through decode,
 * validate and backfillHistory in that order, while save runs encode before it writes. Edits
 * change memory alone until save is called. The active id ties the parts together: lookups compare
 * riders with it, and ghosts are filed under a rider's id and a world. saveRide joins these steps
 * for a finished ride, and takes its changes to history and ghosts back if the library cannot be
 * written.
 */
#include "library/Library.h"

#include "base/AtomicFile.h"

#include "library/LibraryError.h"
#include "library/LibraryFiles.h"
#include "library/LibraryTexts.h"
#include "library/fit/ActivityFiles.h"

#include "reallife/RealTrack.h"
#include "ride/JsonFields.h"
#include "ride/RideAnalytics.h"
#include "ride/RideWorld.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace pm {

namespace {

bool finite(double v) { return std::isfinite(v); }
bool finite(const std::optional<double> &v) { return !v || std::isfinite(*v); }

// QJsonDocument writes a non-finite number as null, which the next load would refuse or read
// differently; such a library is not written at all.
bool allFinite(const Library &library)
{
    for (const Rider &r : library.riders) {
        if (!finite(r.weight))
            return false;
        if (r.bodyProfile && !finite(r.bodyProfile->percent))
            return false;
        if (r.speedSettings
            && (!finite(r.speedSettings->bikeKg) || !finite(r.speedSettings->cda)
                || !finite(r.speedSettings->crr)))
            return false;
    }
    for (const RideSummary &s : library.history) {
        if (!finite(s.date) || !finite(s.distance) || !finite(s.ascent) || !finite(s.routeLength)
            || !finite(s.routeOffset) || !finite(s.bestSprint))
            return false;
        if (s.analytics && !finite(s.analytics->bestLap))
            return false;
    }
    if (library.ghosts)
        for (const LapGhost &g : *library.ghosts)
            for (const LapGhost::Mark &m : g.marks())
                if (!finite(m.t) || !finite(m.d))
                    return false;
    return true;
}

QJsonValue requiredValue(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        throw LibraryError::decodeFailed(
            QStringLiteral("The library file has no “%1”.").arg(QLatin1String(key)));
    return v;
}

QJsonArray requiredArray(const QJsonObject &o, const char *key)
{
    const QJsonValue v = requiredValue(o, key);
    if (!v.isArray())
        throw LibraryError::decodeFailed(
            QStringLiteral("The library file’s “%1” is not a list.").arg(QLatin1String(key)));
    return v.toArray();
}

// Never returns, so decode can use the entry right after its test. The number shown counts from 1:
// index 0 reads as entry 1.
[[noreturn]] void badEntry(const char *key, qsizetype index)
{
    throw LibraryError::decodeFailed(QStringLiteral("Entry %1 of “%2” in the library file is not valid.")
                                         .arg(index + 1)
                                         .arg(QLatin1String(key)));
}

// The lap length a ride's laps are counted on: its route length, else its course's.
double lapLengthOf(const RideSummary &s)
{
    if (s.routeLength)
        return *s.routeLength;
    return s.course.value_or(RideWorld(RideWorld::Kind::vuraz)).lapLength();
}

// Why the library file is not JSON, and where the parser stopped: the byte it stopped on,
// counted from 1, or the end of the file when it ran out of input. Read again with room after
// the end, a parser that ran out of input stops in that room (words such as "true" are only
// looked at once there is room for them), and one that found a fault in the file stops on a
// byte of the file again.
QString notJsonText(const QByteArray &bytes, const QJsonParseError &first)
{
    QJsonParseError error{};
    QJsonDocument::fromJson(bytes + QByteArray(8, ' '), &error);
    if (error.error == QJsonParseError::NoError)
        error = first;
    const qsizetype size = bytes.size();
    // Qt gives the offset after the byte it stopped on; for something left after the document,
    // where that starts, counted from 0.
    const qsizetype byte = error.error == QJsonParseError::GarbageAtEnd ? error.offset + 1 : error.offset;
    // With a 20-byte file, byte 20 is still named, while byte 23 lies in the added spaces and
    // means the input ran out.
    if (byte > size || byte < 1)
        return library::texts::notJsonAtEnd.arg(error.errorString());
    return library::texts::notJsonAtByte.arg(error.errorString()).arg(byte);
}

} // namespace

double Library::currentTime() { return referencedate::now(); }

QString Library::defaultFolder() { return libraryfiles::dataFolder(); }

QString Library::fileURL(const QString &folder) { return QDir(folder).filePath(fileName); }

QString Library::samplesURL(const QUuid &rideID, const QString &folder)
{
    return QDir(folder).filePath(jsonout::uuidText(rideID) + QStringLiteral(".csv"));
}

Library Library::makeDefault()
{
    Rider rider;
    rider.id = QUuid::createUuid();
    rider.name = QStringLiteral("Rider");
    rider.ftp = 220;
    rider.weight = 75.0;
    Library library;
    library.riders = {rider};
    library.active = rider.id;
    return library;
}

QByteArray Library::encode() const
{
    if (!allFinite(*this))
        throw LibraryError::encodeFailed();
    QJsonArray riderArray, workoutArray, historyArray;
    for (const Rider &r : riders)
        riderArray.append(r.toJson());
    for (const Workout &w : workouts)
        workoutArray.append(w.toJson());
    for (const RideSummary &s : history)
        historyArray.append(s.toJson());
    QJsonObject root{
        {"riders", riderArray},
        {"active", jsonout::uuidText(active)},
        {"workouts", workoutArray},
        {"history", historyArray},
    };
    // No map and an empty map are kept apart: the first writes no key, the second writes an empty
    // object, and decode restores each as it was.
    if (ghosts) {
        QJsonObject map;
        for (auto it = ghosts->cbegin(); it != ghosts->cend(); ++it)
            map.insert(it.key(), it.value().toJson());
        root.insert("ghosts", map);
    }
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}

// Fills a local library step by step and throws at the first fault, so callers get a whole library
// or none. Unknown keys at the top level are ignored and are gone after the next save, since
// encode writes only the keys it knows.
Library Library::decode(const QByteArray &bytes, const RideWorld::RouteLoader &routes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw LibraryError::decodeFailed(notJsonText(bytes, error));
    if (!doc.isObject())
        throw LibraryError::decodeFailed(QStringLiteral("The library file does not hold a library."));
    const QJsonObject root = doc.object();

    Library library;
    const QJsonArray riderArray = requiredArray(root, "riders");
    const auto active = JsonIn::toUuid(requiredValue(root, "active"));
    // Only the form of the id is checked. An id that matches no rider passes, and activeIndex and
    // findGhost then fall back to the first rider.
    if (!active)
        throw LibraryError::decodeFailed(QStringLiteral("The library file’s “active” is not a rider id."));
    library.active = *active;
    const QJsonArray workoutArray = requiredArray(root, "workouts");
    const QJsonArray historyArray = requiredArray(root, "history");

    library.riders.reserve(riderArray.size());
    for (qsizetype i = 0; i < riderArray.size(); ++i) {
        auto rider = Rider::fromJson(riderArray[i], routes);
        if (!rider)
            badEntry("riders", i);
        library.riders.append(std::move(*rider));
    }
    library.workouts.reserve(workoutArray.size());
    for (qsizetype i = 0; i < workoutArray.size(); ++i) {
        auto workout = Workout::fromJson(workoutArray[i]);
        if (!workout)
            badEntry("workouts", i);
        library.workouts.append(std::move(*workout));
    }
    library.history.reserve(historyArray.size());
    for (qsizetype i = 0; i < historyArray.size(); ++i) {
        auto summary = RideSummary::fromJson(historyArray[i], routes);
        if (!summary)
            badEntry("history", i);
        library.history.append(std::move(*summary));
    }
    // Unlike the lists above, ghosts may be missing or null, which leaves the optional empty. Map
    // keys are taken as they stand, so one naming an unknown rider is kept.
    const QJsonValue ghostValue = root.value(QLatin1String("ghosts"));
    if (!ghostValue.isUndefined() && !ghostValue.isNull()) {
        if (!ghostValue.isObject())
            throw LibraryError::decodeFailed(QStringLiteral("The library file’s “ghosts” is not a map."));
        const QJsonObject map = ghostValue.toObject();
        QMap<QString, LapGhost> ghosts;
        for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
            QString why;
            auto ghost = LapGhost::fromJson(it.value(), &why);
            if (!ghost)
                throw LibraryError::decodeFailed(why);
            ghosts.insert(it.key(), std::move(*ghost));
        }
        library.ghosts = std::move(ghosts);
    }
    return library;
}

// Covers riders and workouts only; history and ghosts have passed their own fromJson in decode,
// and the active id may match nobody.
void Library::validate() const
{
    if (riders.isEmpty())
        throw LibraryError::corrupt();
    for (const Rider &r : riders)
        if (!r.isValid())
            throw LibraryError::corrupt();
    for (const Workout &w : workouts)
        if (!w.isValid())
            throw LibraryError::corrupt();
}

Library Library::load(const QString &folder, double now, const RideWorld::RouteLoader &routes)
{
    const QString path = fileURL(folder);
    // Only a missing file gives the default library. A file that exists but fails to read, decode
    // or validate throws, so a caller does not mistake it for a first start and save over it.
    if (!QFileInfo::exists(path))
        return makeDefault();
    Library library = decode(libraryfiles::readAll(path, libraryfiles::maxLibraryBytes), routes);
    library.validate();
    // Runs last, on a library that has passed validate, and changes memory only: the added
    // analytics and ghosts reach the file with the next save. If none follows, the next load works
    // them out again.
    library.backfillHistory(folder, now);
    return library;
}

void Library::save(const QString &folder) const
{
    libraryfiles::ensureFolder(folder);
    // Encoded in full before the write, so a number that is not finite throws here while the
    // existing file is still untouched.
    const QByteArray bytes = encode();
    const QString path = fileURL(folder);
    libraryfiles::writeAtomically(path, bytes, false);
}

void Library::removeUnfinishedWrites(const QString &folder, const std::function<bool(QStringView)> &alsoWritten)
{
    const QString library = QFileInfo(fileURL(folder)).fileName();
    AtomicFile::removeLeftoversIn(folder, [&](QStringView name) {
        if (name == library || (alsoWritten && alsoWritten(name)))
            return true;
        // A ride's files start with its id.
        const QUuid ride = QUuid::fromString(name.left(36));
        // Text that is no UUID parses to the null id, so names without a ride id stop here.
        if (ride.isNull())
            return false;
        // The full names are rebuilt from the id and compared, so a file that merely begins with
        // one, such as an id followed by .bak, is not matched.
        return name == QFileInfo(samplesURL(ride, folder)).fileName()
               || name == ActivityFiles::fileName(ride, RideExportKind::virtualRide)
               || name == ActivityFiles::fileName(ride, RideExportKind::realLife);
    });
}

bool Library::isActive(const QUuid &riderID) const { return riderID == active; }

int Library::activeIndex() const
{
    for (int i = 0; i < riders.size(); ++i)
        if (riders[i].id == active)
            return i;
    return 0;
}

void Library::storeRider(const Rider &rider)
{
    const auto it = std::find_if(riders.begin(), riders.end(), [&](const Rider &r) { return r.id == rider.id; });
    if (it != riders.end())
        *it = rider;
    else
        riders.append(rider);
}

void Library::storeWorkout(const Workout &workout)
{
    const auto it =
        std::find_if(workouts.begin(), workouts.end(), [&](const Workout &w) { return w.id == workout.id; });
    if (it != workouts.end())
        *it = workout;
    else
        workouts.prepend(workout);
}

std::optional<Library> Library::withActiveRiderEdited(const std::function<void(Rider &)> &edit) const
{
    // Works on a copy, so this library stays as it was. active is not updated: if edit changes the
    // rider's id, the copy's active id no longer matches it.
    Library copy = *this;
    const auto rider =
        std::find_if(copy.riders.begin(), copy.riders.end(), [&](const Rider &r) { return r.id == copy.active; });
    if (rider == copy.riders.end())
        return std::nullopt;
    if (edit)
        edit(*rider);
    return copy;
}

bool Library::onRoute(const RideWorld &world, const QString &routeID)
{
    return world.isRoute() && world.track() && world.track()->id() == routeID;
}

void Library::forgetRoute(const QString &routeID)
{
    for (Rider &rider : riders)
        if (rider.preferredWorld && onRoute(*rider.preferredWorld, routeID))
            rider.preferredWorld = RideWorld(RideWorld::Kind::vuraz);
}

QString Library::ghostKey(const QUuid &riderID, const RideWorld &world)
{
    const QString rider = jsonout::uuidText(riderID);
    // These strings are the keys in the saved file, and decode takes them unchanged, so a new form
    // here would leave stored ghosts unfound.
    if (world.kind() == RideWorld::Kind::vuraz)
        return rider;
    return rider + QLatin1Char('/') + world.rawValue();
}

std::optional<LapGhost> Library::ghost(const RideWorld &world) const
{
    if (const LapGhost *found = findGhost(world))
        return *found;
    return std::nullopt;
}

// Returns a pointer into the ghosts map, which holds only while the map is unchanged; recordRide
// or a new value for ghosts can end it. ghost gives a copy to keep.
const LapGhost *Library::findGhost(const RideWorld &world) const
{
    if (!ghosts || riders.isEmpty())
        return nullptr;
    // The active rider as the session resolves it: the rider with that id, else the first.
    QUuid rider = riders.front().id;
    for (const Rider &r : riders)
        if (r.id == active) {
            rider = r.id;
            break;
        }
    const auto it = ghosts->constFind(ghostKey(rider, world));
    if (it == ghosts->cend())
        return nullptr;
    // The marks are tested first because lapLength reads the last one. A ghost whose length
    // differs from the world's, say 4000 m against 8000 m, counts as none, as its positions would
    // not fit the lap.
    if (it->marks().empty() || it->lapLength() != world.lapLength())
        return nullptr;
    return &*it;
}

void Library::recordRide(const RideSummary &summary, const QList<RidePoint> &samples, double now)
{
    if (summary.routeID)
        return;
    if (summary.mode.value_or(summary.title) != QLatin1String("Free ride"))
        return;
    if (!summary.countsTowardProgress(summary.riderID, now))
        return;
    if (summary.assisted.value_or(false))
        return;
    const RideWorld world = summary.course.value_or(RideWorld(RideWorld::Kind::vuraz));
    const auto fresh = LapGhost::fromRide(samples, world, summary.routeOffset.value_or(0.0));
    if (!fresh)
        return;
    const double lapTime = fresh->lapTime();
    const QString key = ghostKey(summary.riderID, world);
    if (ghosts) {
        const auto it = ghosts->constFind(key);
        if (it != ghosts->cend()) {
            // Strictly faster, so a tie keeps the stored ghost: 600 s does not replace 600 s. The
            // whole ghost is exchanged, never merged.
            if (lapTime < it->lapTime())
                ghosts->insert(key, *fresh);
            return;
        }
    }
    if (!std::isfinite(lapTime))
        return;
    // The map is made only when there is a ghost to put in it, so a library without ghosts is
    // still saved without the key.
    if (!ghosts)
        ghosts.emplace();
    ghosts->insert(key, *fresh);
}

void Library::backfillHistory(const QString &folder, double now)
{
    for (RideSummary &entry : history) {
        if (entry.analytics || !entry.countsTowardProgress(entry.riderID, now))
            continue;
        QList<RidePoint> samples;
        try {
            const QByteArray bytes = libraryfiles::readAll(samplesURL(entry.id, folder), libraryfiles::maxSampleLogBytes);
            samples = readSamples(QString::fromUtf8(bytes));
        } catch (const LibraryError &) {
            // A log that is missing or unreadable costs only its own entry, which stays without
            // analytics and is tried again on the next load.
            continue;
        }
        // The row count and the last second must both equal the duration: a ride of 1800 s needs
        // 1800 rows, the last at second 1800. The emptiness test comes before back(), which needs
        // a row; it also stops a ride of duration 0 with an empty log.
        if (samples.size() != entry.duration || samples.isEmpty() || samples.back().second != entry.duration)
            continue;
        bool usable = true;
        for (const RidePoint &p : samples)
            if (p.watts < 0 || p.watts > 4000 || !std::isfinite(p.distance) || p.distance < 0) {
                usable = false;
                break;
            }
        if (!usable)
            continue;
        entry.analytics = RideAnalytics::make(samples, lapLengthOf(entry), entry.routeOffset.value_or(0.0));
        // History runs newest first and a tie keeps the stored ghost, so among equally fast laps
        // filled in here the newer ride's is kept.
        recordRide(entry, samples, now);
    }
}

QString Library::saveRideFiles(const RideSummary &summary, const QList<RidePoint> &samples,
                               std::shared_ptr<const RealTrack> route, const QString &folder,
                               const ActivityFiles &files)
{
    libraryfiles::ensureFolder(folder);
    writeSamples(summary.id, samples, folder);
    return files.write(summary, samples, std::move(route), rideexportkind::of(summary));
}

void Library::saveRide(const RideSummary &summary, const QList<RidePoint> &samples,
                       std::shared_ptr<const RealTrack> route, const QString &folder,
                       const ActivityFiles &files, double now)
{
    libraryfiles::ensureFolder(folder);
    // Written before the library changes: if the log fails, history and ghosts are still as they
    // were, and a saved entry has a log for backfillHistory to read.
    writeSamples(summary.id, samples, folder);

    // Taken before recordRide, which may replace a ghost that the rollback must bring back.
    const auto keptGhosts = ghosts;
    history.prepend(summary);
    recordRide(summary, samples, now);
    try {
        save(folder);
    } catch (...) {
        // Undoes the prepend by position, so nothing between it and here may add or drop a history
        // entry. The sample log stays on disk.
        history.removeFirst();
        ghosts = keptGhosts;
        throw;
    }
    // Kept outside the try block: undoing memory here would leave it short of a ride that
    // library.json already holds.
    files.write(summary, samples, std::move(route), rideexportkind::of(summary));
}

} // namespace pm
