/*
 * Checks how TrainerControl turns targets, replies, status codes and the passing of time into the
 * next command for a trainer. Time is a plain number of seconds handed to setTarget() and
 * nextCommand(), so limits such as 1.5 s or 4 s are tested without waiting. Several table tests
 * set the fields of a fresh controller, make one call and compare the fields; the ride test runs
 * the whole loop of setTarget(), nextCommand(), packet() and handleResponse(). A chosen command is
 * held in pending while its reply is awaited, and a matching reply can move state, run and
 * applied. Table rows write targets and commands as short strings, which the helpers turn into
 * values and back.
 */
#include "DeviceTestUtil.h"
#include "devices/DeviceTexts.h"
#include "devices/TrainerControl.h"

#include <QTest>

#include <cstdint>

using namespace pm::devices;
using pm::devices::test::hex;
using TC = TrainerControl;
using Cmd = TC::Command;
using K = TC::Command::Kind;
using Target = TC::Target;

// Makes the two enums meta types so that addColumn() and QFETCH can carry them. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(TC::State)
Q_DECLARE_METATYPE(TC::Run)

namespace {

// Parses the short form of a target: "e200" gives ERG 200 and "s-400" gives simulation -400, the
// sign being part of the number. An empty string means no target.
std::optional<Target> target(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Everything after the first letter is the number; toInt() gives 0 when it isn't one, so a
    // mistyped row becomes a target of 0 instead of an error.
    const int value = text.mid(1).toInt();
    // Any first letter other than e counts as simulation.
    return text.startsWith('e') ? Target::erg(value) : Target::simulation(value);
}

// "request", "start", "pause", "stop", "reset", "e200" (ERG), "s-400" (simulation), "" none.
std::optional<Cmd> command(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // The words have to be compared before the text is read as a target: "start" and "stop" begin
    // with s too and would otherwise become simulation 0.
    if (text == "request") return Cmd::of(K::request);
    if (text == "start") return Cmd::of(K::start);
    if (text == "pause") return Cmd::of(K::pause);
    if (text == "stop") return Cmd::of(K::stop);
    if (text == "reset") return Cmd::of(K::reset);
    // Dereferencing is fine here because target() returns nothing only for an empty text, which
    // was handled above.
    return Cmd::set(*target(text));
}

// Inverse of command(), so that a chosen command can be compared with the string in a table row;
// no command gives an empty string.
QString name(const std::optional<Cmd> &c)
{
    if (!c) return {};
    switch (c->kind) {
    case K::request: return "request";
    case K::start: return "start";
    case K::pause: return "pause";
    case K::stop: return "stop";
    case K::reset: return "reset";
    case K::set: return (c->target.kind == Target::Kind::erg ? "e" : "s") + QString::number(c->target.value);
    }
    return {};
}

// A controller that has control and a running session but no applied load. Tests that want a
// target taken as requested must also set applied, since setTarget() answers with the unload while
// nothing is applied.
TC readyController()
{
    TC c = TC::fresh(TC::State::ready, text::trainerReady);
    c.run = TC::Run::active;
    return c;
}

// Builds the trainer's answer to a command: 0x80, the op code taken from the first byte of the
// command's own packet, then the result. ERG 200 with result 1 gives 80 05 01.
QByteArray reply(const Cmd &c, quint8 result)
{
    QByteArray r;
    r.append(char(0x80)).append(TC::packet(c)[0]).append(char(result));
    return r;
}

} // namespace

// QTest runs the private slots as tests and calls a slot ending in _data first to fill the rows
// for the test of the same name, so the two names of such a pair must be changed together.
class TstTrainerControl : public QObject {
    Q_OBJECT
private slots:
    void packets_data();
    void packets();
    void setTargetRules_data();
    void setTargetRules();
    void nextCommandChoice_data();
    void nextCommandChoice();
    void rampSteps_data();
    void rampSteps();
    void replies_data();
    void replies();
    void mismatchedRepliesIgnored();
    void statusCodes_data();
    void statusCodes();
    void timeOuts();
    void releaseRules();
    void typicalControlledRide();
    void virtualGears_data();
    void virtualGears();
    void virtualGearSweep();
};

// Multi-byte numbers go out low byte first: 1200 is 0x04b0 and is sent as b0 04. Negative grades
// are two's complement, so -400 is 0xfe70 and is sent as 70 fe.
void TstTrainerControl::packets_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("request") << "request" << hex("00");
    QTest::newRow("reset") << "reset" << hex("01");
    QTest::newRow("start") << "start" << hex("07");
    QTest::newRow("stop") << "stop" << hex("08 01");
    QTest::newRow("pause") << "pause" << hex("08 02");
    QTest::newRow("erg 250") << "e250" << hex("05 fa 00");
    QTest::newRow("erg 1200") << "e1200" << hex("05 b0 04");
    // The unload ends in 00 00 while the other grades here end in 28 14, so it differs from them
    // in more than its grade.
    QTest::newRow("unload") << "s-400" << hex("11 00 00 70 fe 00 00");
    QTest::newRow("grade 350") << "s350" << hex("11 00 00 5e 01 28 14");
    QTest::newRow("grade -390") << "s-390" << hex("11 00 00 7a fe 28 14");
    QTest::newRow("grade 1400") << "s1400" << hex("11 00 00 78 05 28 14");
}

void TstTrainerControl::packets()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, bytes);
    // The :: is needed because the fetched string hides the helper of the same name. Comparing hex
    // text keeps a failure readable.
    QCOMPARE(TC::packet(*::command(command)).toHex(' '), bytes.toHex(' '));
}

// Rows give the controller before the call, the request, and what must come out. The returned
// value is the target that now holds, which can differ from the one asked for.
void TstTrainerControl::setTargetRules_data()
{
    QTest::addColumn<TC::State>("state");
    QTest::addColumn<TC::Run>("run");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("oldTarget");
    QTest::addColumn<bool>("oldManual");
    QTest::addColumn<QString>("request");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<int>("returned");
    QTest::addColumn<QString>("newTarget");
    QTest::addColumn<bool>("newManual");
    using S = TC::State;
    using R = TC::Run;
    // Outside the ready state the request changes nothing, yet its own value is returned: 200
    // comes back although there is still no target.
    QTest::newRow("idle keeps all") << S::idle << R::stopped << "" << "" << "" << false << "e200" << false << 200 << "" << false;
    QTest::newRow("releasing keeps all") << S::releasing << R::active << "s0" << "" << "" << false << "s300" << true << 300 << "" << false;
    // Until a session runs with a load applied, and while a pause or an unload is pending, each
    // request is replaced by the -400 unload and its manual flag is dropped.
    QTest::newRow("run stopped: unload") << S::ready << R::stopped << "" << "" << "" << false << "e200" << false << -400 << "s-400" << false;
    QTest::newRow("nothing applied: unload") << S::ready << R::active << "" << "" << "" << true << "e200" << true << -400 << "s-400" << false;
    QTest::newRow("pause pending: unload") << S::ready << R::active << "s-400" << "pause" << "" << false << "s100" << false << -400 << "s-400" << false;
    QTest::newRow("unload pending: unload") << S::ready << R::active << "s0" << "s-400" << "" << false << "s100" << true << -400 << "s-400" << false;
    // Asking for the unload itself also clears the manual flag, even when the request is marked
    // manual.
    QTest::newRow("unload requested") << S::ready << R::active << "s0" << "" << "s100" << true << "s-400" << true << -400 << "s-400" << false;
    QTest::newRow("plain request") << S::ready << R::active << "s-400" << "" << "" << false << "e200" << false << 200 << "e200" << false;
    QTest::newRow("manual request") << S::ready << R::active << "s0" << "" << "s0" << false << "s300" << true << 300 << "s300" << true;
    // Repeating the same target without the manual flag must not erase the earlier shift, or a
    // periodic refresh would cancel its quicker first step.
    QTest::newRow("manual kept for same target") << S::ready << R::active << "s0" << "" << "s300" << true << "s300" << false << 300 << "s300" << true;
    QTest::newRow("manual dropped for new target") << S::ready << R::active << "s0" << "" << "s300" << true << "s350" << false << 350 << "s350" << false;
    // Targets are equal only if kind and value both match: s300 and e300 share the number 300 but
    // are different, so the manual flag goes.
    QTest::newRow("erg same number not same target") << S::ready << R::active << "s0" << "" << "s300" << true << "e300" << false << 300 << "e300" << false;
}

void TstTrainerControl::setTargetRules()
{
    QFETCH(TC::State, state);
    QFETCH(TC::Run, run);
    QFETCH(QString, applied);
    QFETCH(QString, pending);
    QFETCH(QString, oldTarget);
    QFETCH(bool, oldManual);
    QFETCH(QString, request);
    QFETCH(bool, manual);
    QFETCH(int, returned);
    QFETCH(QString, newTarget);
    QFETCH(bool, newManual);
    TC c = TC::fresh(state, "x");
    c.run = run;
    c.applied = target(applied);
    c.pending = command(pending);
    c.target = target(oldTarget);
    c.manualShift = oldManual;
    // Starts as true so that the test can tell whether setTarget() cleared it: a request accepted
    // in the ready state does, an ignored one leaves it alone.
    c.attemptedUnload = true;
    const Target req = *target(request);
    QCOMPARE(c.setTarget(req.value, req.kind == Target::Kind::simulation, manual, 7.0), returned);
    if (state != TC::State::ready) {
        QCOMPARE(c.target, target(oldTarget));
        // An ignored request must not refresh the time stamp that the signal check relies on.
        QCOMPARE(c.requestedAt, TC::kNever);
        QCOMPARE(c.attemptedUnload, true);
        return;
    }
    QCOMPARE(c.target, target(newTarget));
    QCOMPARE(c.manualShift, newManual);
    QCOMPARE(c.attemptedUnload, false);
    QCOMPARE(c.requestedAt, 7.0);
}

// Each row is a single decision of nextCommand(). The attempted columns show whether an unload
// sent without a target has been tried before and after the call.
void TstTrainerControl::nextCommandChoice_data()
{
    QTest::addColumn<TC::State>("state");
    QTest::addColumn<TC::Run>("run");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<bool>("attempted");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("attemptedAfter");
    using S = TC::State;
    using R = TC::Run;
    QTest::newRow("idle") << S::idle << R::stopped << "" << "" << false << "" << false;
    QTest::newRow("disconnect") << S::disconnect << R::active << "" << "" << false << "" << false;
    QTest::newRow("requesting") << S::requesting << R::stopped << "" << "" << false << "request" << false;
    QTest::newRow("ready no target stopped") << S::ready << R::stopped << "" << "" << false << "" << false;
    QTest::newRow("ready no target paused") << S::ready << R::paused << "" << "" << false << "" << false;
    // With no target a running session is unloaded first and then paused. If the unload is already
    // applied, or was tried without success, the pause follows directly, so a refused unload can't
    // be repeated forever.
    QTest::newRow("ready no target unload applied") << S::ready << R::active << "" << "s-400" << false << "pause" << false;
    QTest::newRow("ready no target unload tried") << S::ready << R::active << "" << "s200" << true << "pause" << true;
    QTest::newRow("ready no target unload first") << S::ready << R::active << "" << "s200" << false << "s-400" << true;
    // A target alone isn't enough: a stopped or paused session is started first, and the load has
    // to wait for a later call.
    QTest::newRow("ready target not running") << S::ready << R::stopped << "s-400" << "" << false << "start" << false;
    QTest::newRow("ready target paused") << S::ready << R::paused << "e100" << "" << false << "start" << false;
    // attemptedUnload stays false here because the unload is the target itself, not a step on the
    // way to a pause or stop.
    QTest::newRow("ready nothing applied") << S::ready << R::active << "s-400" << "" << false << "s-400" << false;
    QTest::newRow("ready unload applied") << S::ready << R::active << "s-400" << "s-400" << false << "" << false;
    QTest::newRow("ready unload over other") << S::ready << R::active << "s-400" << "e150" << false << "s-400" << false;
    QTest::newRow("ready target applied") << S::ready << R::active << "e150" << "e150" << false << "" << false;
    // A rise in ERG goes in steps of 20 W, so from 100 W towards 150 W the next command is 120 W.
    QTest::newRow("ready ramp") << S::ready << R::active << "e150" << "e100" << false << "e120" << false;
    // Read from the bottom up, these rows are the release sequence: unload, stop, reset. Each call
    // picks the next step from run, applied and attemptedUnload, so steps that are already done
    // are skipped.
    QTest::newRow("releasing stopped") << S::releasing << R::stopped << "" << "" << false << "reset" << false;
    QTest::newRow("releasing paused") << S::releasing << R::paused << "" << "" << false << "stop" << false;
    QTest::newRow("releasing unload applied") << S::releasing << R::active << "" << "s-400" << false << "stop" << false;
    QTest::newRow("releasing unload tried") << S::releasing << R::active << "" << "e200" << true << "stop" << true;
    QTest::newRow("releasing unload first") << S::releasing << R::active << "" << "e200" << false << "s-400" << true;
}

void TstTrainerControl::nextCommandChoice()
{
    QFETCH(TC::State, state);
    QFETCH(TC::Run, run);
    QFETCH(QString, target);
    QFETCH(QString, applied);
    QFETCH(bool, attempted);
    QFETCH(QString, expected);
    QFETCH(bool, attemptedAfter);
    TC c = TC::fresh(state, "m");
    c.run = run;
    // The :: reaches the helper, as the fetched target hides it.
    c.target = ::target(target);
    c.applied = ::target(applied);
    c.attemptedUnload = attempted;
    // Both stamps equal the time of the call, so neither the signal check (1.5 s) nor the release
    // time-out (3 s) can interfere with the choice.
    c.requestedAt = 10.0;
    c.releaseBegan = 10.0;
    const auto chosen = c.nextCommand(true, 10.0);
    QCOMPARE(name(chosen), expected);
    QCOMPARE(c.pending.has_value(), !expected.isEmpty());
    if (chosen)
        QCOMPARE(c.sentAt, 10.0);
    QCOMPARE(c.attemptedUnload, attemptedAfter);
}

// Steps lists the complete series of loads. Rises are spread out, 20 W at a time in ERG and 50 at
// a time in simulation, while a lower load is sent at once.
void TstTrainerControl::rampSteps_data()
{
    QTest::addColumn<QString>("applied");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QStringList>("steps");
    // From the unload the ERG ramp begins at 55 W and goes up by 20 to 195; the last step is cut
    // to 5 W so that it ends exactly on 200.
    QTest::newRow("erg from unload") << "s-400" << "e200" << false
        << QStringList{"e55", "e75", "e95", "e115", "e135", "e155", "e175", "e195", "e200"};
    QTest::newRow("grade up") << "s100" << "s300" << false << QStringList{"s150", "s200", "s250", "s300"};
    QTest::newRow("grade down at once") << "s100" << "s0" << false << QStringList{"s0"};
    // An ERG load gives no grade to count from, so the ramp begins 50 above the unload: -400 + 50
    // = -350, then -300.
    QTest::newRow("grade from erg") << "e100" << "s-300" << false << QStringList{"s-350", "s-300"};
    // After a manual shift the first step covers 200, from 100 to 300; the rest go up by 50 as
    // usual.
    QTest::newRow("manual shift") << "s100" << "s600" << true << QStringList{"s300", "s350", "s400", "s450", "s500", "s550", "s600"};
    QTest::newRow("erg down") << "e300" << "e100" << false << QStringList{"e100"};
}

// Steps go out one interval apart: 0.4 s, or 0.075 s for the first step after a manual shift.
void TstTrainerControl::rampSteps()
{
    QFETCH(QString, applied);
    QFETCH(QString, target);
    QFETCH(bool, manual);
    QFETCH(QStringList, steps);
    TC c = readyController();
    c.applied = ::target(applied);
    double now = 100.0;
    // The first interval is measured from this stamp, which is why the check below compares with
    // 100.0.
    c.lastLoadAt = now;
    const Target t = *::target(target);
    c.setTarget(t.value, t.kind == Target::Kind::simulation, manual, now);
    QStringList sent;
    // Waiting for one command more than expected makes the loop run on after the last step, so a
    // surplus command would show up in the comparison. The 200 ticks of 0.025 s cover 5 s, and the
    // longest ramp needs 9 × 0.4 = 3.6 s.
    for (int i = 0; i < 200 && sent.size() < steps.size() + 1; ++i) {
        now += 0.025;
        // Without this the signal check would release the control after 1.5 s, in the middle of a
        // ramp.
        c.requestedAt = now;   // the ride loop keeps the target fresh
        const auto cmd = c.nextCommand(true, now);
        if (!cmd)
            continue;
        const double interval = now - c.lastLoadAt;
        Q_UNUSED(interval);
        sent << name(cmd);
        // The success reply clears pending and makes this step the applied load, from which the
        // next step is worked out.
        c.handleResponse(reply(*cmd, 0x01));
        // The tolerance is just over one tick of 0.025 s, since a step can only be seen on the
        // first tick after it falls due.
        if (sent.size() == 1) {
            // First step: 0.075 s (manual) or 0.4 s after the last load.
            QVERIFY(qAbs((now - 100.0) - (manual ? 0.075 : 0.4)) < 0.026);
        }
    }
    QCOMPARE(sent, steps);
    QCOMPARE(c.message, t.kind == Target::Kind::erg ? text::ergMode.arg(t.value) : text::simulationMode);
}

// Each row answers one pending command with one result code. 1 is success; 2, 3 and 5 have their
// own messages, while 4 and 0x80 both give the general failure text.
void TstTrainerControl::replies_data()
{
    QTest::addColumn<TC::State>("state");
    QTest::addColumn<TC::Run>("run");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<int>("result");
    QTest::addColumn<TC::State>("newState");
    QTest::addColumn<TC::Run>("newRun");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("applied");
    QTest::addColumn<bool>("resetAck");
    using S = TC::State;
    using R = TC::Run;
    const QString rel = text::releasing;
    // Successes. The controller starts with applied = s100 (ready) unless said otherwise.
    QTest::newRow("request ok") << S::requesting << R::stopped << "request" << 1 << S::ready << R::stopped << text::trainerReady << "s100" << false;
    // A late grant of control doesn't bring the session back: the release goes on.
    QTest::newRow("request ok while releasing") << S::releasing << R::stopped << "request" << 1 << S::releasing << R::stopped << rel << "s100" << false;
    QTest::newRow("start ok") << S::ready << R::stopped << "start" << 1 << S::ready << R::active << "m" << "s100" << false;
    // Pause and stop clear applied, so after a restart setTarget() begins again with the unload.
    QTest::newRow("pause ok") << S::ready << R::active << "pause" << 1 << S::ready << R::paused << text::trainerPaused << "" << false;
    QTest::newRow("pause ok releasing") << S::releasing << R::active << "pause" << 1 << S::releasing << R::paused << rel << "" << false;
    QTest::newRow("stop ok") << S::releasing << R::active << "stop" << 1 << S::releasing << R::stopped << rel << "" << false;
    QTest::newRow("reset ok") << S::releasing << R::stopped << "reset" << 1 << S::idle << R::stopped << text::readOnly << "" << true;
    QTest::newRow("set erg ok") << S::ready << R::active << "e200" << 1 << S::ready << R::active << "ERG · 200 W" << "e200" << false;
    QTest::newRow("set unload ok") << S::ready << R::active << "s-400" << 1 << S::ready << R::active << text::simulationMode << "s-400" << false;
    QTest::newRow("set grade ok releasing") << S::releasing << R::active << "s-400" << 1 << S::releasing << R::active << rel << "s-400" << false;
    // Refusals.
    QTest::newRow("request denied") << S::requesting << R::stopped << "request" << 5 << S::idle << R::stopped << text::controlDenied << "" << false;
    QTest::newRow("request unsupported") << S::requesting << R::stopped << "request" << 2 << S::idle << R::stopped << text::notSupported << "" << false;
    QTest::newRow("request failed 4") << S::requesting << R::stopped << "request" << 4 << S::idle << R::stopped << text::commandFailed << "" << false;
    QTest::newRow("set denied") << S::ready << R::active << "e200" << 5 << S::idle << R::stopped << text::controlDenied << "" << false;
    // The reset is the last step of a release; if it fails, the connection has to end instead.
    QTest::newRow("reset failed") << S::releasing << R::stopped << "reset" << 4 << S::disconnect << R::stopped << text::commandFailed << "" << false;
    // A failed stop still counts as stopped, so that the next command is the reset and the release
    // can't hang on the stop.
    QTest::newRow("stop failed") << S::releasing << R::active << "stop" << 4 << S::releasing << R::stopped << rel << "s100" << false;
    // Other refusals in the ready state begin an orderly release; run and applied keep their
    // values because the refused command took no effect.
    QTest::newRow("set rejected") << S::ready << R::active << "e200" << 3 << S::releasing << R::active << text::rejectedTarget << "s100" << false;
    QTest::newRow("start unsupported") << S::ready << R::stopped << "start" << 2 << S::releasing << R::stopped << text::notSupported << "s100" << false;
    QTest::newRow("pause failed") << S::ready << R::active << "pause" << 0x80 << S::releasing << R::active << text::commandFailed << "s100" << false;
    QTest::newRow("unload failed releasing") << S::releasing << R::active << "s-400" << 4 << S::releasing << R::active << rel << "s100" << false;
}

void TstTrainerControl::replies()
{
    QFETCH(TC::State, state);
    QFETCH(TC::Run, run);
    QFETCH(QString, pending);
    QFETCH(int, result);
    QFETCH(TC::State, newState);
    QFETCH(TC::Run, newRun);
    QFETCH(QString, message);
    QFETCH(QString, applied);
    QFETCH(bool, resetAck);
    TC c = TC::fresh(state, state == TC::State::releasing ? text::releasing : QStringLiteral("m"));
    c.run = run;
    // No row has s100 as its pending command, so a changed applied value can only come from the
    // reply.
    c.applied = Target::simulation(100);
    c.pending = command(pending);
    c.target = Target::erg(200);
    c.handleResponse(reply(*command(pending), quint8(result)));
    QCOMPARE(c.pending, std::nullopt);
    QCOMPARE(c.state, newState);
    QCOMPARE(c.run, newRun);
    QCOMPARE(c.message, message);
    QCOMPARE(c.applied, target(applied));
    QCOMPARE(c.resetAcknowledged, resetAck);
    // The reason for the release is stored as well, so that it is still shown when the release is
    // over.
    if (newState == TC::State::releasing && state == TC::State::ready)
        QCOMPARE(c.releaseMessage, message);
    // Two rows get here, the failed stop and the failed unload; a failed reset leaves the
    // releasing state and is left out by the last condition.
    if (state == TC::State::releasing && result != 1 && newState == TC::State::releasing) {
        // A failure during the release becomes the text shown once it completes.
        QCOMPARE(c.releaseMessage, pending == "stop" || pending == "s-400" ? text::commandFailed : c.releaseMessage);
        // Marks the unload as tried, so nextCommand() moves on to the stop instead of sending the
        // unload again.
        if (pending == "s-400")
            QVERIFY(c.attemptedUnload);
    }
}

void TstTrainerControl::mismatchedRepliesIgnored()
{
    TC c = readyController();
    c.pending = Cmd::set(Target::erg(200));
    // 0x11 belongs to a simulation target and the pending one is ERG, 0x05; being of the same kind
    // of command isn't enough for a match.
    c.handleResponse(hex("80 11 01"));        // answers another op code
    c.handleResponse(hex("80 05"));           // too short
    c.handleResponse(hex("81 05 01"));        // not a response code
    QVERIFY(c.pending);
    c.handleResponse(hex("80 05 01 ff ff"));  // extra bytes are ignored
    QCOMPARE(c.applied, std::optional<Target>(Target::erg(200)));
    // One 0x08 reply answers pause as well as stop.
    c.pending = Cmd::of(K::pause);
    // The reply doesn't say which of the two was meant, so the pending command decides: here run
    // becomes paused, not stopped.
    c.handleResponse(hex("80 08 01"));
    QCOMPARE(c.run, TC::Run::paused);
    // Nothing pending: ignored.
    c.handleResponse(hex("80 07 01"));
    // 0x07 is the op code of start, so a reply taken without a pending command would have made the
    // session active.
    QCOMPARE(c.run, TC::Run::paused);
}

// These are messages the trainer sends of its own accord. The same code can be expected or
// alarming, depending on the state, the pending command and the target.
void TstTrainerControl::statusCodes_data()
{
    QTest::addColumn<TC::State>("state");
    QTest::addColumn<QString>("pending");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("op");
    QTest::addColumn<TC::State>("newState");
    QTest::addColumn<QString>("message");
    using S = TC::State;
    QTest::newRow("idle ignores") << S::idle << "" << "" << 0xFF << S::idle << "m";
    QTest::newRow("disconnect ignores") << S::disconnect << "" << "" << 0x03 << S::disconnect << "m";
    QTest::newRow("reset") << S::ready << "" << "e200" << 0x01 << S::idle << text::trainerReset;
    // The trainer reporting the reset that was just asked for is no surprise, so the release waits
    // for the actual reply.
    QTest::newRow("reset while reset pending") << S::releasing << "reset" << "" << 0x01 << S::releasing << "m";
    // A stop matters only while a target is wanted: during a start it ends the control at once,
    // with a target in force it begins a release, and otherwise it is ignored.
    QTest::newRow("stopped while starting") << S::ready << "start" << "s-400" << 0x02 << S::disconnect << text::stoppedWhileStarting;
    QTest::newRow("stopped with target") << S::ready << "" << "e200" << 0x02 << S::releasing << text::trainerStoppedResume;
    QTest::newRow("stopped while pausing") << S::ready << "pause" << "" << 0x02 << S::ready << "m";
    QTest::newRow("stopped without target") << S::ready << "" << "" << 0x02 << S::ready << "m";
    QTest::newRow("stopped while releasing") << S::releasing << "" << "" << 0x02 << S::releasing << "m";
    // This code ends the control even in the middle of a release, without waiting for the pending
    // stop.
    QTest::newRow("safety key") << S::releasing << "stop" << "" << 0x03 << S::disconnect << text::trainerStoppedReconnect;
    QTest::newRow("revoked") << S::requesting << "request" << "" << 0xFF << S::idle << text::controlRevoked;
    QTest::newRow("other op ignored") << S::ready << "" << "e200" << 0x08 << S::ready << "m";
}

void TstTrainerControl::statusCodes()
{
    QFETCH(TC::State, state);
    QFETCH(QString, pending);
    QFETCH(QString, target);
    QFETCH(int, op);
    QFETCH(TC::State, newState);
    QFETCH(QString, message);
    TC c = TC::fresh(state, "m");
    // Active in each row, so that the row with a stop and a target can show run changing to
    // stopped.
    c.run = TC::Run::active;
    c.pending = command(pending);
    c.target = ::target(target);
    c.handleStatus(quint8(op));
    QCOMPARE(c.state, newState);
    QCOMPARE(c.message, message);
    // The tag is a C string; the QByteArray makes this compare the text and not the pointers.
    if (QTest::currentDataTag() == QByteArray("stopped with target"))
        QCOMPARE(c.run, TC::Run::stopped);
}

void TstTrainerControl::timeOuts()
{
    // A command pending for exactly 4 s is still waited for; later it ends the control.
    TC c = TC::fresh(TC::State::requesting, text::requestingControl);
    QCOMPARE(name(c.nextCommand(true, 10.0)), QString("request"));
    // The pending request blocks further commands, and 14.0 - 10.0 is exactly the limit, which
    // still counts as in time.
    QCOMPARE(c.nextCommand(true, 14.0), std::nullopt);
    QCOMPARE(c.state, TC::State::requesting);
    c.nextCommand(true, 14.01);
    QCOMPARE(c.state, TC::State::disconnect);
    QCOMPARE(c.message, text::noResponse);

    // Signal check: stale power or no target update for more than 1.5 s releases.
    c = readyController();
    // With the unload both applied and wanted no load command is due, so a command at 21.51 can
    // only come from the release.
    c.applied = Target::unload();
    c.setTarget(-400, true, false, 20.0);
    QCOMPARE(c.nextCommand(true, 21.5), std::nullopt);
    QCOMPARE(c.state, TC::State::ready);
    // The check and the first release step happen in the same call. The stop comes first because
    // the unload is already applied.
    QCOMPARE(name(c.nextCommand(true, 21.51)), QString("stop"));
    QCOMPARE(c.state, TC::State::releasing);
    QCOMPARE(c.message, text::signalLost);
    c = readyController();
    c.applied = Target::unload();
    c.setTarget(-400, true, false, 20.0);
    // The target is only 0.1 s old here, so the false argument for stale power is what causes the
    // release.
    c.nextCommand(false, 20.1);
    QCOMPARE(c.message, text::signalLost);
    QCOMPARE(c.releaseMessage, text::signalLost);
    // ... and that text stays through the release to the end.
    c.handleResponse(reply(*c.pending, 1));
    // Power is still stale, but a release already under way isn't started anew and its text is
    // kept.
    QCOMPARE(name(c.nextCommand(false, 20.2)), QString("reset"));
    c.handleResponse(reply(*c.pending, 1));
    QCOMPARE(c.state, TC::State::idle);
    QCOMPARE(c.message, text::signalLost);
    QVERIFY(c.resetAcknowledged);

    // Release time-out: 3 s from the first tick that handles the release.
    c = readyController();
    c.release(text::readOnly);
    c.pending = Cmd::of(K::stop);   // never answered
    // Counts the stop as sent at 30.0, so at 33.0 it is 3 s old and the 4 s command limit can't be
    // what ends the control.
    c.sentAt = 30.0;
    c.nextCommand(true, 30.0);
    // release() is given no time, so the clock starts with the next nextCommand() call.
    QCOMPARE(c.releaseBegan, std::optional<double>(30.0));
    c.nextCommand(true, 32.99);
    QCOMPARE(c.state, TC::State::releasing);
    // Unlike the 4 s and 1.5 s limits, this one already applies at exactly 3 s.
    c.nextCommand(true, 33.0);
    QCOMPARE(c.state, TC::State::disconnect);
    QCOMPARE(c.message, text::releaseTimedOut);
}

void TstTrainerControl::releaseRules()
{
    // No request has gone out yet, so there is nothing to hand back: the state is idle at once and
    // the text passed in is not used.
    TC c = TC::fresh(TC::State::requesting, text::requestingControl);
    c.release(text::signalLost);
    QCOMPARE(c.state, TC::State::idle);
    QCOMPARE(c.message, text::readOnly);

    c = TC::fresh(TC::State::requesting, text::requestingControl);
    // Sends the request. From here the trainer may grant control, so the release has to run its
    // course.
    c.nextCommand(true, 1.0);
    c.release(text::readOnly);
    QCOMPARE(c.state, TC::State::releasing);
    QCOMPARE(c.message, text::releasing);
    // The request is answered during the release: it stays releasing.
    c.handleResponse(hex("80 00 01"));
    QCOMPARE(c.state, TC::State::releasing);
    // The session was never started, so unload and stop are skipped.
    QCOMPARE(name(c.nextCommand(true, 1.1)), QString("reset"));

    // In these two states there is no control to give up, and the message on show must survive.
    for (TC::State s : {TC::State::idle, TC::State::disconnect}) {
        c = TC::fresh(s, "m");
        c.release(text::readOnly);
        QCOMPARE(c.state, s);
        QCOMPARE(c.message, QString("m"));
    }
}

// Request → start → unload → ramp to ERG 200 W → release: unload, stop, reset.
void TstTrainerControl::typicalControlledRide()
{
    TC c = TC::fresh(TC::State::requesting, text::requestingControl);
    QList<QByteArray> written;
    QStringList messages;
    double now = 0.0;
    // One tick: pick a command, record its packet and answer it with success straight away.
    // Messages are stored only when they change.
    auto step = [&](bool answer = true) {
        const auto cmd = c.nextCommand(true, now);
        if (!cmd)
            return;
        written << TC::packet(*cmd);
        if (answer)
            c.handleResponse(reply(*cmd, 0x01));
        if (messages.isEmpty() || messages.last() != c.message)
            messages << c.message;
    };
    for (; now < 10.0; now += 0.05) {
        // Asks for 200 W from the first ready tick. setTarget() turns this into the unload until
        // the session runs with a load applied, and the repeated calls keep the signal check
        // satisfied.
        if (c.state == TC::State::ready)
            c.setTarget(200, false, false, now);
        step();
    }
    c.release(text::readOnly);
    messages << c.message;
    // The 20 s bound ends the loop if the release never reaches idle.
    for (; c.state != TC::State::idle && now < 20.0; now += 0.05)
        step();
    QList<QByteArray> expected{hex("00"), hex("07"), hex("11 00 00 70 fe 00 00")};
    // Gives 55, 75 … 195 W; the final 200 W, 0xc8, is added separately as the shorter last step.
    for (int w = 55; w < 200; w += 20)
        expected << TC::packet(Cmd::set(Target::erg(w)));
    expected << hex("05 c8 00") << hex("11 00 00 70 fe 00 00") << hex("08 01") << hex("01");
    QCOMPARE(written, expected);
    QCOMPARE(messages.first(), text::trainerReady);
    QVERIFY(messages.contains(text::simulationMode));
    QVERIFY(messages.contains("ERG · 55 W"));
    QVERIFY(messages.contains("ERG · 200 W"));
    // Nothing may come between the two texts: the unload sent during the release must not bring
    // the simulation text back.
    QCOMPARE(messages.mid(messages.indexOf(text::releasing)), (QStringList{text::releasing, text::readOnly}));
    QVERIFY(c.resetAcknowledged);
}

// Rows cover the flat value of several gears, the effect of grade and strength, the limits, and
// input that is out of range or not a number.
void TstTrainerControl::virtualGears_data()
{
    QTest::addColumn<int>("gear");
    QTest::addColumn<double>("grade");
    QTest::addColumn<double>("strength");
    QTest::addColumn<int>("expected");
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Gear 1 and below always mean the unload here, whatever the grade and strength.
    QTest::newRow("gear 1") << 1 << 8.0 << 1.0 << -400;
    QTest::newRow("gear 0") << 0 << 0.0 << 1.25 << -400;
    QTest::newRow("gear -5") << -5 << -10.0 << 0.65 << -400;
    const int flat[][2] = {{2, -330}, {8, -70}, {9, -15}, {10, 15}, {12, 90}, {16, 300}, {20, 630}, {24, 1145}};
    for (const auto &row : flat)
        QTest::addRow("flat gear %d", row[0]) << row[0] << 0.0 << 1.0 << row[1];
    // Strength scales the flat value, then the result is rounded to a multiple of 5: 90 × 0.65 =
    // 58.5 gives 60 and 90 × 1.25 = 112.5 gives 115. Gear 2, which is below zero, stays at -330
    // for both strengths.
    QTest::newRow("gear 12 light") << 12 << 0.0 << 0.65 << 60;
    QTest::newRow("gear 12 strong") << 12 << 0.0 << 1.25 << 115;
    QTest::newRow("gear 2 light") << 2 << 0.0 << 0.65 << -330;
    QTest::newRow("gear 2 strong") << 2 << 0.0 << 1.25 << -330;
    QTest::newRow("gear 24 strong") << 24 << 0.0 << 1.25 << 1400;
    QTest::newRow("steep climb capped") << 16 << 20.0 << 1.0 << 1400;
    // Climbs weigh more than descents: from 90 on the flat, 5 % down gives -35, a change of 125,
    // while 5 % up gives 365, a change of 275.
    QTest::newRow("descent gear 12") << 12 << -5.0 << 1.0 << -35;
    QTest::newRow("climb gear 12") << 12 << 5.0 << 1.0 << 365;
    // The floor of -390 stays above -400, so a real gear is never mistaken for the unload.
    QTest::newRow("steep descent floor") << 2 << -20.0 << 1.0 << -390;
    // A grade that isn't finite counts as flat, which gives the 90 of gear 12.
    QTest::newRow("grade NaN") << 12 << nan << 1.0 << 90;
    QTest::newRow("grade +inf") << 12 << inf << 1.0 << 90;
    QTest::newRow("grade -inf") << 12 << -inf << 1.0 << 90;
    // Strength is held between 0.65 and 1.25, and NaN counts as the lower end: 60, as in the light
    // row.
    QTest::newRow("strength NaN") << 12 << 0.0 << nan << 60;
    QTest::newRow("strength below range") << 12 << 0.0 << 0.1 << 60;
    QTest::newRow("strength above range") << 12 << 0.0 << 9.0 << 115;
    QTest::newRow("gear 30 like 24") << 30 << 0.0 << 1.0 << 1145;
}

void TstTrainerControl::virtualGears()
{
    QFETCH(int, gear);
    QFETCH(double, grade);
    QFETCH(double, strength);
    QFETCH(int, expected);
    const Target t = TC::virtualGearGrade(gear, grade, strength);
    QCOMPARE(t.kind, Target::Kind::simulation);
    QCOMPARE(t.value, expected);
    QCOMPARE(t.value % 5, 0);
}

// Every gear over grades -20 … 20 % in 0.001 steps at three shift strengths, folded into one
// FNV-1a hash: the grades must not depend on how the formula was compiled (this program is also
// built for newer x86-64 levels, where a fused multiply-add would move some results by a step) nor
// on the CPU's libm variant (it also runs with the pow of a CPU without FMA).
void TstTrainerControl::virtualGearSweep()
{
    std::uint64_t hash = 14695981039346656037ULL;
    int count = 0;
    // Starts at gear 2, as the gears below it give one fixed value. The order of the three loops
    // is part of the hash, so swapping them would change the result.
    for (int gear = 2; gear <= 24; ++gear)
        for (const double strength : {0.65, 1.0, 1.25})
            for (int g = -20000; g <= 20000; ++g) {
                const Target t = TC::virtualGearGrade(gear, g / 1000.0, strength);
                // The whole 32-bit value is mixed in at once, not byte by byte. The cast keeps a
                // negative grade from being sign-extended to 64 bits, and the product wraps modulo
                // 2^64 by definition.
                hash = (hash ^ std::uint32_t(t.value)) * 1099511628211ULL;
                ++count;
            }
    // 23 gears × 3 strengths × 40001 grades = 2760069; this tells a changed range apart from a
    // changed grade.
    QCOMPARE(count, 23 * 3 * 40001);
    // A mismatch shows only that some grade moved; the rows of virtualGears() help to find where.
    // A deliberate change to the formula needs a new constant.
    QCOMPARE(hash, 14178381353294951422ULL);
}

// No application object is created: these tests use no event loop, since time is passed in as an
// argument.
QTEST_APPLESS_MAIN(TstTrainerControl)
#include "tst_trainercontrol.moc"
