#pragma once

#include <optional>

namespace pm {

// The rider figure's four body factors, derived from height, weight and body fat.
struct RiderBody {
    float stature = 1;  // height relative to 178 cm, 0.85…1.15
    float mass = 0;     // heaviness from the body-mass index, −1…1
    float softness = 0; // body-fat softness, −1…1
    float muscle = 0;   // lean-mass factor, −1…1

    friend bool operator==(const RiderBody &, const RiderBody &) = default;

    // Height in cm (178 when not finite or not above 0), weight in kg (75 likewise) and the
    // profile's body-fat figure, if any. Total: never fails.
    static RiderBody make(double heightCm, double weightKg, std::optional<double> bodyFatPercent);
    // The reference body: 178 cm, 75 kg, no body-fat figure; computed once.
    static const RiderBody &standard();

    static constexpr double referenceBMI = 23.671253629592222;  // 75 / 1.78²
    static constexpr double referenceLeanIndex = 18.93700290367378; // 0.8 × referenceBMI
};

} // namespace pm
