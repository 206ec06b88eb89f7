#pragma once

#include "ride/RideWeather.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace pm {
struct RealScenerySnapshot;
struct Ride;
}

namespace pm::earth {

// What the Real Life ride chips show, derived from the ride, its weather and the weather status.
struct EarthChipTexts {
    bool reading = false;      // a weather reading is in force
    bool showStatus = false;   // no reading, live scenery on: the weather status shows
    QString symbol;            // the weather symbol name
    QString temperature;       // "%.0f°"
    QString wind;              // "%.0f km/h" and the compass word
    double windRotation = 0;   // degrees: the arrow points where the wind blows to
    QString windWord;          // "Calm", "Crosswind", "12 km/h headwind", …
    QString clock;             // the reading's time in the rider's short format
    QString status;            // the weather status
    QString area;              // the snapshot's area label, else the screens' title
    bool sceneryReady = false; // a scenery snapshot exists
    QString sceneryStatus;     // the scenery's status line
    QString elevation;         // "%.0f m"
    double heading = 0;        // the rider's bearing in radians
    bool sharing = false;      // the rider shares their position: the riders chip shows
    QString riders;            // "%lld": the riders sharing in the room, the rider included

    friend bool operator==(const EarthChipTexts &, const EarthChipTexts &) = default;
};

// What the chips read of the live scenery.
struct SceneryState {
    QString status;
    const pm::RealScenerySnapshot *snapshot = nullptr;
};

// What the chips read of the online session: whether the rider shares their position, and how
// many other riders' positions the room shares.
struct RoomSharing {
    bool on = false;
    qsizetype others = 0;
};

// The chips of a ride on a route. `status` is the live weather's status text.
EarthChipTexts chipTexts(const pm::Ride &ride, bool liveEarth, const QString &status, const SceneryState &scenery,
                         const RoomSharing &room = {});

} // namespace pm::earth
