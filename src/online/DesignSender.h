#pragma once

#include "kit/RiderKit.h"

#include <QString>

#include <optional>

namespace pm {

struct Ride;

// The sending side of the kit design exchange, and the two conversions between a kit and its
// design text (Base64 of the sorted compact JSON of the kit's design dictionary).
struct DesignSender
{
    static constexpr qsizetype maxJsonBytes = 4608;
    static constexpr qsizetype maxTextBytes = 6144;

    // The kit last put into a tick; absent at the start, after sharing stopped and after the
    // ride stream closed.
    std::optional<RiderKit> sent;

    // The design of the next tick: the kit's text once per change while the rider shares it
    // (the empty string when the kit has no text), the empty string once after sharing stopped,
    // otherwise none.
    std::optional<QString> nextDesign(const Ride &ride);

    // The design text of a kit, or none when its dictionary does not apply to a default kit or
    // its JSON exceeds 4608 bytes.
    static std::optional<QString> designText(const RiderKit &kit);
    // The kit a received text describes for a rider who announced `bike`, or none.
    static std::optional<RiderKit> decodeDesign(const QString &text, const QString &bike);
};

} // namespace pm
