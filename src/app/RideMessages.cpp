/*
 * Holds the ride's three texts and signals only when one changes, so a caller may repeat a message
 * on every tick without waking its listeners. Feedback carries a clearing time that takes effect
 * when expire() is called; a problem has none and stays until it is replaced or cleared.
 */
#include "app/RideMessages.h"

#include "app/Clock.h"
#include "app/Texts.h"

namespace pm::app {

namespace {

bool isControlProblem(const std::optional<QString> &problem)
{
    // RideLoop appends the trainer's status to this text, so only its beginning can be compared.
    return problem && problem->startsWith(texts::controlUnavailable());
}

} // namespace

RideMessages::RideMessages(const pm::devices::UptimeClock &clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_clickStatus(texts::clickIdle())
{
}

double RideMessages::showFeedback(const QString &text)
{
    // Repeating the shown text leaves its time running, whereas setFeedback extends it.
    if (m_feedback && *m_feedback == text)
        return 0;
    setFeedback(text);
    return m_clearFeedback;
}

void RideMessages::setFeedback(const QString &text)
{
    m_clearFeedback = m_clock.now() + feedbackLife;
    if (m_feedback && *m_feedback == text)
        return;
    m_feedback = text;
    emit feedbackChanged();
}

void RideMessages::clearFeedback(const std::optional<QString> &text)
{
    if (!m_feedback || (text && *m_feedback != *text))
        return;
    // The clearing time is left as it was; with no text set, expire() finds nothing to clear.
    m_feedback.reset();
    emit feedbackChanged();
}

void RideMessages::expire(double now)
{
    if (m_clearFeedback < now)
        clearFeedback();
}

void RideMessages::setProblem(std::optional<QString> text)
{
    if (text == m_problem)
        return;
    m_problem = std::move(text);
    emit problemChanged();
}

void RideMessages::clearControlProblem()
{
    if (isControlProblem(m_problem))
        setProblem(std::nullopt);
}

void RideMessages::clearRideProblem()
{
    if (isControlProblem(m_problem) || m_problem == texts::powerLost())
        setProblem(std::nullopt);
}

void RideMessages::clickPressed(int delta)
{
    const QString text = delta >= 1 ? texts::clickHarder() : texts::clickEasier();
    if (text == m_clickStatus)
        return;
    m_clickStatus = text;
    emit clickStatusChanged();
}

} // namespace pm::app
