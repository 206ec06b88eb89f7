#pragma once

#include "coach/Trainer.h"
#include "ride/Ride.h"

#include <QFile>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace pm::coach::test {

// A speech output that records what it is asked and ends lines when told.
class FakeSpeech final : public CoachSpeechOutput
{
public:
    struct Line
    {
        QString text;
        QString voice;
        double volume = 0;
    };
    bool speak(const QString &text, const QString &voiceID, double volume) override
    {
        if (!hasVoice)
            return false;
        lines.append({text, voiceID, volume});
        speaking = true;
        return true;
    }
    void stop() override
    {
        ++stops;
        speaking = false;
    }
    bool isSpeaking() const override { return speaking; }
    QList<CoachVoiceChoice> voices() override { return installed; }
    QString speakable(const QString &text) const override { return QStringLiteral("say: ") + text; }
    // The engine reports the end of the current line.
    void finishLine()
    {
        speaking = false;
        emit finished();
    }
    QStringList texts() const
    {
        QStringList out;
        for (const Line &l : lines)
            out.append(l.text);
        return out;
    }

    QList<Line> lines;
    QList<CoachVoiceChoice> installed{{QStringLiteral("flite.en_US.kal"), QStringLiteral("English (United States) \u00B7 kal")}};
    bool hasVoice = true;
    bool speaking = false;
    int stops = 0;
};

// Workout cues handed out one per tick from a queue.
class FakeWorkoutCues final : public CoachWorkoutCues
{
public:
    std::optional<QString> cue(const pm::Ride &) override
    {
        ++asked;
        if (queue.isEmpty())
            return std::nullopt;
        return queue.takeFirst();
    }
    void reset() override { ++resets; }
    QStringList queue;
    int asked = 0;
    int resets = 0;
};

struct RigOptions
{
    std::optional<QString> executable{};
    bool speech = true;
    CodexRun::Timing timing{};
    double speechCutOff = 24;
    std::function<void(MemoryCoachPreferences &)> settings{};
};

// A coach on a manual clock with fake speech, workout cues and settings, exchanging files in a
// temporary folder, coaching a demo workout ride whose fields the test sets.
struct TrainerRig
{
    QTemporaryDir dir;
    double clock = 1000;       // uptime seconds
    double date = 800'000'000; // seconds since 2001
    FakeSpeech *speech = nullptr;
    FakeWorkoutCues *cues = nullptr;
    MemoryCoachPreferences *preferences = nullptr;
    std::unique_ptr<Trainer> trainer;
    pm::Ride ride;
    // Runs each time the coach has read the wall clock (a test moves it on there, or queues a cue
    // as the tool server would at that moment).
    std::function<void()> dateRead;

    explicit TrainerRig(RigOptions options = {})
    {
        TrainerSetup setup;
        setup.bridge = TrainerBridge(dir.path() + QStringLiteral("/Trainer"),
                                     DesignerBridge(dir.path() + QStringLiteral("/Designer")));
        setup.executable = options.executable;
        if (options.speech) {
            auto s = std::make_unique<FakeSpeech>();
            speech = s.get();
            setup.speaker = std::move(s);
        }
        auto c = std::make_unique<FakeWorkoutCues>();
        cues = c.get();
        setup.workoutCues = std::move(c);
        auto p = std::make_unique<MemoryCoachPreferences>();
        preferences = p.get();
        if (options.settings)
            options.settings(*p);
        setup.preferences = std::move(p);
        setup.clock = [this] { return clock; };
        setup.date = [this] {
            const double now = date;
            if (dateRead)
                dateRead();
            return now;
        };
        setup.codexTiming = options.timing;
        setup.speechCutOff = options.speechCutOff;
        trainer = std::make_unique<Trainer>(std::move(setup));

        pm::Workout workout;
        workout.name = QStringLiteral("Test");
        workout.blocks = {pm::Interval::make(QStringLiteral("Warm up"), 600, 60),
                          pm::Interval::make(QStringLiteral("Threshold"), 600, 100),
                          pm::Interval::make(QStringLiteral("Cool down"), 600, 50)};
        ride = pm::Ride::make(pm::Rider::makeDefault(), pm::RideWorld(pm::RideWorld::Kind::vuraz), 0,
                              pm::RideInput::demo, pm::Mode::workout, workout, 1);
        ride.watts = 150;
        ride.rpm = 90;
    }

    const TrainerBridge &bridge() const { return trainer->bridge(); }

    void tick() { trainer->tick(ride, clock); }
    // Rides on in whole seconds to the given ride time, one tick per second.
    void rideTo(double elapsed)
    {
        while (ride.elapsed < elapsed) {
            const double step = std::min(1.0, elapsed - ride.elapsed);
            ride.elapsed += step;
            ride.blockElapsed += step;
            clock += step;
            date += step;
            pm::RidePoint point;
            point.second = std::int64_t(ride.elapsed);
            point.watts = ride.watts;
            point.cadence = ride.rpm;
            ride.points.append(point);
            tick();
        }
    }
    // Switches coaching on and rides to the given time.
    Trainer &coachTo(double elapsed)
    {
        trainer->setEnabled(true);
        rideTo(elapsed);
        return *trainer;
    }
    // A chat cue queued now and the second that takes it.
    bool chat(const QString &message)
    {
        if (!queueCue(message))
            return false;
        rideTo(ride.elapsed + 1);
        return true;
    }
    // Queues a chat cue as the tool server does, written `age` seconds ago.
    bool queueCue(const QString &message, double age = 0, std::optional<QUuid> id = std::nullopt)
    {
        return bridge().writeCue({id.value_or(trainer->coachingID()), date - age, message});
    }
};

} // namespace pm::coach::test
