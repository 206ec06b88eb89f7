/*
 * Decides which command a trainer gets next and what its answers mean, without sending anything
 * itself. setTarget records a wish, nextCommand hands out at most one command and holds it in
 * `pending`, packet encodes it, and handleResponse settles it; handleStatus takes in changes the
 * trainer reports unasked. `run` and `applied` follow what the trainer has confirmed, with a few
 * refusals treated as done so that a release can go on. Time comes in only as `now`, so
 * nextCommand must be called regularly for ramps and timeouts to work.
 */
#include "devices/TrainerControl.h"

#include "devices/DeviceTexts.h"

#include <algorithm>
#include <cmath>

namespace pm::devices {

namespace {

// The timeouts and ramp intervals share the unit of `now`.
constexpr double kSignalTimeout = 1.5;
constexpr double kReleaseTimeout = 3.0;
constexpr double kReplyTimeout = 4.0;
constexpr double kRampInterval = 0.4;
constexpr double kManualRampInterval = 0.075;
// Grades are in hundredths of a percent, so this is 0.50 % per step.
constexpr int kGradeStep = 50;
constexpr int kManualGradeStep = 200;
constexpr int kWattStep = 20;
constexpr int kFirstErgStep = 55;

constexpr quint8 kResponseCode = 0x80;
constexpr quint8 kSuccess = 0x01;
constexpr quint8 kNotSupported = 0x02;
constexpr quint8 kInvalidParameter = 0x03;
constexpr quint8 kNotPermitted = 0x05;

bool isKind(const std::optional<TrainerControl::Command> &c, TrainerControl::Command::Kind k)
{
    return c && c->kind == k;
}

} // namespace

TrainerControl::TrainerControl() : message(text::readOnly), releaseMessage(text::readOnly) {}

TrainerControl TrainerControl::fresh(State s, const QString &m)
{
    TrainerControl value;
    value.state = s;
    value.message = m;
    return value;
}

// Returns the value recorded, which can differ from the one asked for. It must be repeated even
// when unchanged, since nextCommand releases the trainer when the last request is older than
// kSignalTimeout.
int TrainerControl::setTarget(int value, bool simulation, bool manual, double now)
{
    if (state != State::ready)
        return value;
    const Target request = simulation ? Target::simulation(value) : Target::erg(value);
    Target recorded = request;
    const bool unloadPending = pending && pending->isUnload();
    // Until a load is confirmed on a running trainer, an unload is recorded in place of the
    // request. The wish itself is not kept, so it counts only when the caller asks again.
    if (run != Run::active || !applied || isKind(pending, Command::Kind::pause) || unloadPending) {
        manualShift = false;
        recorded = Target::unload();
    } else if (request.isUnload()) {
        manualShift = false;
    } else {
        // A repeat of the same target keeps an earlier manual shift alive until rampStep uses it;
        // a different target without `manual` ends it.
        manualShift = manual || (manualShift && target && request == *target);
    }
    target = recorded;
    attemptedUnload = false;
    requestedAt = now;
    return recorded.value;
}

// A control request not yet sent is simply dropped. Otherwise the release runs over several
// nextCommand calls, and the text is kept to be shown once the reset is confirmed. In other states
// nothing happens.
void TrainerControl::release(const QString &text)
{
    if (state == State::requesting && !pending) {
        resetTo(State::idle, text::readOnly);
        return;
    }
    if (state == State::ready || state == State::requesting) {
        target.reset();
        state = State::releasing;
        releaseMessage = text;
        message = text == text::readOnly ? text::releasing : text;
    }
}

std::optional<TrainerControl::Command> TrainerControl::nextCommand(bool powerFresh, double now)
{
    // Checked first, so a release caused by lost power data or an old request can send its first
    // command in this same call.
    if (state == State::ready && target && (!powerFresh || now - requestedAt > kSignalTimeout))
        release(text::signalLost);
    if (state == State::releasing) {
        // The clock starts at the first call after release and covers the whole sequence, waiting
        // for replies included, not each command.
        if (!releaseBegan) {
            releaseBegan = now;
        } else if (now - *releaseBegan >= kReleaseTimeout) {
            resetTo(State::disconnect, text::releaseTimedOut);
            return std::nullopt;
        }
    }
    // One command at a time: nothing new goes out before the reply, and a wait longer than
    // kReplyTimeout ends in disconnect.
    if (pending) {
        if (now - sentAt > kReplyTimeout)
            resetTo(State::disconnect, text::noResponse);
        return std::nullopt;
    }
    const auto command = choose(now);
    if (command) {
        pending = command;
        sentAt = now;
    }
    return command;
}

// Picks the next step from the confirmed state. Ready without a target means unload, then pause;
// with one it means start, unload, then ramp. Releasing means unload, stop, reset, entered later
// if the trainer is already paused or stopped.
std::optional<TrainerControl::Command> TrainerControl::choose(double now)
{
    using K = Command::Kind;
    switch (state) {
    case State::idle:
    case State::disconnect:
        return std::nullopt;
    case State::requesting:
        return Command::of(K::request);
    case State::ready:
        if (!target) {
            if (run != Run::active)
                return std::nullopt;
            if ((applied && applied->isUnload()) || attemptedUnload)
                return Command::of(K::pause);
            attemptedUnload = true;
            return Command::set(Target::unload());
        }
        if (run != Run::active)
            return Command::of(K::start);
        // After a start the load is unknown, so an unload comes first and gives the ramp a known
        // base.
        if (!applied) {
            lastLoadAt = now;
            return Command::set(Target::unload());
        }
        if (target->isUnload()) {
            if (applied->isUnload())
                return std::nullopt;
            lastLoadAt = now;
            return Command::set(Target::unload());
        }
        if (*target == *applied)
            return std::nullopt;
        return rampStep(now);
    case State::releasing:
        if (run == Run::stopped)
            return Command::of(K::reset);
        if (run == Run::paused)
            return Command::of(K::stop);
        // Having tried to unload is enough, so a refused unload does not hold up the stop.
        if (attemptedUnload || (applied && applied->isUnload()))
            return Command::of(K::stop);
        attemptedUnload = true;
        return Command::set(Target::unload());
    }
    return std::nullopt;
}

// Needs `target` and `applied` set, as choose ensures. Only rises are limited: from 100 W towards
// 250 W the next step is min(120, 250) = 120, but towards 80 W it is min(120, 80) = 80 at once.
std::optional<TrainerControl::Command> TrainerControl::rampStep(double now)
{
    const double interval = manualShift ? kManualRampInterval : kRampInterval;
    if (now - lastLoadAt < interval)
        return std::nullopt;
    Command command;
    if (target->kind == Target::Kind::simulation) {
        // Coming from a watt target, the grade climbs from kUnloadGrade, since watts give no grade
        // to start from.
        const int base = applied->kind == Target::Kind::simulation ? applied->value : kUnloadGrade;
        const int step = base + (manualShift ? kManualGradeStep : kGradeStep);
        command = Command::set(Target::simulation(std::min(step, target->value)));
    } else {
        const int step = applied->kind == Target::Kind::simulation ? kFirstErgStep : applied->value + kWattStep;
        command = Command::set(Target::erg(std::min(step, target->value)));
    }
    // A manual shift buys one quick, large step; the rest of the way goes at the normal pace.
    manualShift = false;
    lastLoadAt = now;
    return command;
}

void TrainerControl::handleResponse(const QByteArray &indication)
{
    // Expects 0x80, the op code answered and a result: 80 05 01 confirms a watt target. Stop and
    // pause share op code 0x08, so `pending` tells which was meant. Anything else leaves the
    // command waiting.
    if (!pending || indication.size() < 3 || quint8(indication[0]) != kResponseCode
        || indication[1] != packet(*pending)[0])
        return;
    const Command command = *pending;
    pending.reset();
    const quint8 result = quint8(indication[2]);
    using K = Command::Kind;
    if (result == kSuccess) {
        switch (command.kind) {
        case K::request:
            // If a release began while the request was under way, the state stays releasing and
            // the sequence goes on.
            if (state == State::requesting) {
                state = State::ready;
                message = text::trainerReady;
            }
            break;
        case K::start:
            run = Run::active;
            break;
        case K::pause:
            run = Run::paused;
            applied.reset();
            if (state == State::ready)
                message = text::trainerPaused;
            break;
        case K::stop:
            run = Run::stopped;
            applied.reset();
            break;
        case K::reset: {
            // Copied, so the text does not depend on what resetTo does to the member.
            const QString finalMessage = releaseMessage;
            resetTo(State::idle, finalMessage);
            resetAcknowledged = true;
            break;
        }
        case K::set:
            applied = command.target;
            if (state == State::ready)
                message = command.target.kind == Target::Kind::simulation ? text::simulationMode
                                                                           : text::ergMode.arg(command.target.value);
            break;
        }
        return;
    }
    const QString failure = result == kNotSupported       ? text::notSupported
                            : result == kInvalidParameter ? text::rejectedTarget
                            : result == kNotPermitted     ? text::controlDenied
                                                          : text::commandFailed;
    // Without control there is nothing to release, so this goes straight to idle.
    if (result == kNotPermitted || command.kind == K::request) {
        resetTo(State::idle, failure);
        return;
    }
    if (command.kind == K::reset) {
        resetTo(State::disconnect, failure);
        return;
    }
    // A refused stop counts as stopped; choose would otherwise send it again instead of moving on
    // to the reset.
    if (command.kind == K::stop)
        run = Run::stopped;
    if (command.isUnload())
        attemptedUnload = true;
    // release ignores a call while already releasing, so the new text is stored here.
    if (state == State::releasing)
        releaseMessage = failure;
    release(failure);
}

// Unlike handleResponse, this needs no pending command. Idle and disconnect ignore it all.
void TrainerControl::handleStatus(quint8 opCode)
{
    if (state == State::idle || state == State::disconnect)
        return;
    using K = Command::Kind;
    switch (opCode) {
    case 0x01:
        // A reset we asked for is settled by handleResponse, which also keeps the release text.
        if (!isKind(pending, K::reset))
            resetTo(State::idle, text::trainerReset);
        break;
    case 0x02:
        if (isKind(pending, K::start)) {
            resetTo(State::disconnect, text::stoppedWhileStarting);
        } else if (state == State::ready && !isKind(pending, K::pause) && target) {
            // Marked stopped before the release, so choose skips unload and stop and goes on to
            // the reset.
            run = Run::stopped;
            release(text::trainerStoppedResume);
        }
        break;
    case 0x03:
        resetTo(State::disconnect, text::trainerStoppedReconnect);
        break;
    case 0xFF:
        resetTo(State::idle, text::controlRevoked);
        break;
    default:
        break;
    }
}

QByteArray TrainerControl::packet(const Command &command)
{
    using K = Command::Kind;
    auto bytes = [](std::initializer_list<int> list) {
        QByteArray out;
        for (int b : list)
            out.append(char(quint8(b)));
        return out;
    };
    switch (command.kind) {
    case K::request:
        return bytes({0x00});
    case K::reset:
        return bytes({0x01});
    case K::start:
        return bytes({0x07});
    case K::stop:
        return bytes({0x08, 0x01});
    case K::pause:
        return bytes({0x08, 0x02});
    case K::set: {
        // The cast keeps the two's complement bits, sent low byte first: a grade of -390 is 0xFE7A
        // and goes out as 7A FE, 250 W as FA 00.
        const quint16 v = quint16(command.target.value);
        if (command.target.kind == Target::Kind::erg)
            return bytes({0x05, v & 0xFF, v >> 8});
        // 70 FE is -400, a grade of -4.00 %, and the last two bytes, rolling and wind resistance,
        // are zero here.
        if (command.target.isUnload())
            return bytes({0x11, 0x00, 0x00, 0x70, 0xFE, 0x00, 0x00});
        return bytes({0x11, 0x00, 0x00, v & 0xFF, v >> 8, 0x28, 0x14});
    }
    }
    return {};
}

// Adds a gear part and a road part. Gear 12 on a 4 % climb at strength 1 gives 0.9 + 4 * 0.55 =
// 3.1 %, returned as 310.
TrainerControl::Target TrainerControl::virtualGearGrade(int gear, double roadGrade, double shiftStrength)
{
    if (gear < 2)
        return Target::unload();
    // Runs from -10 in gear 2 to 12 in gear 24 and above.
    const int k = std::min(gear, 24) - 12;
    double road = 0.0;
    // Climbs weigh more in higher gears, while descents count a quarter: -4 % becomes -1 %. A
    // grade that is not finite counts as flat.
    if (std::isfinite(roadGrade))
        road = roadGrade > 0 ? roadGrade * 0.55 * std::pow(1.032, k) : roadGrade * 0.25;
    const double base = (std::pow(1.12, k) - 1.0) * 3.65 + 0.9;
    // Grows from 0.125 in gear 2 to 1 in gear 9, so the lowest gears feel little of the road and
    // lose up to 1.75 % more below.
    const double weight = std::min((double(gear) - 1.0) * 0.125, 1.0);
    double strength = 1.0;
    // Applies from gear 10 up, where the base is positive; scaling a negative base would make a
    // stronger setting easier. NaN takes the lower limit.
    if (base > 0) {
        if (std::isnan(shiftStrength) || shiftStrength < 0.65)
            strength = 0.65;
        else if (shiftStrength >= 1.25)
            strength = 1.25;
        else
            strength = shiftStrength;
    }
    const double grade = base * strength + road * weight - (1.0 - weight) * 2.0;
    // Stays just above the -4.00 % of the unload packet. Other results are capped at 14 and
    // rounded to steps of 0.05 %: 1.23 becomes 25 * 5 = 125.
    if (grade < -3.9)
        return Target::simulation(-390);
    // min(grade, 14) lies in −3.9…14 here, so the product converts safely.
    return Target::simulation(int(std::lround(std::min(grade, 14.0) * 20.0)) * 5);
}

} // namespace pm::devices
