#pragma once

#include "ride/Rider.h"
#include "rider/BodyProfile.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace pm {

// The text-field state of the body editor: what was typed for height, weight, body fat and
// age, with the body-fat source and the sex of the adult formula.
struct BodyDraft
{
    QString height = QStringLiteral("178");
    QString weight;
    QString percent;
    QString age;
    BodyProfile::Source source = BodyProfile::Source::proportions;
    std::optional<BodyProfile::Sex> sex;

    bool operator==(const BodyDraft &) const = default;

    // The draft of a rider's weight and body profile (height 178 cm without a profile).
    static BodyDraft init(const Rider &rider, const QLocale &locale = QLocale());
    // The weight typed, when it reads as a number within 25 … 250 kg.
    std::optional<double> weightValue() const;
    // The profile the fields describe; absent while the height is not a whole 120 … 225.
    std::optional<BodyProfile> profile() const;
    // The first problem of the draft, or none.
    std::optional<QString> validationMessage() const;
    // Writes weight and body profile into the rider when the draft is valid.
    bool apply(Rider &rider) const;
};

namespace bodytext {
inline const QString estimateInputs =
    QStringLiteral("For the adult estimate, enter age 18–83 and select the formula sex.");
inline const QString estimateRange =
    QStringLiteral("Outside the estimate range. Use Height & weight or enter your own %.");
} // namespace bodytext

} // namespace pm
