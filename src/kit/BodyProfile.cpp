/*
 * Checks a rider's measurements, works out a body fat percentage and converts the profile to and
 * from JSON. isValid() builds on bodyFatPercent(), and both begin with the same range check.
 * fromJson() checks types but not ranges, so a profile that was read still has to pass isValid().
 * The labels from sourceKey() and sexKey() are also the stored values, so changing one makes saved
 * profiles unreadable.
 */
#include "kit/BodyProfile.h"

#include <QJsonValue>

#include <cmath>
#include <limits>

namespace pm {

namespace {

// Both limits count as inside, and NaN is outside.
bool inRange(double v, double lo, double hi) { return !std::isnan(v) && v >= lo && v <= hi; }

// Age and percent are checked whenever present, even if the source does not use them, so a bad age
// also rejects a profile with an entered percentage.
bool measurementsInRange(const BodyProfile &p)
{
    if (p.height < BodyProfile::minHeight || p.height > BodyProfile::maxHeight)
        return false;
    if (p.age && (*p.age < BodyProfile::minAge || *p.age > BodyProfile::maxAge))
        return false;
    if (p.percent && !inRange(*p.percent, BodyProfile::minPercent, BodyProfile::maxPercent))
        return false;
    return true;
}

// A JSON number that is a whole number within int range.
std::optional<int> wholeNumber(const QJsonValue &v)
{
    if (!v.isDouble())
        return std::nullopt;
    // The checks come before the cast because converting a double that int cannot hold is
    // undefined. 180.0 passes; 180.5 and 1e12 do not.
    const double d = v.toDouble();
    if (!std::isfinite(d) || std::trunc(d) != d || d < double(std::numeric_limits<int>::min())
        || d > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(d);
}

bool absent(const QJsonValue &v) { return v.isUndefined() || v.isNull(); }

} // namespace

std::optional<double> BodyProfile::bodyFatPercent(double weightKg) const
{
    if (!measurementsInRange(*this))
        return std::nullopt;
    switch (source) {
    case Source::None:
    case Source::Proportions:
        return std::nullopt;
    case Source::Entered:
        // Its range was checked above. It is empty when nothing was entered, which makes isValid()
        // false.
        return percent;
    case Source::Estimate: {
        if (!age || !sex)
            return std::nullopt;
        const double metres = double(height) / 100.0;
        const double bmi = weightKg / (metres * metres);
        if (!inRange(bmi, minBMI, maxBMI))
            return std::nullopt;
        const double s = *sex == Sex::male ? 10.8 : 0.0;
        // At 180 cm, 75 kg and 40 years the BMI is about 23.15, so a male gets 27.8 + 9.2 - 10.8 -
        // 5.4, about 20.8, and a female about 31.6.
        const double estimate = 1.2 * bmi + 0.23 * double(*age) - s - 5.4;
        if (!inRange(estimate, minPercent, maxPercent))
            return std::nullopt;
        return estimate;
    }
    }
    return std::nullopt;
}

bool BodyProfile::isValid(double weightKg) const
{
    if (!measurementsInRange(*this))
        return false;
    // Needs its own case, since bodyFatPercent() gives no value for this source.
    if (source == Source::Proportions)
        return true;
    return bodyFatPercent(weightKg).has_value();
}

const QList<BodyProfile::Source> &BodyProfile::allSources()
{
    // None is left out, so sourceFromKey() never returns it.
    static const QList<Source> all{Source::Proportions, Source::Estimate, Source::Entered};
    return all;
}

QString BodyProfile::sourceKey(Source s)
{
    switch (s) {
    case Source::Proportions: return QStringLiteral("Height & weight");
    case Source::Estimate: return QStringLiteral("Estimate");
    case Source::Entered: return QStringLiteral("Enter %");
    case Source::None: break;
    }
    return {};
}

std::optional<BodyProfile::Source> BodyProfile::sourceFromKey(QStringView key)
{
    for (Source s : allSources())
        if (key == sourceKey(s))
            return s;
    return std::nullopt;
}

QString BodyProfile::sexKey(Sex s)
{
    return s == Sex::female ? QStringLiteral("Female") : QStringLiteral("Male");
}

std::optional<BodyProfile::Sex> BodyProfile::sexFromKey(QStringView key)
{
    for (Sex s : {Sex::female, Sex::male})
        if (key == sexKey(s))
            return s;
    return std::nullopt;
}

QJsonObject BodyProfile::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("height"), height);
    o.insert(QStringLiteral("source"), sourceKey(source));
    if (age)
        o.insert(QStringLiteral("age"), *age);
    if (sex)
        o.insert(QStringLiteral("sex"), sexKey(*sex));
    // A value that is not finite is never written (it would not read back as a number).
    if (percent && std::isfinite(*percent))
        o.insert(QStringLiteral("percent"), *percent);
    return o;
}

std::optional<BodyProfile> BodyProfile::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    return fromJson(value.toObject());
}

std::optional<BodyProfile> BodyProfile::fromJson(const QJsonObject &o)
{
    BodyProfile p;
    const auto height = wholeNumber(o.value(QLatin1StringView("height")));
    if (!height)
        return std::nullopt;
    p.height = *height;

    const QJsonValue source = o.value(QLatin1StringView("source"));
    if (!source.isString())
        return std::nullopt;
    const auto s = sourceFromKey(source.toString());
    if (!s)
        return std::nullopt;
    p.source = *s;

    const QJsonValue age = o.value(QLatin1StringView("age"));
    // Missing or null leaves the age unset, but a malformed one rejects the whole profile instead
    // of being dropped. Sex and percent follow the same rule.
    if (!absent(age)) {
        p.age = wholeNumber(age);
        if (!p.age)
            return std::nullopt;
    }

    const QJsonValue sex = o.value(QLatin1StringView("sex"));
    if (!absent(sex)) {
        if (!sex.isString())
            return std::nullopt;
        p.sex = sexFromKey(sex.toString());
        if (!p.sex)
            return std::nullopt;
    }

    const QJsonValue percent = o.value(QLatin1StringView("percent"));
    if (!absent(percent)) {
        if (!percent.isDouble())
            return std::nullopt;
        p.percent = percent.toDouble();
    }
    return p;
}

} // namespace pm
