#pragma once

#include "rider/BodyProfile.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace pm {

struct Rider;

// The body editor's texts (the range messages come from ridertext in ride/Rider.h).
namespace bodytext {
inline const QString estimateInputs =
    QStringLiteral("For the adult estimate, enter age 18\u201383 and select the formula sex.");
inline const QString estimateRange =
    QStringLiteral("Outside the estimate range. Use Height & weight or enter your own %.");
inline const QString hintProportions =
    QStringLiteral("Height and weight shape the rider and bike fit. They can\u2019t tell muscle from fat.");
inline const QString hintEstimate = QStringLiteral(
    "Rough adult estimate for the avatar. Individual results can differ by several percentage points, especially for muscular riders.");
inline const QString hintEntered =
    QStringLiteral("Use your own measurement or adjust the avatar\u2019s appearance at the same weight.");
inline const QString privacyNote = QStringLiteral(
    "Measurements stay on this computer. Weight affects climbing speed. Body fat only changes the model.");
inline const QString equationLink = QStringLiteral("Deurenberg et al. \u00b7 Adult equation");
// The publication of the adult body-fat equation (Br J Nutr 1991;65(2):105-114).
inline const QString equationURL = QStringLiteral("https://doi.org/10.1079/BJN19910073");
inline const QString heightTitle = QStringLiteral("HEIGHT  /  CM");
inline const QString weightTitle = QStringLiteral("WEIGHT  /  KG");
inline const QString ageTitle = QStringLiteral("AGE  /  YEARS");
inline const QString percentTitle = QStringLiteral("YOUR VALUE  /  %");
inline const QString bodyFatTitle = QStringLiteral("BODY FAT");
inline const QString sexTitle = QStringLiteral("SEX FOR FORMULA");
inline const QString chooseSex = QStringLiteral("Choose");
} // namespace bodytext

// A measurement in the given locale without grouping, with 0 to 2 fraction digits
// (72 → "72", 72.5 → "72.5", 72.456 → "72.46"; a decimal comma where the locale has one).
QString formatMeasurement(double value, const QLocale &locale = QLocale());
// True when every character is a number character or "."; true for the empty text.
bool isDecimalText(QStringView text);
// A decimal typed by the rider: trimmed, "," read as ".", number characters and "." only, then
// a finite number ("72." and ".5" read; "", "." and "72.5kg" do not).
std::optional<double> readDecimal(const QString &text);
// A whole number exactly as typed: an optional "+" or "-", then ASCII digits; absent on overflow.
std::optional<long long> readWholeNumber(QStringView text);

// The body editor's editable text state.
struct BodyDraft {
    QString height = QStringLiteral("178");
    QString weight;
    QString percent;
    QString age;
    BodyProfile::Source source = BodyProfile::Source::proportions;
    std::optional<BodyProfile::Sex> sex;

    friend bool operator==(const BodyDraft &, const BodyDraft &) = default;

    static BodyDraft forRider(const Rider &rider, const QLocale &locale = QLocale());

    // The weight in 25…250 kg, or absent.
    std::optional<double> readWeight() const;
    // The profile the texts describe, or absent when the height is unreadable or out of range.
    std::optional<BodyProfile> profile() const;
    // The first problem, in the fixed order; absent when the draft is valid.
    std::optional<QString> validationMessage() const;
    // Writes weight and profile into the rider when the draft is valid.
    bool apply(Rider &rider) const;
    // "≈ 21% estimated" / "12.5% entered", or absent.
    std::optional<QString> bodyFatReadout(const QLocale &locale = QLocale()) const;
    // The hint line: the validation message, else the source's hint.
    QString hint() const;
};

} // namespace pm
