#pragma once

#include "career/Progression.h"
#include "career/RideRewards.h"
#include "library/fit/ActivityFiles.h"

#include <QString>
#include <optional>

namespace pm {
struct Library;
struct Ride;
struct Rider;
struct RideSummary;
} // namespace pm

// What becomes of a finished ride: it is kept in the library and its files, and a recorded ride
// (a Bluetooth ride with points) counts in the rider's career and earns rewards.
namespace pm::app {

// Where the session keeps its rides.
struct RideStore
{
    pm::Library &library;
    // The activity files in the library's folder, which holds the sample logs as well.
    pm::ActivityFiles files;
    bool canWrite = false;    // false: the library never loaded, library.json is left alone
    bool previewOnly = false; // a preview renderer: the library in memory only, no files
};

// How a ride was kept: the problem to show when part or all of it failed, and, when the library
// could not take it, where its files went.
struct KeptRide
{
    std::optional<QString> problem;
    std::optional<QString> keptFiles;
};

// Keeps the ride: history head, ghost, library file, sample log and FIT file (files only when
// the library cannot be written).
KeptRide keepRide(const RideStore &store, const pm::Ride &ride, const pm::RideSummary &summary);

// What a recorded ride came to.
struct RecordedRide
{
    std::optional<QString> problem;         // from keepRide
    std::optional<QString> keptFiles;       // from keepRide
    pm::Progression progress;               // the rider's progression as of the ride's date
    std::optional<pm::RideRewards> rewards; // when the ride was stored and counted
};

// Keeps a recorded ride of the active `rider`, with the progression before and after it.
RecordedRide recordRide(const RideStore &store, const pm::Rider &rider, const pm::Ride &ride,
                        const pm::RideSummary &summary);

} // namespace pm::app
