/*
 * Converts between a rider's body data and the text typed in the editor. init fills the fields,
 * while weightValue and profile parse them afresh on each call, so no parsed value can go stale.
 * validationMessage builds on those two and adds the checks of the chosen source. apply and hint
 * depend on its verdict; readout uses the parsed values directly.
 */
#include "ride/BodyDraft.h"

#include "ride/DecimalText.h"

#include <cmath>

namespace pm {

namespace {

// A whole number exactly as typed: an optional sign, then decimal digits only.
std::optional<int> wholeNumber(const QString &text)
{
    int i = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-'))
        i = 1;
    // Refuses empty text and a lone sign. The limit of nine characters, sign included, keeps the
    // result within int, as 999999999 still fits.
    if (i == text.size() || text.size() > 9)
        return std::nullopt;
    for (int k = i; k < text.size(); ++k) {
        if (text[k] < u'0' || text[k] > u'9')
            return std::nullopt;
    }
    return text.toInt();
}

} // namespace

BodyDraft BodyDraft::init(const Rider &rider, const QLocale &locale)
{
    BodyDraft d;
    d.weight = decimaltext::format(rider.weight, 2, locale);
    // Without a profile the struct's defaults stay in place, apart from the weight set above.
    if (const auto &p = rider.bodyProfile) {
        d.height = QString::number(p->height);
        d.percent = p->percent ? decimaltext::format(*p->percent, 2, locale) : QString();
        d.age = p->age ? QString::number(*p->age) : QString();
        d.source = p->source;
        d.sex = p->sex;
    }
    return d;
}

std::optional<double> BodyDraft::weightValue() const
{
    const auto value = decimaltext::parse(weight);
    // The range is tested in the positive and then negated so that NaN, which parse returns for
    // unreadable text, is refused too.
    if (!value || !(*value >= 25 && *value <= 250))
        return std::nullopt;
    return value;
}

std::optional<BodyProfile> BodyDraft::profile() const
{
    const auto h = wholeNumber(height);
    if (!h || *h < BodyProfile::minHeight || *h > BodyProfile::maxHeight)
        return std::nullopt;
    BodyProfile p;
    p.height = *h;
    p.source = source;
    // Only the chosen source's inputs are copied, so text left over in another source's field
    // never reaches the profile. An unreadable age or percentage leaves that value absent but
    // still yields a profile; validationMessage judges it.
    if (source == BodyProfile::Source::Estimate) {
        p.age = wholeNumber(age);
        p.sex = sex;
    }
    if (source == BodyProfile::Source::Entered) {
        const auto value = decimaltext::parse(percent);
        if (value && std::isfinite(*value))
            p.percent = value;
    }
    return p;
}

std::optional<QString> BodyDraft::validationMessage() const
{
    // Weight comes first because the isValid checks below need it.
    const auto w = weightValue();
    if (!w)
        return ridertext::weightRange;
    const auto p = profile();
    if (!p)
        return ridertext::heightRange;
    switch (source) {
    case BodyProfile::Source::None: // no source gives a figure
        return ridertext::bodyFatRange;
    case BodyProfile::Source::Proportions:
        return std::nullopt;
    case BodyProfile::Source::Entered:
        if (!p->isValid(*w))
            return ridertext::bodyFatRange;
        return std::nullopt;
    case BodyProfile::Source::Estimate:
        // Missing or out-of-range inputs are caught before isValid, so the range message appears
        // only when age and sex are usable.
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
    if (validationMessage())
        return false;
    const auto w = weightValue();
    const auto p = profile();
    if (!w || !p)
        return false;
    // The rider is written only after every check has passed, so a refused draft leaves both
    // weight and profile untouched.
    rider.bodyProfile = p;
    rider.weight = *w;
    return true;
}

QString BodyDraft::readout(const QLocale &locale) const
{
    const auto w = weightValue();
    const auto p = profile();
    if (!w || !p)
        return QString();
    const auto fat = p->bodyFatPercent(*w);
    if (!fat || !std::isfinite(*fat))
        return QString();
    // An estimate is rounded to a whole percent, 20.6 showing as 21, while an entered figure keeps
    // up to two decimals.
    if (source == BodyProfile::Source::Estimate)
        return QStringLiteral("≈ %1% estimated").arg(std::llround(*fat));
    if (source == BodyProfile::Source::Entered)
        return decimaltext::format(*fat, 2, locale) + QStringLiteral("% entered");
    return QString();
}

QString BodyDraft::hint() const
{
    if (const auto message = validationMessage())
        return *message;
    switch (source) {
    case BodyProfile::Source::Proportions: return bodytext::proportionsHint;
    case BodyProfile::Source::Estimate: return bodytext::estimateHint;
    case BodyProfile::Source::Entered: return bodytext::enteredHint;
    // A draft with this source has already returned above, since validationMessage always gives it
    // a message.
    case BodyProfile::Source::None: break;
    }
    return QString();
}

} // namespace pm
