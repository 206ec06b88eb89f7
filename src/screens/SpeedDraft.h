#pragma once

#include "ride/Rider.h"
#include "ride/SpeedModel.h"
#include "ride/SpeedSettings.h"

#include <QLocale>
#include <QString>

#include <optional>

namespace pm::screens {

// The editable copy of a rider's speed settings: the three choices and the three calibration
// fields exactly as typed.
struct SpeedDraft
{
    SpeedSettings::Position position = SpeedSettings::Position::automatic;
    RoadSurface surface = RoadSurface::paved;
    SpeedSettings::PowerMeter meter = SpeedSettings::PowerMeter::hub;
    QString bike;
    QString area;
    QString rolling;

    bool operator==(const SpeedDraft &) const = default;

    // The draft of stored settings (the defaults draft when there are none).
    static SpeedDraft of(const std::optional<SpeedSettings> &settings, const QLocale &locale = QLocale());
    // A calibration field's number: absent when empty, NaN when not a number.
    static std::optional<double> parseNumber(const QString &text);
    // The field text of a stored value: empty when absent, else up to six fraction digits in
    // the locale's form.
    static QString numberText(const std::optional<double> &value, const QLocale &locale = QLocale());
    // The first validation message, bike before drag area before rolling.
    std::optional<QString> problem() const;
    SpeedSettings settings() const;
};

// One row of the steady-speed preview.
struct PreviewGrade
{
    QString label;
    double grade = 0; // %
    QString speedText;
    double speed = 0;    // km/h
    double fraction = 0; // of the bar track
};

// The model whose values the empty fields would take: the draft's choices, no calibration.
SpeedModel speedEstimate(const Rider &rider, const SpeedDraft &draft, RideInput input);
// The model of the draft as typed, for a Bluetooth ride.
SpeedModel speedPreviewModel(const Rider &rider, const SpeedDraft &draft);
// The steady speed (km/h) that `watts` holds on a grade (%) in still, dry, sea-level air.
double steadySpeed(const SpeedModel &model, double watts, double grade);
// The four preview rows (−5 %, flat, +5 %, +10 %), bars scaled to the first row.
QList<PreviewGrade> previewGrades(const SpeedModel &model, double watts);
// "%.2f kg total  ·  <position>".
QString previewTotal(const SpeedModel &model);
// The power note under the preview.
QString powerNote(const SpeedModel &model);

} // namespace pm::screens
