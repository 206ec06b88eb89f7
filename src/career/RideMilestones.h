#pragma once

#include "career/Progression.h"

#include <QList>
#include <QSet>
#include <QString>

#include <cstdint>
#include <optional>

namespace pm {

struct Ride;

// The badge toasts of one running ride: badges and missions that the ride completes before it
// is saved, queued once each and shown one at a time for 6 s of ride time.
struct RideMilestones {
    std::optional<Progression::Badge> current; // the toast on screen
    QSet<QString> seen;                         // ids queued during this ride
    QList<Progression::Badge> queue;            // waiting, oldest first
    std::int64_t second = -1;                   // last whole second evaluated
    double until = 0;                           // ride time at which `current` ends

    static constexpr double toastSeconds = 6;
    static constexpr double lapHoldSeconds = 7;

    friend bool operator==(const RideMilestones &, const RideMilestones &) = default;

    // Evaluates the ride once per new whole second of ride time against the progression from
    // before the ride. Only Bluetooth rides are evaluated.
    void update(const Ride &ride, const Progression &progress);
};

} // namespace pm
