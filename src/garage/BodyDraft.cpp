/*
 * Turns a rider's measurements into editable texts and back. `forRider()` fills the draft;
 * `readWeight()` and `profile()` parse it anew on each call, so no parsed value can go stale.
 * `validationMessage()` builds on both and decides what `hint()` shows and whether `apply()`, the
 * only method that changes the rider, writes anything.
 */
#include "garage/BodyDraft.h"

#include "ride/Rider.h"

#include <cmath>
#include <limits>

namespace pm {

QString formatMeasurement(double value, const QLocale &locale)
{
    QLocale l = locale;
    // A group separator would break reading the text back: "1,234.5" would turn into "1.234.5" in
    // `readDecimal()`.
    l.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = l.toString(value, 'f', 2);
    const QString point = l.decimalPoint();
    // Zeros are trimmed only after a decimal point, otherwise 70 could shrink to 7. So "70.00"
    // becomes "70." and then "70", and "72.50" becomes "72.5".
    if (text.contains(point)) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(point))
            text.chop(point.size());
    }
    return text;
}

bool isDecimalText(QStringView text)
{
    // Whole code points are tested, so a number character stored as a surrogate pair isn't judged
    // by its halves.
    for (const char32_t c : text.toUcs4()) {
        if (c != U'.' && !QChar::isNumber(c))
            return false;
    }
    return true;
}

std::optional<double> readDecimal(const QString &text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    // Rejects signs and exponents, such as "-5" or "1e3", which the conversion below would accept.
    if (!isDecimalText(t))
        return std::nullopt;
    bool ok = false;
    // The C locale reads "." as the decimal point whatever the rider's locale, so "72,5" gives
    // 72.5 everywhere.
    const double v = QLocale::c().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::optional<long long> readWholeNumber(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    // Empty text or a lone sign has no digits.
    if (i == text.size())
        return std::nullopt;
    unsigned long long v = 0;
    constexpr auto largest = static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // The digits are gathered as an unsigned magnitude, and the negative range reaches one further
    // than the positive.
    const unsigned long long limit = negative ? largest + 1 : largest;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const unsigned digit = unsigned(c - u'0');
        // Checked before multiplying, so `v` never passes the limit. With 922337203685477580 read
        // so far, a next digit 7 still fits a positive number, while 8 does not.
        if (v > (limit - digit) / 10)
            return std::nullopt;
        v = v * 10 + digit;
    }
    // The smallest value is returned directly because its magnitude has no positive `long long` to
    // negate.
    if (negative)
        return v == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(v);
    return static_cast<long long>(v);
}

BodyDraft BodyDraft::forRider(const Rider &rider, const QLocale &locale)
{
    BodyDraft d;
    // Without a profile the draft keeps its defaults: height 178 and the proportions source.
    if (const auto &p = rider.bodyProfile) {
        d.height = QString::number(p->height);
        d.percent = p->percent ? formatMeasurement(*p->percent, locale) : QString();
        d.age = p->age ? QString::number(*p->age) : QString();
        d.source = p->source;
        d.sex = p->sex;
    }
    d.weight = formatMeasurement(rider.weight, locale);
    return d;
}

std::optional<double> BodyDraft::readWeight() const
{
    const auto v = readDecimal(weight);
    if (!v || *v < 25 || *v > 250)
        return std::nullopt;
    return v;
}

std::optional<BodyProfile> BodyDraft::profile() const
{
    // Only the height can make the whole profile absent. An unreadable age or percentage is merely
    // left unset, for `validationMessage()` to report.
    const auto h = readWholeNumber(height);
    if (!h || *h < BodyProfile::minHeight || *h > BodyProfile::maxHeight)
        return std::nullopt;
    BodyProfile p;
    p.height = int(*h);
    p.source = source;
    // Only the inputs of the chosen source are carried over, so a percentage typed earlier doesn't
    // slip into an estimate.
    if (source == BodyProfile::Source::estimate) {
        const auto a = readWholeNumber(age);
        // The range is tested before narrowing to `int`. Whether the age suits the formula is
        // decided in `validationMessage()`.
        if (a && *a >= std::numeric_limits<int>::min() && *a <= std::numeric_limits<int>::max())
            p.age = int(*a);
        p.sex = sex;
    }
    if (source == BodyProfile::Source::entered)
        p.percent = readDecimal(percent);
    return p;
}

std::optional<QString> BodyDraft::validationMessage() const
{
    // Weight comes first, since the body fat checks further down need it, then height, then the
    // source's own inputs.
    const auto w = readWeight();
    if (!w)
        return ridertext::weightRange;
    const auto p = profile();
    if (!p)
        return ridertext::heightRange;
    switch (source) {
    case BodyProfile::Source::proportions:
        return std::nullopt;
    case BodyProfile::Source::entered:
        if (!p->isValid(*w))
            return ridertext::bodyFatRange;
        return std::nullopt;
    case BodyProfile::Source::estimate:
        // Missing inputs are caught before `isValid()`, so the rider is asked for them and not
        // told that the result is out of range.
        if (!p->age || *p->age < BodyProfile::minAge || *p->age > BodyProfile::maxAge || !p->sex)
            return bodytext::estimateInputs;
        if (!p->isValid(*w))
            return bodytext::estimateRange;
        return std::nullopt;
    }
    return std::nullopt;
}

bool BodyDraft::apply(Rider &rider) const
{
    // Everything is checked before the first write, so a refused draft leaves the rider unchanged.
    if (validationMessage())
        return false;
    const auto w = readWeight();
    const auto p = profile();
    if (!w || !p)
        return false;
    rider.bodyProfile = *p;
    rider.weight = *w;
    return true;
}

std::optional<QString> BodyDraft::bodyFatReadout(const QLocale &locale) const
{
    const auto w = readWeight();
    const auto p = profile();
    if (!w || !p)
        return std::nullopt;
    // This doesn't wait for a valid draft: readable weight and height suffice if the profile
    // yields a value.
    const auto fat = p->bodyFatPercent(*w);
    if (!fat)
        return std::nullopt;
    // An estimate is rounded to a whole percent, 21.4 to "≈ 21% estimated", while an entered value
    // keeps up to two decimals.
    if (source == BodyProfile::Source::estimate)
        return QStringLiteral("\u2248 ") + QString::number(std::llround(*fat)) + QStringLiteral("% estimated");
    return formatMeasurement(*fat, locale) + QStringLiteral("% entered");
}

QString BodyDraft::hint() const
{
    // A problem takes the place of the source's hint until it is resolved.
    if (const auto message = validationMessage())
        return *message;
    switch (source) {
    case BodyProfile::Source::proportions: return bodytext::hintProportions;
    case BodyProfile::Source::estimate: return bodytext::hintEstimate;
    case BodyProfile::Source::entered: return bodytext::hintEntered;
    }
    return {};
}

} // namespace pm
