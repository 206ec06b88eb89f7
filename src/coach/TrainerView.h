#pragma once

#include "coach/Trainer.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace pm::coach {

// Texts of the coach pane and the cue card.
namespace paneText {
inline const QString title = QStringLiteral("AI Trainer");
inline const QString subtitleOn = QStringLiteral("Coaching turns off when this ride ends.");
inline const QString subtitleOff = QStringLiteral("Turn on coaching for this ride only.");
inline const QString coachingOff = QStringLiteral("Coaching off");
inline const QString enableLabel = QStringLiteral("Enable AI Trainer");
inline const QString automatic = QStringLiteral("Automatic Codex cues");
inline const QString checkEvery = QStringLiteral("Check every");
inline const QString requestNote = QStringLiteral(
    "After 30 seconds, the signed-in Codex CLI sends a ride summary to OpenAI on this schedule. Uses your Codex "
    "allowance. If unavailable, you get a local tip.");
inline const QString liveTitle = QStringLiteral("Live coaching in Codex");
inline const QString liveNote = QStringLiteral(
    "When enabled, local MCP shares power, cadence, heart rate, grade, gear, FTP, targets and five minutes of "
    "averages. Ask Codex to send a short cue.");
inline const QString liveLimit = QStringLiteral("No trainer control or access to saved rides.");
inline const QString spokenCues = QStringLiteral("Spoken cues");
inline const QString voiceNote = QStringLiteral(
    "Hear coaching tips, workout targets and upcoming interval changes. Speech stays on this computer.");
inline const QString voiceCaption = QStringLiteral("VOICE ON THIS COMPUTER");
inline const QString voicePicker = QStringLiteral("Installed voice");
inline const QString automaticVoice = QStringLiteral("Automatic \u00B7 English");
inline const QString volumeLabel = QStringLiteral("Voice volume");
inline const QString playSample = QStringLiteral("Play sample");
inline const QString stopSample = QStringLiteral("Stop sample");
inline const QString checkVoices = QStringLiteral("Check installed voices in the system settings.");
inline const QString enableToPreview = QStringLiteral("Enable AI Trainer to preview.");
inline const QString screenOnly = QStringLiteral("On-screen cues only.");
inline const QString muted = QStringLiteral("Voice muted.");
inline const QString saved = QStringLiteral("Voice settings are saved.");
inline const QString playing = QStringLiteral("Playing on this computer");
} // namespace paneText

// What the coach pane and the cue card show of a coach: every text and rule as a property, so
// the QML only lays them out.
class TrainerView : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(pm::coach::Trainer *coach READ coach WRITE setCoach NOTIFY changed)
    // Pane.
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(bool statusLive READ statusLive NOTIFY changed)
    Q_PROPERTY(QVariantList minuteChoices READ minuteChoices CONSTANT)
    Q_PROPERTY(QStringList minuteLabels READ minuteLabels CONSTANT)
    Q_PROPERTY(QStringList voiceLabels READ voiceLabels NOTIFY changed)
    Q_PROPERTY(int voiceIndex READ voiceIndex NOTIFY changed)
    Q_PROPERTY(QString volumeSymbol READ volumeSymbol NOTIFY changed)
    Q_PROPERTY(QString volumeText READ volumeText NOTIFY changed)
    Q_PROPERTY(QString sampleButton READ sampleButton NOTIFY changed)
    Q_PROPERTY(QString sampleSymbol READ sampleSymbol NOTIFY changed)
    Q_PROPERTY(QString sampleLine READ sampleLine NOTIFY changed)
    Q_PROPERTY(bool sampleWarning READ sampleWarning NOTIFY changed)
    // Cue card.
    Q_PROPERTY(bool showsCard READ showsCard NOTIFY changed)
    Q_PROPERTY(QString cardHeading READ cardHeading NOTIFY changed)
    // Fixed texts.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString enableLabel READ enableLabel CONSTANT)
    Q_PROPERTY(QString automaticLabel READ automaticLabel CONSTANT)
    Q_PROPERTY(QString checkEvery READ checkEvery CONSTANT)
    Q_PROPERTY(QString requestNote READ requestNote CONSTANT)
    Q_PROPERTY(QString liveTitle READ liveTitle CONSTANT)
    Q_PROPERTY(QString liveNote READ liveNote CONSTANT)
    Q_PROPERTY(QString liveLimit READ liveLimit CONSTANT)
    Q_PROPERTY(QString spokenCues READ spokenCues CONSTANT)
    Q_PROPERTY(QString voiceNote READ voiceNote CONSTANT)
    Q_PROPERTY(QString voiceCaption READ voiceCaption CONSTANT)
    Q_PROPERTY(QString voicePicker READ voicePicker CONSTANT)
    Q_PROPERTY(QString volumeLabel READ volumeLabel CONSTANT)

public:
    explicit TrainerView(QObject *parent = nullptr);

    Trainer *coach() const { return m_coach; }
    void setCoach(Trainer *coach);

    QString subtitle() const;
    QString statusLine() const;
    bool statusLive() const;
    QVariantList minuteChoices() const { return {2, 3, 5}; }
    QStringList minuteLabels() const { return {"2 min", "3 min", "5 min"}; }
    QStringList voiceLabels() const;
    int voiceIndex() const;
    Q_INVOKABLE void chooseVoice(int index);
    QString volumeSymbol() const;
    QString volumeText() const;
    QString sampleButton() const;
    QString sampleSymbol() const;
    QString sampleLine() const;
    bool sampleWarning() const;
    Q_INVOKABLE void pressSample();
    bool showsCard() const;
    QString cardHeading() const;

    QString title() const { return paneText::title; }
    QString enableLabel() const { return paneText::enableLabel; }
    QString automaticLabel() const { return paneText::automatic; }
    QString checkEvery() const { return paneText::checkEvery; }
    QString requestNote() const { return paneText::requestNote; }
    QString liveTitle() const { return paneText::liveTitle; }
    QString liveNote() const { return paneText::liveNote; }
    QString liveLimit() const { return paneText::liveLimit; }
    QString spokenCues() const { return paneText::spokenCues; }
    QString voiceNote() const { return paneText::voiceNote; }
    QString voiceCaption() const { return paneText::voiceCaption; }
    QString voicePicker() const { return paneText::voicePicker; }
    QString volumeLabel() const { return paneText::volumeLabel; }

signals:
    void changed();

private:
    QPointer<Trainer> m_coach;
};

} // namespace pm::coach
