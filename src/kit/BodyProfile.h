#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace pm {

namespace bodyfat {
Q_NAMESPACE
// How the body-fat figure is obtained. The raw values (BodyProfile::sourceKey) are what the
// rider's file keeps and the body editor's labels; QML passes the value itself. None is no
// source: what a misspelt name in QML arrives as, which the editor refuses; no profile has it.
enum class BodyFatSource { None, Proportions, Estimate, Entered };
Q_ENUM_NS(BodyFatSource)
} // namespace bodyfat

// A rider's optional body measurements, stored as the rider's `bodyProfile`.
struct BodyProfile {
    using Source = bodyfat::BodyFatSource;
    enum class Sex : std::uint8_t { female, male };

    int height = 178; // cm
    Source source = Source::Proportions;
    std::optional<int> age;        // years
    std::optional<Sex> sex;
    std::optional<double> percent; // body fat entered by the user, %

    friend bool operator==(const BodyProfile &, const BodyProfile &) = default;

    // The profile used for a rider without one: 178 cm, proportions, nothing else.
    static BodyProfile standard() { return {}; }

    // Body fat in % for a weight in kg, or absent (see the editor's sources).
    std::optional<double> bodyFatPercent(double weightKg) const;
    // True when the measurements are in range and, unless the source is proportions, a body-fat
    // figure follows for that weight.
    bool isValid(double weightKg) const;

    static constexpr int minHeight = 120, maxHeight = 225;
    static constexpr int minAge = 18, maxAge = 83;
    static constexpr double minPercent = 1, maxPercent = 75;
    static constexpr double minBMI = 13.9, maxBMI = 40.9;

    // Every source, in the order of the enumeration (None is none).
    static const QList<Source> &allSources();
    static QString sourceKey(Source s); // "Height & weight", "Estimate", "Enter %"; empty for None
    static std::optional<Source> sourceFromKey(QStringView key);
    static QString sexKey(Sex s);       // "Female", "Male"
    static std::optional<Sex> sexFromKey(QStringView key);

    // JSON: "height" and "source" required; "age", "sex", "percent" written only when present
    // and read as absent when missing or null. Integers must be whole numbers in range; a
    // source or sex other than the raw values refuses the whole profile.
    QJsonObject toJson() const;
    static std::optional<BodyProfile> fromJson(const QJsonValue &value);
    static std::optional<BodyProfile> fromJson(const QJsonObject &object);
};

} // namespace pm
