#pragma once

#include "ride/Rider.h"
#include "kit/BodyProfile.h"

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
    BodyProfile::Source source = BodyProfile::Source::Proportions;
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
    // The editor's hint line: the validation message, else the text of the source.
    QString hint() const;
    // The body-fat readout: "≈ 21% estimated" or "12.5% entered"; empty without a figure.
    QString readout(const QLocale &locale = QLocale()) const;
};

namespace bodytext {
inline const QString estimateInputs =
    QStringLiteral("For the adult estimate, enter age 18–83 and select the formula sex.");
inline const QString estimateRange =
    QStringLiteral("Outside the estimate range. Use Height & weight or enter your own %.");
inline const QString proportionsHint =
    QStringLiteral("Height and weight shape the rider and bike fit. They can’t tell muscle from fat.");
inline const QString estimateHint = QStringLiteral("Rough adult estimate for the avatar. Individual results can differ by "
                                                   "several percentage points, especially for muscular riders.");
inline const QString enteredHint =
    QStringLiteral("Use your own measurement or adjust the avatar’s appearance at the same weight.");
} // namespace bodytext

} // namespace pm
