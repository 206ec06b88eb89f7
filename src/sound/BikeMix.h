#pragma once

#include <QByteArray>

#include <optional>

namespace pm::sound {

// The rider's bike-sound levels. Stored as a JSON object with exactly these seven keys.
struct BikeMix
{
    bool enabled = true;    // bike sounds on or off
    bool desktop = false;   // keep playing while the desktop HUD is active
    double master = 0.65;   // overall level
    double hub = 0.92;      // freehub voice
    double drivetrain = 0.82; // chain, shifting and brakes
    double tyres = 0.64;    // road and tyres
    double wind = 0.55;     // wind

    friend bool operator==(const BikeMix &, const BikeMix &) = default;

    // The compact JSON form; none when a level is not a finite number (JSON cannot hold it).
    std::optional<QByteArray> toJson() const;
    // Decodes the JSON form: all seven keys are required, the two switches must be Booleans
    // and the five levels numbers; none otherwise.
    static std::optional<BikeMix> fromJson(const QByteArray &json);
    // A stored mix as the sound takes it: the decoded mix when every level lies within 0 … 1,
    // otherwise the default mix.
    static BikeMix stored(const std::optional<QByteArray> &json);
    // The largest of the four voice levels.
    double loudestVoice() const;
};

} // namespace pm::sound
