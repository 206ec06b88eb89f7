/*
 * Backs the speed-settings sheet with an in-memory SpeedDraft that is seeded once from the active
 * rider and written back only by save(). Setters compare, assign and then emit changed(), which
 * first rebuilds the preview rows through updateGrades() and also makes bindings read the derived
 * texts again. Those texts are computed on each read from the draft and the current rider, so
 * nothing derived is cached except the preview rows. Pickers work with indexes into the library's
 * lists, so names, getters and setters must share one order.
 */
#include "screens/SpeedSetup.h"

#include "ride/FixedText.h"
#include "ride/Numeric.h"
#include "screens/SheetTexts.h"
#include "ui/Palette.h"

#include <QVariantMap>

namespace pm::screens {

namespace {

QString firstUpper(QString text)
{
    // Indexing the first character needs a non-empty string, so an empty one goes back as it came.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

} // namespace

SpeedSetup::SpeedSetup(SheetSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    // The draft must be filled before the first updateGrades(). Connecting here, ahead of outside
    // listeners, means the rows are already rebuilt when those listeners get changed().
    m_draft = SpeedDraft::of(rider().speedSettings);
    connect(this, &SpeedSetup::changed, this, &SpeedSetup::updateGrades);
    updateGrades();
}

Rider SpeedSetup::rider() const
{
    // Without a session or an active rider, the default rider stands in, so callers need no null
    // check.
    const Rider *r = m_session ? activeRider(m_session->library()) : nullptr;
    return r ? *r : Rider::makeDefault();
}

SpeedModel SpeedSetup::estimate() const
{
    return speedEstimate(rider(), m_draft, m_session ? m_session->source() : RideInput::demo);
}

// The order must stay that of allPositions(), because position() and setPosition() exchange
// indexes into that list.
QStringList SpeedSetup::positions()
{
    QStringList out;
    for (const auto p : SpeedSettings::allPositions())
        out.append(SpeedSettings::rawValue(p));
    return out;
}

QStringList SpeedSetup::surfaces()
{
    QStringList out;
    for (const auto s : allRoadSurfaces())
        out.append(firstUpper(rawValue(s)));
    return out;
}

QStringList SpeedSetup::meters()
{
    QStringList out;
    for (const auto m : SpeedSettings::allMeters())
        out.append(SpeedSettings::rawValue(m));
    return out;
}

int SpeedSetup::position() const { return int(SpeedSettings::allPositions().indexOf(m_draft.position)); }
int SpeedSetup::surface() const { return int(allRoadSurfaces().indexOf(m_draft.surface)); }
int SpeedSetup::meter() const { return int(SpeedSettings::allMeters().indexOf(m_draft.meter)); }

void SpeedSetup::setPosition(int index)
{
    const auto all = SpeedSettings::allPositions();
    // An index outside the list, such as -1, is ignored, and choosing the current value emits
    // nothing.
    if (index >= 0 && index < all.size() && all[index] != m_draft.position) {
        m_draft.position = all[index];
        emit changed();
    }
}

void SpeedSetup::setSurface(int index)
{
    const auto all = allRoadSurfaces();
    if (index >= 0 && index < all.size() && all[index] != m_draft.surface) {
        m_draft.surface = all[index];
        emit changed();
    }
}

void SpeedSetup::setMeter(int index)
{
    const auto all = SpeedSettings::allMeters();
    if (index >= 0 && index < all.size() && all[index] != m_draft.meter) {
        m_draft.meter = all[index];
        emit changed();
    }
}

void SpeedSetup::setBike(const QString &text)
{
    // The text is kept as typed even when it is not a valid number; problem() reports that
    // separately. The comparison stops a field that writes back its own value from signalling
    // again.
    if (text != m_draft.bike) {
        m_draft.bike = text;
        emit changed();
    }
}

void SpeedSetup::setArea(const QString &text)
{
    if (text != m_draft.area) {
        m_draft.area = text;
        emit changed();
    }
}

void SpeedSetup::setRolling(const QString &text)
{
    if (text != m_draft.rolling) {
        m_draft.rolling = text;
        emit changed();
    }
}

QString SpeedSetup::bikePlaceholder() const { return fixedText(estimate().bikeKg, 2); }
QString SpeedSetup::areaPlaceholder() const { return fixedText(estimate().cda, 3); }
QString SpeedSetup::rollingPlaceholder() const { return fixedText(estimate().crr, 4); }

QString SpeedSetup::subtitle() const
{
    const Rider r = rider();
    const ClubBike bike = r.kit ? r.kit->clubBikeOrDefault() : RiderKit{}.clubBikeOrDefault();
    return bike.title() + QStringLiteral("  ·  ") + estimate().tyre;
}

QString SpeedSetup::note() const
{
    return m_draft.problem().value_or(sheettext::calibrationHint);
}

void SpeedSetup::setWatts(double watts)
{
    // A NaN would pass through the clamp and compare unequal to everything, so it has to be
    // stopped here.
    if (!std::isfinite(watts))
        return;
    // Rounds to the nearest 5 W, then limits to 50–800: 212 / 5 = 42.4 gives 210, 213 / 5 = 42.6
    // gives 215, and 20 ends at 50.
    const double stepped = std::clamp(std::round(watts / 5) * 5, 50.0, 800.0);
    if (stepped != m_watts) {
        m_watts = stepped;
        emit changed();
    }
}

QString SpeedSetup::wattsText() const
{
    const auto w = numeric::toInteger(m_watts, numeric::Rounding::towardZero, 0).value_or(0);
    return QString::number(w) + QStringLiteral(" W");
}

void SpeedSetup::updateGrades()
{
    // With a faulty field the list stays empty, so setRows() clears the preview instead of leaving
    // old speeds on show.
    QList<QVariantMap> out;
    if (!hasProblem()) {
        // The system cyan, then the palette's mint, accent and rose.
        const QColor colors[] = {QColor::fromRgbF(0.196f, 0.678f, 0.902f), ui::Palette::mint(), ui::Palette::accent(),
                                 ui::Palette::rose()};
        int i = 0;
        for (const PreviewGrade &g : previewGrades(speedPreviewModel(rider(), m_draft), m_watts))
            out << QVariantMap{{QStringLiteral("label"), g.label},
                               {QStringLiteral("speed"), g.speedText},
                               {QStringLiteral("fraction"), g.fraction},
                               {QStringLiteral("color"), colors[i++ % 4]}};
    }
    m_grades.setRows(out);
}

QString SpeedSetup::total() const
{
    return previewTotal(speedPreviewModel(rider(), m_draft));
}

QString SpeedSetup::powerNoteText() const
{
    return powerNote(speedPreviewModel(rider(), m_draft));
}

void SpeedSetup::resetToDefaults()
{
    // Only the draft is replaced: the preview power stays, and the rider's stored settings do not
    // change until save().
    m_draft = SpeedDraft{};
    emit changed();
}

void SpeedSetup::save()
{
    const SpeedSettings settings = m_draft.settings();
    if (!settings.isValid() || !m_session)
        return;
    // The panel changes only after a successful save, so a failure leaves the sheet and its draft
    // as they are.
    if (!m_session->saveSpeedSettings(settings))
        return;
    m_session->setPanel(Sheet::Setup);
}

} // namespace pm::screens
