/*
 * Carries the speed settings between their stored form and the text fields of an editable draft,
 * and computes the preview shown beside them. A draft is made from the stored settings, checked
 * with problem and turned back with settings; speedPreviewModel builds a model from it, which
 * steadySpeed solves for the speed at a given power and grade. The rider passed in is never
 * changed, as the model functions work on a copy.
 */
#include "screens/SpeedDraft.h"

#include "ride/DecimalText.h"
#include "ride/FixedText.h"
#include "screens/SheetTexts.h"

#include <cmath>

namespace pm::screens {

const Rider *activeRider(const Library &library)
{
    for (const Rider &r : library.riders) {
        if (library.isActive(r.id))
            return &r;
    }
    // The result points into the library's own list, so it must not be kept past a change of that
    // list.
    return library.riders.isEmpty() ? nullptr : &library.riders.first();
}

SpeedDraft SpeedDraft::of(const std::optional<SpeedSettings> &settings, const QLocale &locale)
{
    SpeedDraft d;
    if (!settings)
        return d;
    d.position = settings->position;
    d.surface = settings->surface;
    d.meter = settings->meter;
    d.bike = numberText(settings->bikeKg, locale);
    d.area = numberText(settings->cda, locale);
    d.rolling = numberText(settings->crr, locale);
    return d;
}

std::optional<double> SpeedDraft::parseNumber(const QString &text)
{
    return decimaltext::parse(text);
}

QString SpeedDraft::numberText(const std::optional<double> &value, const QLocale &locale)
{
    if (!value)
        return QString();
    return decimaltext::format(*value, 6, locale);
}

std::optional<QString> SpeedDraft::problem() const
{
    // A field that parses to no value passes, as it means no override. Both limits are allowed: a
    // bike of 60 kg is accepted, 60.5 is not. Only the first failing field is reported.
    const auto inRange = [](const std::optional<double> &v, double lo, double hi) {
        return !v || (*v >= lo && *v <= hi);
    };
    if (!inRange(parseNumber(bike), 4, 60))
        return speedsettingstext::bikeRange;
    if (!inRange(parseNumber(area), 0.12, 1.2))
        return speedsettingstext::cdaRange;
    if (!inRange(parseNumber(rolling), 0.001, 0.08))
        return speedsettingstext::crrRange;
    return std::nullopt;
}

SpeedSettings SpeedDraft::settings() const
{
    SpeedSettings s;
    s.position = position;
    s.surface = surface;
    s.meter = meter;
    s.bikeKg = parseNumber(bike);
    s.cda = parseNumber(area);
    s.crr = parseNumber(rolling);
    return s;
}

SpeedModel speedEstimate(const Rider &rider, const SpeedDraft &draft, RideInput input)
{
    Rider copy = rider;
    // The three typed numbers are left out on purpose, so the result shows the estimates that
    // apply without overrides.
    SpeedSettings s;
    s.position = draft.position;
    s.surface = draft.surface;
    s.meter = draft.meter;
    copy.speedSettings = s;
    return SpeedModel::make(copy, input);
}

SpeedModel speedPreviewModel(const Rider &rider, const SpeedDraft &draft)
{
    Rider copy = rider;
    copy.speedSettings = draft.settings();
    return SpeedModel::make(copy, RideInput::bluetooth);
}

double steadySpeed(const SpeedModel &model, double watts, double grade)
{
    const double m = model.mass;
    const double s = grade / 100;
    const double cosine = 1 / std::sqrt(1 + s * s);
    const double normal = m * SpeedModel::gravityAcceleration * cosine;
    const double gravity = s * normal;
    const double rolling = model.crr * normal;
    const double k = 0.6125 * model.cda;
    // Negative watts count as 0, which leaves the search below a single crossing even downhill.
    const double power = model.efficiency * std::max(watts, 0.0);
    // Slopes of about 50% and more give 0, since gravity alone then reaches half the normal force.
    // Written as a negation, the test also catches a mass that is not a number.
    if (!(0.5 * normal > gravity + rolling + 0.091))
        return 0;
    double lo = 0, hi = 128;
    // Needed power may dip below zero downhill but then only rises, so halving finds the one
    // crossing. The first try is 64 m/s, and 45 halvings narrow 128 m/s to about 4e-12.
    for (int i = 0; i < 45; ++i) {
        const double v = (lo + hi) / 2;
        // The 0.091 and 0.0087 terms also stand in speedBreakdown; both must change together or
        // the preview and the ride card disagree.
        const double needed = v * (0.091 + 0.0087 * v + gravity + rolling + k * v * std::abs(v));
        if (needed < power)
            lo = v;
        else
            hi = v;
    }
    return (lo + hi) / 2 * 3.6;
}

QList<PreviewGrade> previewGrades(const SpeedModel &model, double watts)
{
    QList<PreviewGrade> rows{{sheettext::gradeDown, -5, {}, 0, 0},
                             {sheettext::gradeFlat, 0, {}, 0, 0},
                             {sheettext::gradeUp, 5, {}, 0, 0},
                             {sheettext::gradeSteep, 10, {}, 0, 0}};
    for (PreviewGrade &row : rows) {
        row.speed = steadySpeed(model, watts, row.grade);
        row.speedText = fixedText(row.speed, 1) + QStringLiteral(" km/h");
    }
    // The -5% row is the fastest and sets the full bar: 30 km/h against its 40 gives 0.75. The
    // floor of 1 prevents division by zero when even that row stands still.
    const double top = std::max(rows.first().speed, 1.0);
    for (PreviewGrade &row : rows)
        row.fraction = std::clamp(row.speed / top, 0.0, 1.0);
    return rows;
}

QString previewTotal(const SpeedModel &model)
{
    return fixedText(model.mass, 2) + QStringLiteral(" kg total  ·  ") + SpeedSettings::rawValue(model.position);
}

QString powerNote(const SpeedModel &model)
{
    if (model.meter == SpeedSettings::PowerMeter::hub)
        return sheettext::hubNote;
    // An efficiency of 0.975 reads as "2.5% drivetrain loss".
    return QStringLiteral("Pedal power includes ") + fixedText((1 - model.efficiency) * 100, 1) + QStringLiteral("% drivetrain loss.");
}

} // namespace pm::screens
