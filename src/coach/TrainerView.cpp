/*
 * Turns the state of one Trainer into the texts, symbols and flags QML shows. Each getter reads
 * the trainer afresh and keeps no copy, so the pointer is the only state here, and each handles a
 * missing coach itself. setCoach ties the trainer's changed signal to the view's own, while
 * chooseVoice and pressSample pass input the other way.
 */
#include "coach/TrainerView.h"

#include "coach/CoachTexts.h"

#include <cmath>

namespace pm::coach {

TrainerView::TrainerView(QObject *parent) : QObject(parent) {}

void TrainerView::setCoach(Trainer *coach)
{
    if (m_coach == coach)
        return;
    // Without this, the previous coach would go on triggering changed here, and setting it again
    // later would connect it twice.
    if (m_coach)
        disconnect(m_coach, nullptr, this, nullptr);
    m_coach = coach;
    if (m_coach)
        connect(m_coach, &Trainer::changed, this, &TrainerView::changed);
    emit changed();
}

QString TrainerView::subtitle() const
{
    return m_coach && m_coach->enabled() ? coachText::subtitleOn : coachText::subtitleOff;
}

QString TrainerView::statusLine() const
{
    // statusLive() is true only with a coach set, so the pointer needs no check of its own.
    return statusLive() ? m_coach->status() : coachText::coachingOff;
}

bool TrainerView::statusLive() const
{
    return m_coach && m_coach->enabled();
}

QStringList TrainerView::voiceLabels() const
{
    QStringList labels{coachText::automaticVoice};
    if (m_coach)
        for (const CoachVoiceChoice &voice : m_coach->voices())
            labels.append(voice.label);
    return labels;
}

// Row 0 is the automatic voice, so voices[i] sits at row i + 1, matching voiceLabels(). A stored
// ID that is not in the list gives -1, no row.
int TrainerView::voiceIndex() const
{
    if (!m_coach || m_coach->voiceID().isEmpty())
        return 0;
    const auto &voices = m_coach->voices();
    for (int i = 0; i < voices.size(); ++i)
        if (voices[i].id == m_coach->voiceID())
            return i + 1;
    return -1;
}

void TrainerView::chooseVoice(int index)
{
    if (!m_coach)
        return;
    // Undoes the shift of voiceIndex(): row 3 picks voices().at(2). Zero and negative rows clear
    // the ID, and a row past the end changes nothing.
    if (index <= 0)
        m_coach->setVoiceID(QString());
    else if (index <= m_coach->voices().size())
        m_coach->setVoiceID(m_coach->voices().at(index - 1).id);
}

QString TrainerView::volumeSymbol() const
{
    return m_coach && m_coach->volume() == 0 ? QStringLiteral("speaker.slash.fill") : QStringLiteral("speaker.wave.2.fill");
}

QString TrainerView::volumeText() const
{
    const double volume = m_coach ? m_coach->volume() : 0;
    // Rounds because 0.29 * 100 falls just below 29 in floating point, and truncation would show
    // 28%.
    return QString::number(std::lround(volume * 100)) + QLatin1Char('%');
}

QString TrainerView::sampleButton() const
{
    return m_coach && m_coach->samplePlaying() ? coachText::stopSample : coachText::playSample;
}

QString TrainerView::sampleSymbol() const
{
    return m_coach && m_coach->samplePlaying() ? QStringLiteral("stop.fill") : QStringLiteral("play.fill");
}

QString TrainerView::sampleLine() const
{
    if (!m_coach)
        return {};
    // The first match wins, so the order ranks the reasons: a coach that is both disabled and
    // muted shows enableToPreview, not muted.
    if (m_coach->voiceUnavailable())
        return coachText::checkVoices;
    if (!m_coach->enabled())
        return coachText::enableToPreview;
    if (!m_coach->speechEnabled())
        return coachText::screenOnly;
    if (m_coach->volume() == 0)
        return coachText::muted;
    if (!m_coach->samplePlaying())
        return coachText::saved;
    return coachText::playing;
}

bool TrainerView::sampleWarning() const
{
    return m_coach && m_coach->voiceUnavailable();
}

void TrainerView::pressSample()
{
    if (!m_coach)
        return;
    if (m_coach->samplePlaying())
        m_coach->stopSpeaking();
    else
        m_coach->playSample();
}

bool TrainerView::showsCard() const
{
    return m_coach && m_coach->enabled() && !m_coach->hint().isEmpty();
}

QString TrainerView::cardHeading() const
{
    return m_coach ? m_coach->author().toUpper() : QString();
}

} // namespace pm::coach
