/*
 * Maps height, weight and body fat to bounded factors, using a clamp for stature and tanh for the
 * rest. The reference body gives stature 1 and the others about 0.
 */
#include "rider/RiderBody.h"

#include <algorithm>
#include <cmath>

namespace pm {

RiderBody RiderBody::make(double heightCm, double weightKg, std::optional<double> bodyFatPercent)
{
    const double h = std::isfinite(heightCm) && heightCm > 0 ? heightCm : 178.0;
    const double w = std::isfinite(weightKg) && weightKg > 0 ? weightKg : 75.0;
    RiderBody body;
    body.stature = float(std::clamp(h / 178.0, 0.85, 1.15));
    const double bmi = w / ((h / 100.0) * (h / 100.0));
    // The divisors differ by side: 8 points below the reference gives −0.76, 8 points above only
    // 0.55.
    const double d = bmi - referenceBMI;
    // A body-mass index too large for the tanh argument still gives a finite factor.
    body.mass = float(d < 0 ? std::tanh(d / 8.0) : std::tanh(d / 13.0));
    // A figure outside 1…75, or one that is not a number, counts as absent, and both factors then
    // follow mass.
    if (bodyFatPercent && *bodyFatPercent >= 1 && *bodyFatPercent <= 75) {
        const double f = *bodyFatPercent;
        body.softness = float(std::tanh((f - 20.0) / 17.0));
        body.muscle = float(std::tanh((bmi * (1.0 - f / 100.0) - referenceLeanIndex) / 5.5));
    } else {
        body.softness = 0.76f * body.mass;
        body.muscle = 0.41f * body.mass;
    }
    return body;
}

const RiderBody &RiderBody::standard()
{
    static const RiderBody body = make(178, 75, std::nullopt);
    return body;
}

} // namespace pm
