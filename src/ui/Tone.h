#pragma once

#include <cstdint>
#include <variant>

// The colour roles rules pick by name, without Qt GUI: the entries of the shared palette
// (ui/Palette.h), which maps each role to its colour (Palette::colour).
namespace pm::ui {

enum class Tone { accent, mint, rose, muted, gold, light, lilac, zone1, zone2, zone3, zone4, zone5, zone6, zone7 };

// The role of the zone colour of a zone index 0…6 (see PowerZone.h).
constexpr Tone zoneTone(int zone) { return Tone(int(Tone::zone1) + zone); }

// A colour a rule picks: a palette role, or an opaque 0xRRGGBB value that comes from data.
using Shade = std::variant<Tone, std::uint32_t>;

} // namespace pm::ui
