/*
 * Builds the finish card from a finished summary plus a snapshot of the live session, and forwards
 * the card's buttons to that session. The free functions hold the rules and depend on their
 * arguments alone; the screen object gathers their inputs and exposes the results to QML. Nothing
 * derived is stored: each card property rebuilds the whole card, so emitting `changed` is enough
 * to bring all of them up to date.
 */
#include "library/FinishScreen.h"

#include "library/LibraryTexts.h"
#include "reallife/RealTrack.h"
#include "ride/FixedText.h"

#include <cmath>

namespace pm::library {

bool routeComplete(const Ride &ride)
{
    if (!ride.world.isRoute() || !ride.world.track())
        return false;
    // The distance counts from where the ride joined the route. On a 10,000 m track with an offset
    // of 2,000 m, the route is complete at 8,000 m.
    return ride.distance >= ride.world.track()->length() - ride.routeOffset;
}

FinishCard finishCard(const RideSummary &result, const FinishInputs &in)
{
    FinishCard c;
    c.input = result.input.toUpper();
    c.title = in.routeComplete ? texts::routeComplete : result.title;
    c.subtitle = result.courseName() + QStringLiteral("  ·  ") + in.riderName;
    if (result.bestSprint)
        c.sprint = QStringLiteral("Best 200 m sprint  ·  ") + fixedText(*result.bestSprint, 2) + QStringLiteral(" s");
    c.tileLabels = {QStringLiteral("DISTANCE"),  QStringLiteral("TIME"),       QStringLiteral("CLIMB"),
                    QStringLiteral("AVG POWER"), QStringLiteral("PEAK POWER"), QStringLiteral("WORK")};
    // Converting NaN or infinity to an integer is undefined, so a non-finite ascent counts as 0.
    // Fractions are cut, not rounded: 12.9 shows as 12 m.
    const double ascent = std::isfinite(result.ascent) ? std::trunc(result.ascent) : 0;
    c.tileValues = {fixedText(result.distance / 1000, 2) + QStringLiteral(" km"),
                    formatClock(result.duration),
                    QString::number(qint64(ascent)) + QStringLiteral(" m"),
                    QString::number(result.average) + QStringLiteral(" W"),
                    QString::number(result.peak) + QStringLiteral(" W"),
                    QString::number(result.kilojoules) + QStringLiteral(" kJ")};
    // Without Bluetooth the release stays `none`, which hides the release line.
    if (in.bluetooth)
        c.release = in.previewOnly ? FinishCard::Release::offlinePreview : FinishCard::Release::label;
    // The order decides: a demo ride shows its notice even when the summary carries an FTP. "No
    // estimate" needs a Bluetooth ride in a test mode without one; other rides leave the outcome
    // at None.
    if (!in.bluetooth) {
        c.outcome = FinishCard::Outcome::DemoNotice;
        c.outcomeText = texts::demoNotice;
    } else if (result.ftp) {
        c.outcome = FinishCard::Outcome::Estimate;
        c.outcomeText = QStringLiteral("Estimated FTP   %1 W").arg(*result.ftp);
        // Both bounds are included. An estimate of 620 W still shows its text but gets no button.
        c.ftpButton = *result.ftp >= 40 && *result.ftp <= 600;
        // Compares against the active rider's current FTP, so once the estimate has been taken
        // over the button stays visible, reads as applied and is disabled.
        const bool applied = in.activeFTP == *result.ftp;
        c.ftpButtonText = applied ? texts::applied : texts::useThisFTP;
        c.ftpButtonEnabled = c.ftpButton && !applied;
    } else if (in.testMode) {
        c.outcome = FinishCard::Outcome::NoEstimate;
        c.outcomeText = texts::noEstimate;
    }
    c.strava = c.csv = c.garmin = in.saved;
    c.career = !in.hasRewards;
    return c;
}

ReleaseLine releaseKind(const ReleaseState &state)
{
    // `releasing` is tested first, so a release in progress hides an earlier acknowledgement.
    // releaseText uses the same order; keep the two in step so that kind and text agree.
    if (state.releasing)
        return ReleaseLine::Releasing;
    if (state.acknowledged)
        return ReleaseLine::Acknowledged;
    return ReleaseLine::Unconfirmed;
}

QString releaseText(const ReleaseState &state)
{
    if (state.releasing)
        return texts::waitingRelease;
    if (state.acknowledged)
        return texts::resetAcknowledged;
    return texts::resetUnconfirmed + state.controlStatus;
}

FinishScreen::FinishScreen(LibrarySession *session, QObject *parent) : QObject(parent), m_session(session)
{
    if (session)
        connect(session, &LibrarySession::changed, this, &FinishScreen::changed);
}

QString FinishScreen::savingOff() const
{
    if (!m_session || !m_result)
        return {};
    const QString off = m_session->savingOff();
    const QString kept = m_session->keptFiles();
    // An empty `off` returns empty even when there are kept files; their text only ever follows
    // the saving-off text.
    if (off.isEmpty() || kept.isEmpty())
        return off;
    return off + QStringLiteral(" ") + kept;
}

void FinishScreen::setResult(const std::optional<RideSummary> &result)
{
    // Setting an equal result emits nothing, so QML does not re-evaluate the card's bindings.
    if (result == m_result)
        return;
    m_result = result;
    emit changed();
}

FinishInputs FinishScreen::inputs() const
{
    FinishInputs in;
    // With no session or no result the defaults stand. A card built from them without a session
    // reads as a demo ride, because `bluetooth` is false.
    if (!m_session || !m_result)
        return in;
    const Library &library = m_session->library();
    // Saved means that the history holds this ride's id; it enables the Strava, CSV and Garmin
    // parts together.
    for (const RideSummary &r : library.history)
        in.saved = in.saved || r.id == m_result->id;
    // These values come from the session's current ride, not from the summary, so the card changes
    // if that ride does while the result is shown.
    const Ride &ride = m_session->ride();
    in.bluetooth = ride.source == RideInput::bluetooth;
    in.previewOnly = m_session->previewOnly();
    in.hasRewards = m_session->hasRewards();
    in.testMode = isTest(ride.mode);
    in.routeComplete = routeComplete(ride);
    in.riderName = ride.rider.name;
    // Falls back to the first rider when none is marked active. With no riders the FTP is 0, which
    // never equals an estimate within the button's range.
    const Rider *active = library.riders.isEmpty() ? nullptr : &library.riders.first();
    for (const Rider &r : library.riders) {
        if (library.isActive(r.id)) {
            active = &r;
            break;
        }
    }
    in.activeFTP = active ? active->ftp : 0;
    return in;
}

FinishCard FinishScreen::card() const
{
    return m_result ? finishCard(*m_result, inputs()) : FinishCard{};
}

ReleaseLine FinishScreen::release() const
{
    switch (card().release) {
    case FinishCard::Release::none: return ReleaseLine::Hidden;
    case FinishCard::Release::offlinePreview: return ReleaseLine::Offline;
    case FinishCard::Release::label: return m_session ? releaseKind(m_session->release()) : ReleaseLine::Hidden;
    }
    return ReleaseLine::Hidden;
}

// True for both the acknowledged and the unconfirmed state; releaseKind tells which of the two it
// is.
bool releaseSymbol(const ReleaseState &state)
{
    return !state.releasing;
}

bool FinishScreen::showsReleaseSymbol() const
{
    return card().release == FinishCard::Release::label && m_session && releaseSymbol(m_session->release());
}

QString FinishScreen::releaseLine() const
{
    switch (card().release) {
    case FinishCard::Release::none: return QString();
    case FinishCard::Release::offlinePreview: return texts::offlinePreview;
    case FinishCard::Release::label: return m_session ? releaseText(m_session->release()) : QString();
    }
    return QString();
}

bool FinishScreen::realLife() const
{
    return m_result && rideexportkind::of(*m_result) == RideExportKind::realLife;
}

void FinishScreen::shareToStrava()
{
    if (m_session && m_result)
        m_session->shareToStrava(*m_result);
}

void FinishScreen::revealSampleLog()
{
    if (m_session && m_result)
        m_session->revealFile(Library::samplesURL(m_result->id, m_session->dataFolder()));
}

void FinishScreen::exportToGarmin(const QString &kind)
{
    // An empty kind is passed on as no kind, leaving the choice to the session.
    if (m_session && m_result)
        m_session->exportToGarmin(*m_result, kind.isEmpty() ? std::nullopt : rideexportkind::fromRawValue(kind));
}

void FinishScreen::applyEstimatedFTP()
{
    // Needs no result here: this call, openCareer and startNewRide act on the session alone.
    if (m_session)
        m_session->applyEstimatedFTP();
}

void FinishScreen::openCareer()
{
    if (m_session)
        m_session->openCareer();
}

void FinishScreen::startNewRide()
{
    if (m_session)
        m_session->startNewRide();
}

} // namespace pm::library
