#pragma once

// The Fitness Machine Control Point state machine: takes control of a trainer, keeps it in ERG or
// simulation mode, and gives control back. A plain value; it does no input or output itself.

#include <QByteArray>
#include <QString>

#include <limits>
#include <optional>

namespace pm::devices {

class TrainerControl {
public:
    enum class State { idle, requesting, ready, releasing, disconnect };
    enum class Run { stopped, active, paused };

    // erg: integer watts; simulation: integer grade in units of 0.01 %.
    struct Target {
        enum class Kind { erg, simulation };
        Kind kind = Kind::erg;
        int value = 0;

        static Target erg(int watts) { return {Kind::erg, watts}; }
        static Target simulation(int grade) { return {Kind::simulation, grade}; }
        static Target unload() { return {Kind::simulation, kUnloadGrade}; }
        bool isUnload() const { return kind == Kind::simulation && value == kUnloadGrade; }
        bool operator==(const Target &) const = default;
    };

    struct Command {
        enum class Kind { set, request, start, pause, stop, reset };
        Kind kind = Kind::request;
        Target target;   // only meaningful for `set`

        static Command set(Target t) { return {Kind::set, t}; }
        static Command of(Kind k) { return {k, {}}; }
        bool isUnload() const { return kind == Kind::set && target.isUnload(); }
        bool operator==(const Command &o) const
        {
            return kind == o.kind && (kind != Kind::set || target == o.target);
        }
    };

    static constexpr int kUnloadGrade = -400;
    static constexpr double kNever = -std::numeric_limits<double>::infinity();

    State state = State::idle;
    QString message;
    std::optional<Command> pending;
    double sentAt = kNever;
    double requestedAt = kNever;
    double lastLoadAt = kNever;
    std::optional<Target> target;
    bool resetAcknowledged = false;
    std::optional<Target> applied;
    Run run = Run::stopped;
    bool manualShift = false;
    bool attemptedUnload = false;
    QString releaseMessage;
    std::optional<double> releaseBegan;

    TrainerControl();

    // The fresh value in state `s` with message `m`.
    static TrainerControl fresh(State s, const QString &m);

    int setTarget(int value, bool simulation, bool manual, double now);
    void release(const QString &message);
    std::optional<Command> nextCommand(bool powerFresh, double now);
    void handleResponse(const QByteArray &indication);
    void handleStatus(quint8 opCode);

    static QByteArray packet(const Command &command);
    static Target virtualGearGrade(int gear, double roadGrade, double shiftStrength);

private:
    void resetTo(State s, const QString &m) { *this = fresh(s, m); }
    std::optional<Command> choose(double now);
    std::optional<Command> rampStep(double now);
};

} // namespace pm::devices
