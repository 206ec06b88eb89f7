/*
 * Runs the coach from tick(): workout cues are checked on every live tick, while the snapshot,
 * queued cues, hint expiry and scheduled requests wait behind a one-second gate. Hints from the
 * chat, the outside tool or the local fallback meet in showHint(), which shows them and passes
 * them to speak(). Work that ends later is matched against shared state: m_id names the coaching
 * stretch, m_task the running request and m_speechID the current utterance. Replacing one of these
 * is how a pause, a cancellation or a newer utterance makes late results harmless, so they must
 * change before the old work is stopped.
 */
#include "coach/Trainer.h"

#include "coach/CoachRide.h"
#include "coach/CoachTexts.h"
#include "coach/LocalCue.h"
#include "coach/Uptime.h"
#include "ride/Ride.h"

#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <unistd.h>

namespace pm::coach {

namespace {

const QString speechKey = QStringLiteral("coach.speech");
const QString voiceKey = QStringLiteral("coach.voice");
const QString volumeKey = QStringLiteral("coach.volume");

// Newlines and tabs are in this category too, so an answer of several lines counts as having
// control characters.
bool hasControlCharacter(const QString &text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// The first `count` grapheme clusters of `text`.
QString leadingGraphemes(const QString &text, int count)
{
    // Cuts one UTF-16 unit at a time from the end, so the first prefix that fits is also the
    // longest and keeps its last cluster whole. The surrogate test skips a cut that would leave
    // half a pair.
    if (graphemeCount(text) <= count)
        return text;
    QString out;
    for (int end = text.size(); end > 0; --end) {
        out = text.left(end);
        if (graphemeCount(out) <= count && (end == text.size() || !text.at(end).isLowSurrogate()))
            return out;
    }
    return {};
}

} // namespace

Trainer::Trainer(TrainerSetup setup, QObject *parent)
    : QObject(parent), m_status(coachText::waitingForRide), m_bridge(std::move(setup.bridge)),
      m_executable(std::move(setup.executable)), m_clock(std::move(setup.clock)), m_date(std::move(setup.date)),
      m_codexTiming(setup.codexTiming), m_speechCutOff(setup.speechCutOff)
{
    if (!m_clock)
        m_clock = &systemUptime;
    if (!m_date)
        m_date = &referenceNow;
    m_workoutCues = std::move(setup.workoutCues);

    // A test or preview run uses only what the caller supplied.
    const bool restricted = isTestRun() || !setup.speechAllowed;
    // A speaker handed in directly is used even in a restricted run; only the factory is held back
    // there.
    m_speaker = std::move(setup.speaker);
    m_preferences = std::move(setup.preferences);
    if (!restricted) {
        if (!m_speaker && setup.makeSpeaker)
            m_speaker = setup.makeSpeaker();
    }
    if (m_speaker) {
        // The unique_ptr owns the speaker, so a QObject parent must not delete it as well.
        m_speaker->setParent(nullptr);
        connect(m_speaker.get(), &CoachSpeechOutput::finished, this, [this] { speechFinished(m_speechID); });
        connect(m_speaker.get(), &CoachSpeechOutput::voicesChanged, this, &Trainer::takeVoices);
    }
    // Stored values go straight into the members, not through the setters, so loading neither
    // writes them back nor emits changed().
    if (m_preferences) {
        m_speechEnabled = storedBool(m_preferences->read(speechKey)).value_or(true);
        m_voiceID = m_preferences->read(voiceKey).value_or(QString());
        m_volume = storedVolume(m_preferences->read(volumeKey)).value_or(0.8);
    }
}

Trainer::~Trainer()
{
    // A tool still running is ended at once (its run is a child of this object).
    if (m_speaker)
        disconnect(m_speaker.get(), nullptr, this, nullptr);
}

std::unique_ptr<Trainer> Trainer::forSession(bool previewOnly, std::shared_ptr<QSettings> settings,
                                             std::function<double()> clock,
                                             const std::function<void(TrainerSetup &)> &platform)
{
    TrainerSetup setup;
    // Test runs never start the outside tool; their requests get local cues. They keep no
    // voice settings unless they give their own.
    if (!previewOnly && !isTestRun()) {
        setup.executable = findExecutable();
        if (settings)
            setup.preferences = std::make_unique<SettingsCoachPreferences>(std::move(settings));
    }
    setup.speechAllowed = !previewOnly;
    setup.clock = std::move(clock);
    // Runs last, so the platform hook sees the finished setup and can replace parts of it.
    if (platform)
        platform(setup);
    return std::make_unique<Trainer>(std::move(setup));
}

std::optional<QString> Trainer::findExecutable()
{
    for (const QString &path : codexLocations()) {
        const QFileInfo info(path);
        if (info.isFile() && ::access(QFile::encodeName(path).constData(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

bool Trainer::isTestRun()
{
    return qEnvironmentVariableIsSet("CI") || qEnvironmentVariableIsSet("PEDALMOOR_TEST");
}

double Trainer::clockNow() const
{
    return m_clock();
}

double Trainer::dateNow() const
{
    return m_date();
}

void Trainer::save(const QString &key, const QString &value)
{
    if (m_preferences)
        m_preferences->write(key, value);
}

void Trainer::setStatus(const QString &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit changed();
}

// ---------------------------------------------------------------- setters

void Trainer::setEnabled(bool on)
{
    const bool was = m_enabled;
    m_enabled = on;
    if (was != on)
        emit changed();
    if (!on)
        reset();
    else
        prepareSpeech();
}

void Trainer::setAutomatic(bool on)
{
    const bool was = m_automatic;
    m_automatic = on;
    if (was != on)
        emit changed();
    if (!on)
        cancelRequest();
}

// Leaves m_next alone: a new interval length counts from the next time the schedule is moved on,
// not for the request already due.
void Trainer::setMinutes(int minutes)
{
    if (m_minutes == minutes)
        return;
    m_minutes = minutes;
    emit changed();
}

void Trainer::setSpeechEnabled(bool on)
{
    const bool was = m_speechEnabled;
    m_speechEnabled = on;
    save(speechKey, on ? QStringLiteral("true") : QStringLiteral("false"));
    if (was != on)
        emit changed();
    if (!on)
        silence();
    else
        prepareSpeech();
}

void Trainer::setVoiceID(const QString &id)
{
    const QString old = m_voiceID;
    m_voiceID = id;
    save(voiceKey, id);
    if (old != id) {
        emit changed();
        silence();
    }
}

void Trainer::setVolume(double volume)
{
    const double old = m_volume;
    // NaN is caught first because std::clamp would let it through. 1.5 becomes 1.0 and a negative
    // volume becomes 0, which also silences current speech.
    m_volume = std::isnan(volume) ? 0.0 : std::clamp(volume, 0.0, 1.0);
    save(volumeKey, QString::number(m_volume));
    if (old != m_volume)
        emit changed();
    if (m_volume <= 0)
        silence();
}

// ---------------------------------------------------------------- lifecycle

void Trainer::reset()
{
    // pause() returns early when no ride is live, so the schedule, workout cues and status are put
    // back here in either case.
    pause();
    if (m_workoutCues)
        m_workoutCues->reset();
    m_next = firstRequest;
    setStatus(coachText::waitingForRide);
}

void Trainer::pause()
{
    // Comes before the live check so that a voice sample playing outside a ride stops too.
    silence();
    if (!m_live)
        return;
    // Cleared before cancelRequest(), which would otherwise announce that it waits for a cue. The
    // new m_id disowns answers and queued cues of the earlier stretch, and m_next is kept, so the
    // schedule goes on after a pause.
    m_live = false;
    m_id = QUuid::createUuid();
    cancelRequest();
    m_hint.clear();
    m_status = coachText::paused;
    // Minus infinity lets the next tick through the one-second gate at once.
    m_lastTick = -std::numeric_limits<double>::infinity();
    m_bridge.clear();
    emit changed();
}

void Trainer::cancelRequest()
{
    if (!m_task)
        return;
    CodexRun *run = m_task;
    // Forgotten before terminate(), so that an end reported during that call no longer matches in
    // applyAnswer().
    m_task = nullptr;
    run->terminate();
    if (m_live)
        m_status = coachText::waitingForCue;
    emit changed();
}

void Trainer::silence()
{
    // Dropped even when nothing is being spoken, so no held hint can follow a silence.
    m_waitingHint.reset();
    if (!m_spoken)
        return;
    // The new id disarms the cut-off timer of the old utterance, and with m_spoken empty a
    // finished() raised by stop() is ignored.
    m_speechID = QUuid::createUuid();
    m_spoken.reset();
    if (m_speaker)
        m_speaker->stop();
    m_isSpeaking = false;
    emit changed();
}

void Trainer::stopSpeaking()
{
    if (m_spoken == Spoken::preview)
        silence();
}

void Trainer::clearHint()
{
    // A running request is ended too, or its answer could put up a new hint right after the rider
    // cleared this one.
    cancelRequest();
    silence();
    if (!m_hint.isEmpty()) {
        m_hint.clear();
        emit changed();
    }
}

bool Trainer::canPreview() const
{
    return m_enabled && m_speechEnabled && m_speaker && m_volume > 0;
}

void Trainer::prepareSpeech()
{
    // The engine starts while the rider sets up, so that the first cue of the ride finds it ready.
    if (m_enabled && m_speechEnabled && m_speaker)
        m_speaker->prepare();
}

void Trainer::refreshVoices()
{
    if (m_speaker)
        m_speaker->listVoices();
    // Publishes the list known so far; the new one comes in through voicesChanged.
    takeVoices();
}

void Trainer::takeVoices()
{
    if (m_speaker) {
        // Nothing is known before the first list: the voice is not reported missing yet.
        if (!m_speaker->voicesListed())
            return;
        m_voices = m_speaker->voices();
        m_voiceUnavailable = m_voices.isEmpty();
    } else {
        m_voices.clear();
        m_voiceUnavailable = false;
    }
    emit changed();
    // A chosen voice that is not in the list is replaced by the empty id, which setVoiceID() also
    // saves.
    if (!m_voiceID.isEmpty()
        && std::none_of(m_voices.begin(), m_voices.end(), [this](const CoachVoiceChoice &v) { return v.id == m_voiceID; }))
        setVoiceID(QString());
}

void Trainer::playSample()
{
    if (canPreview() && !m_live)
        speak(coachText::sample, Spoken::preview);
}

// ---------------------------------------------------------------- speech

void Trainer::speak(const QString &text, Spoken kind)
{
    if (!m_enabled || !m_speechEnabled || !(m_volume > 0) || !m_speaker || text.isEmpty())
        return;
    // A hint does not interrupt a workout cue. One hint is held, a later one replacing it; every
    // other combination cuts off what is playing.
    if (kind == Spoken::hint && m_spoken == Spoken::workout) {
        m_waitingHint = text;
        return;
    }
    silence();
    const QUuid utterance = QUuid::createUuid();
    m_speechID = utterance;
    m_spoken = kind;
    m_isSpeaking = true;
    const bool made = m_speaker->speak(text, m_voiceID, m_volume);
    m_voiceUnavailable = !made;
    emit changed();
    if (made) {
        // Frees the coach if the end of speech is never reported: 24 s gives a 24000 ms timer,
        // which does nothing once another utterance has taken over m_speechID.
        QTimer::singleShot(int(m_speechCutOff * 1000), this, [this, utterance] {
            if (m_speechID == utterance)
                silence();
        });
    } else {
        silence();
    }
}

void Trainer::speechFinished(const QUuid &utterance)
{
    if (m_speechID != utterance || !m_spoken)
        return;
    m_speechID = QUuid::createUuid();
    // Must be empty before the held hint is spoken, or speak() would see a workout cue and hold it
    // again. The hint is moved to a local because silence() clears m_waitingHint, and it is
    // dropped once its time on show is over.
    m_spoken.reset();
    m_isSpeaking = false;
    emit changed();
    const std::optional<QString> waiting = std::exchange(m_waitingHint, std::nullopt);
    if (waiting && m_live && clockNow() < m_until)
        speak(*waiting, Spoken::hint);
}

void Trainer::showHint(const QString &message, const QString &author)
{
    m_hint = leadingGraphemes(message, maxHintCharacters);
    m_author = author;
    // A hint shown at 100 s is cleared by the first gated tick at or after 120 s.
    m_until = clockNow() + hintLife;
    emit changed();
    if (m_speechEnabled && m_speaker)
        speak(m_speaker->speakable(m_hint), Spoken::hint);
}

// ---------------------------------------------------------------- the ride

void Trainer::tick(const pm::Ride &ride, double now)
{
    if (!m_enabled)
        return;
    if (ride.isComplete()) {
        reset();
        return;
    }
    if (!m_live) {
        stopSpeaking();
        m_live = true;
        emit changed();
    }
    // The running request describes a step or target that no longer applies, so its answer would
    // mislead.
    if (m_task && (ride.index != m_requestStep || ride.currentTargetWatts() != m_requestTarget))
        cancelRequest();
    // Ahead of the one-second gate, so an interval cue is not held up by it.
    if (m_speechEnabled && m_speaker && m_volume > 0 && m_workoutCues) {
        if (const auto cue = m_workoutCues->cue(ride))
            speak(*cue, Spoken::workout);
    }
    // Written as a negation so that a NaN time is turned away as well.
    if (!(now - m_lastTick >= 1))
        return;
    m_lastTick = now;

    if (!m_hint.isEmpty() && now >= m_until) {
        m_hint.clear();
        m_waitingHint.reset();
        emit changed();
        // A workout cue being spoken is left to finish when the hint expires.
        if (m_spoken == Spoken::hint)
            silence();
    }

    const double date = dateNow();
    const CoachFrame frame = CoachFrame::make(coachRideState(ride), m_id, date);
    if (m_bridge.write(frame) != TrainerBridge::WriteError::none)
        setStatus(coachText::mcpUnavailable);

    // The snapshot's write can take a while; a cue queued meanwhile is aged on the clock read
    // once it has been taken, not on the snapshot's time.
    if (const auto cue = m_bridge.take(m_id, m_date)) {
        // A queued cue takes precedence over a running request, and an empty message clears the
        // hint. Either way the schedule restarts: at 100 s with 3 minutes, the next request is due
        // at 280 s.
        cancelRequest();
        if (!cue->message.isEmpty())
            showHint(cue->message, coachText::authorChat);
        else
            clearHint();
        m_next = frame.elapsed + std::int64_t(m_minutes) * 60;
    }

    if (m_automatic && frame.elapsed >= m_next && !m_task) {
        // Moved on before the request starts, so a failed one also waits the full interval. With
        // the defaults a request made at 30 s is followed by one at 210 s.
        m_next = frame.elapsed + std::int64_t(m_minutes) * 60;
        m_requestStep = ride.index;
        m_requestTarget = frame.targetW ? std::optional<std::int64_t>(*frame.targetW) : std::nullopt;
        requestCue(frame);
    }
}

// ---------------------------------------------------------------- the Codex tool

void Trainer::requestCue(const CoachFrame &frame)
{
    if (!m_executable)
        return fallBack(frame);
    const QByteArray json = frame.encode();
    if (json.isEmpty())
        return fallBack(frame);
    // The id and frame are captured by value: the id shows later whether the ride was paused
    // meanwhile, and the frame lets a failed run fall back to a local cue on the figures it was
    // asked about.
    const QUuid id = m_id;
    QPointer<Trainer> self(this);
    CodexRun *run = CodexRun::start(
        *m_executable, coachPrompt + json, m_codexTiming,
        [self, id, frame](CodexRun *ended, bool cleanExit, const std::optional<QString> &answer) {
            if (self)
                self->applyAnswer(ended, id, cleanExit, answer, frame);
        },
        this);
    if (!run)
        return fallBack(frame);
    m_task = run;
    m_status = coachText::reading;
    emit changed();
}

void Trainer::fallBack(const CoachFrame &frame)
{
    setStatus(coachText::unavailable);
    showHint(localCue(frame), coachText::authorLocal);
}

void Trainer::applyAnswer(CodexRun *run, const QUuid &id, bool cleanExit, const std::optional<QString> &answer,
                          const CoachFrame &frame)
{
    // Drops answers from before a pause and from cancelled or replaced runs.
    if (m_id != id || m_task != run || !m_live)
        return;
    m_task = nullptr;
    if (!m_automatic || !m_enabled) {
        emit changed();
        return;
    }
    // An answer over 160 clusters is not shortened but rejected in favour of a local cue; the cut
    // in showHint() serves the other sources.
    const bool usable = cleanExit && answer && !answer->isEmpty() && graphemeCount(*answer) <= maxHintCharacters
                        && !hasControlCharacter(*answer);
    if (usable) {
        m_status = coachText::connected;
        showHint(*answer, coachText::authorCodex);
    } else {
        fallBack(frame);
    }
}

} // namespace pm::coach
