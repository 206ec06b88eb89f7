#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <optional>

namespace pm::sound {

// The freehub sounds the rider can choose from. Stored in the kit design under "hubs" by raw
// value, which is also the name shown; a stored text that names no voice counts as stock.
enum class HubVoice : std::uint8_t { stock, chrisKing, dtSwiss, hope, onyx, philWood };

inline constexpr int hubVoiceCount = 6;

// All voices in list order.
const std::array<HubVoice, hubVoiceCount> &allHubVoices();

// "Stock", "Chris King", "DT Swiss 240", "Hope Pro 5", "Onyx Vesper", "Phil Wood".
QString rawValue(HubVoice voice);

// The voice of a raw value; none when the text names no voice (compared exactly).
std::optional<HubVoice> hubVoiceFromRawValue(const QString &text);

// Pawl engagements per turn: 24, 72, 36, 108, 0 (onyx is silent), 40.
int engagements(HubVoice voice);

} // namespace pm::sound
