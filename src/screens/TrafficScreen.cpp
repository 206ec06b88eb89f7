/*
 * Decides what the traffic prompt shows for the passing car and forwards the rider's actions to
 * the session. The free functions hold the rules and texts, and TrafficScreen feeds them with the
 * session's current state. It keeps no copy of that state: its getters read afresh, and the
 * session's changed signal is passed on so that bindings do so too. Without a session the getters
 * return neutral values and the actions do nothing.
 */
#include "screens/TrafficScreen.h"

#include "screens/SheetTexts.h"

namespace pm::screens {

namespace {
// Counted on the same scale as the age of a pass.
constexpr double confirmationTime = 2.5;
} // namespace

PromptFace promptFace(const PromptInputs &in)
{
    if (!in.rideShowing || !in.trafficOn || !in.pass)
        return PromptFace::None;
    const TrafficPass &p = *in.pass;
    // Checked before the report window, so a reported car never shows the prompt again. Reported
    // at age 4.0, it shows the confirmation at 6.4 and nothing from 6.5 on.
    if (p.reportedAt)
        return p.age - *p.reportedAt < confirmationTime ? PromptFace::Confirmation : PromptFace::None;
    // The start of the window counts and its end does not.
    if (p.age >= TrafficPass::reportFrom && p.age < TrafficPass::reportUntil)
        return PromptFace::Prompt;
    return PromptFace::None;
}

double promptFraction(double age)
{
    // Runs from 1 at reportFrom down to 0 at reportUntil, with 0.5 halfway. The clamp holds it at
    // those ends for ages outside the window.
    return std::clamp((TrafficPass::reportUntil - age) / (TrafficPass::reportUntil - TrafficPass::reportFrom), 0.0, 1.0);
}

QString rewardText(bool demo)
{
    // The word "demo " brings its own space, so the normal text has no double gap before XP.
    return QStringLiteral("+%1 %2XP").arg(trafficReportXP).arg(demo ? QStringLiteral("demo ") : QString());
}

QString caseText(int reports)
{
    return QStringLiteral("RV Polizei  ·  #%1").arg(reports);
}

QString trafficChip(bool preview, bool startOnDesktop)
{
    if (preview && startOnDesktop)
        return sheettext::threeDOnly;
    // The 2–4 minutes are written out here and again in trafficHelp(), so change both together.
    return QStringLiteral("2–4 min  ·  +%1 XP").arg(trafficReportXP);
}

QString trafficHelp()
{
    return QStringLiteral("Cars honk and cut in every 2–4 minutes. Click Anzeigen or press A for %1 XP per car. "
                          "Fictional reports only. Toggle with T.")
        .arg(trafficReportXP);
}

TrafficScreen::TrafficScreen(SheetSession *session, QObject *parent) : QObject(parent), m_session(session)
{
    if (session)
        connect(session, &SheetSession::changed, this, &TrafficScreen::changed);
}

PromptInputs TrafficScreen::inputs() const
{
    if (!m_session)
        return {};
    return {m_session->rideShowing(), m_session->trafficEnabled(), m_session->ride().traffic.pass};
}

int TrafficScreen::passId() const
{
    const auto pass = inputs().pass;
    return pass ? pass->id : 0;
}

QColor TrafficScreen::paint() const
{
    const auto pass = inputs().pass;
    // fromRgb() ignores the alpha bits, so the paint is always opaque.
    return pass ? QColor::fromRgb(QRgb(pass->car.paint)) : QColor(Qt::white);
}

QString TrafficScreen::plate() const
{
    const auto pass = inputs().pass;
    return pass ? pass->car.plate : QString();
}

QString TrafficScreen::reward() const
{
    // A missing session counts as a demo.
    return rewardText(!m_session || m_session->ride().source == RideInput::demo);
}

double TrafficScreen::fraction() const
{
    const auto pass = inputs().pass;
    return pass ? promptFraction(pass->age) : 0;
}

QString TrafficScreen::caseNumber() const
{
    return caseText(m_session ? m_session->ride().traffic.reports : 0);
}

QString TrafficScreen::hornLabel() const
{
    // The label names what a press will do, while hornSymbol() shows the present state.
    return hornMuted() ? sheettext::unmuteHorns : sheettext::muteHorns;
}

QString TrafficScreen::hornSymbol() const
{
    return hornMuted() ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString TrafficScreen::chip() const
{
    return m_session ? trafficChip(m_session->preview(), m_session->startOnDesktop()) : QString();
}

void TrafficScreen::report()
{
    // The state is tested again at the moment of the press, so one that comes outside the window
    // or after the car was reported is ignored. Prompt also implies a pass, so passId() is a real
    // id here.
    if (m_session && promptFace(inputs()) == PromptFace::Prompt)
        m_session->reportTraffic(passId());
}

void TrafficScreen::setTraffic(bool on)
{
    if (m_session)
        m_session->setTraffic(on);
}

void TrafficScreen::toggleHorn()
{
    if (m_session)
        m_session->toggleHornMuted();
}

} // namespace pm::screens
