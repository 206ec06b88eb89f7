#pragma once

#include "kit/RiderKit.h"
#include "online/OnlineError.h"
#include "online/WireReader.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

namespace pm {

// One other rider of the room, as the ride stream reports it.
struct OnlineRider
{
    QString id;
    QString name;
    double distance = 0; // m along the course, as in that rider's tick
    double speed = 0;    // m/s
    std::int64_t watts = 0;
    std::int64_t rpm = 0;
    QString bike;            // raw value of the club frame
    std::int64_t color = 0;  // 0xRRGGBB
    bool green = false;
    bool demo = false;
    std::optional<QString> design;
    // Never read from JSON: the receiver fills it from `design`.
    std::optional<RiderKit> sharedKit;

    static std::optional<OnlineRider> read(const WireDocument &document, const WireDocument::Node &object);
};

// A room member's shared map position.
struct RealLocation
{
    QString id;
    QString name;
    double latitude = 0;
    double longitude = 0;
    QString trackID;

    friend bool operator==(const RealLocation &, const RealLocation &) = default;
    static std::optional<RealLocation> read(const WireDocument &document, const WireDocument::Node &object);
};

// The room state of a "state" message.
struct OnlineState
{
    std::int64_t count = 0;
    QList<OnlineRider> riders;
    bool green = false;
    double pace = 0;   // m/s
    QString leader;
    double best = 0;   // s
    double last = 0;   // s
    std::optional<bool> designs;
    std::optional<bool> mapAvailable;
    std::optional<QList<RealLocation>> locations;

    static std::optional<OnlineState> read(const WireDocument &document, const WireDocument::Node &object);
    // count ≥ 1, 0 ≤ pace ≤ 24, leader of at most 30 characters, 0 ≤ best, last ≤ 86400.
    bool isAccepted() const;
};

// One server message of the ride stream.
struct OnlineEvent
{
    enum class Kind { state, cheer };
    Kind kind = Kind::state;
    OnlineState state;  // for `state`
    QString cheerName;  // for `cheer`

    // A message's bytes (text or binary alike) as an event; a JSON-layer failure as a
    // DecodingError; a refused state, a cheer without a valid name or an unknown type as
    // OnlineError.badResponse.
    static std::variant<OnlineEvent, OnlineError, DecodingError> decode(const QByteArray &message);
};

} // namespace pm
