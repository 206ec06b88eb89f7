#pragma once

#include "coach/CoachFrame.h"
#include "coach/CoachPreferences.h"
#include "coach/CoachSpeechOutput.h"
#include "coach/CodexRun.h"
#include "coach/TrainerBridge.h"
#include "library/Sheet.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

namespace pm {
struct Ride;
}

namespace pm::coach {

// What a coach is built from. The ride session passes its bridge, the tool found at start-up
// and its clock; tests add a fake speech output, settings and a fake tool.
struct TrainerSetup
{
    TrainerBridge bridge;
    std::optional<QString> executable;       // the Codex tool; none: local cues only
    bool speechAllowed = true;               // false for a session built for previews only
    std::unique_ptr<CoachSpeechOutput> speaker;
    std::unique_ptr<CoachPreferences> preferences;
    std::unique_ptr<CoachWorkoutCues> workoutCues;
    // Makes the platform speech output for an ordinary run; none: the coach stays silent.
    std::function<std::unique_ptr<CoachSpeechOutput>()> makeSpeaker;
    std::function<double()> clock;           // monotonic seconds, as passed to tick; empty: uptime
    std::function<double()> date;            // seconds since 2001-01-01 UTC; empty: the wall clock
    CodexRun::Timing codexTiming;
    double speechCutOff = 24;                // s an utterance may play
};

// The per-ride AI coach: writes the ride snapshot for the tool server once a second, takes the
// cues it queues, asks the Codex tool for a cue on a schedule (falling back to local cues), and
// speaks workout cues and shown cues. Main thread only.
class Trainer : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The coach is owned by the ride session")

    // The pane's heading: the coach sheet's title.
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY changed)
    Q_PROPERTY(bool automatic READ automatic WRITE setAutomatic NOTIFY changed)
    Q_PROPERTY(int minutes READ minutes WRITE setMinutes NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(QString author READ author NOTIFY changed)
    Q_PROPERTY(QString status READ status NOTIFY changed)
    Q_PROPERTY(bool speechEnabled READ speechEnabled WRITE setSpeechEnabled NOTIFY changed)
    Q_PROPERTY(QString voiceID READ voiceID WRITE setVoiceID NOTIFY changed)
    Q_PROPERTY(double volume READ volume WRITE setVolume NOTIFY changed)
    Q_PROPERTY(bool isSpeaking READ isSpeaking NOTIFY changed)
    Q_PROPERTY(bool voiceUnavailable READ voiceUnavailable NOTIFY changed)
    Q_PROPERTY(bool canPreview READ canPreview NOTIFY changed)
    Q_PROPERTY(bool samplePlaying READ samplePlaying NOTIFY changed)

public:
    enum class Spoken { preview, workout, hint };

    static QString title() { return sheetTitle(Sheet::Coach); }

    static constexpr double hintLife = 20;  // s a cue stays on show
    static constexpr int firstRequest = 30; // ride seconds before the first scheduled request
    static constexpr int maxHintCharacters = 160;

    explicit Trainer(TrainerSetup setup, QObject *parent = nullptr);
    ~Trainer() override;

    // The ride session's coach: the standard exchange folder, the Codex tool found now (none in
    // test runs and for a session that only renders previews), speech unless previews only.
    // The voice settings are kept in `settings` (not in test runs, nor for previews).
    // `platform` adds the speech output factory and the workout cues.
    static std::unique_ptr<Trainer> forSession(bool previewOnly, std::shared_ptr<QSettings> settings,
                                               std::function<double()> clock,
                                               const std::function<void(TrainerSetup &)> &platform = {});
    // The Codex tool at its fixed locations, or none.
    static std::optional<QString> findExecutable();
    // True in test and CI runs (PEDALMOOR_TEST or CI set).
    static bool isTestRun();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool on);
    bool automatic() const { return m_automatic; }
    void setAutomatic(bool on);
    int minutes() const { return m_minutes; }
    void setMinutes(int minutes);
    QString hint() const { return m_hint; }
    QString author() const { return m_author; }
    QString status() const { return m_status; }
    bool speechEnabled() const { return m_speechEnabled; }
    void setSpeechEnabled(bool on);
    QString voiceID() const { return m_voiceID; }
    void setVoiceID(const QString &id);
    double volume() const { return m_volume; }
    void setVolume(double volume);
    bool isSpeaking() const { return m_isSpeaking; }
    const QList<CoachVoiceChoice> &voices() const { return m_voices; }
    bool voiceUnavailable() const { return m_voiceUnavailable; }
    std::optional<Spoken> spoken() const { return m_spoken; }
    bool samplePlaying() const { return m_spoken == Spoken::preview; }
    bool live() const { return m_live; }
    QUuid coachingID() const { return m_id; }
    std::int64_t next() const { return m_next; }
    bool requestRunning() const { return m_task != nullptr; }
    CodexRun *task() const { return m_task; }
    bool hasSpeaker() const { return m_speaker != nullptr; }
    const TrainerBridge &bridge() const { return m_bridge; }

    // Ride session.
    void tick(const pm::Ride &ride, double now);
    Q_INVOKABLE void pause();
    Q_INVOKABLE void reset();
    // Views.
    Q_INVOKABLE void stopSpeaking();
    Q_INVOKABLE void clearHint();
    bool canPreview() const;
    // Publishes the voices as last listed and asks for a new list, which is published when it
    // arrives.
    Q_INVOKABLE void refreshVoices();
    Q_INVOKABLE void playSample();

signals:
    void changed();

private:
    void setStatus(const QString &status);
    void cancelRequest();
    void silence();
    void speak(const QString &text, Spoken kind);
    void speechFinished(const QUuid &utterance);
    void takeVoices();
    void prepareSpeech();
    void showHint(const QString &message, const QString &author);
    void requestCue(const CoachFrame &frame);
    void applyAnswer(CodexRun *run, const QUuid &id, bool cleanExit, const std::optional<QString> &answer,
                     const CoachFrame &frame);
    void fallBack(const CoachFrame &frame);
    double clockNow() const;
    double dateNow() const;
    void save(const QString &key, const QString &value);

    // Published.
    bool m_enabled = false;
    bool m_automatic = true;
    int m_minutes = 3;
    QString m_hint;
    QString m_author;
    QString m_status;
    bool m_speechEnabled = true;
    QString m_voiceID;
    double m_volume = 0.8;
    bool m_isSpeaking = false;
    QList<CoachVoiceChoice> m_voices;
    bool m_voiceUnavailable = false;

    // Private.
    std::unique_ptr<CoachPreferences> m_preferences;
    std::unique_ptr<CoachSpeechOutput> m_speaker;
    std::unique_ptr<CoachWorkoutCues> m_workoutCues;
    std::optional<Spoken> m_spoken;
    QUuid m_speechID = QUuid::createUuid();
    std::optional<QString> m_waitingHint;
    TrainerBridge m_bridge;
    std::optional<QString> m_executable;
    QUuid m_id = QUuid::createUuid();
    double m_lastTick = -std::numeric_limits<double>::infinity();
    std::int64_t m_next = firstRequest;
    double m_until = 0;
    CodexRun *m_task = nullptr;
    std::int64_t m_requestStep = 0;
    std::optional<std::int64_t> m_requestTarget;
    bool m_live = false;

    std::function<double()> m_clock;
    std::function<double()> m_date;
    CodexRun::Timing m_codexTiming;
    double m_speechCutOff = 24;
};

} // namespace pm::coach
