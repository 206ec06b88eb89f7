// Random and malformed bytes through every reader of device input: nothing may crash, and nothing
// outside the documented ranges may come out. Deterministic (fixed seed) and bounded.
#include "DeviceTestUtil.h"
#include "devices/ClickSession.h"
#include "devices/Measurements.h"
#include "devices/TrainerControl.h"

#include <QRandomGenerator>
#include <QTest>

using namespace pm::devices;
using pm::devices::test::span;

namespace {
// The length is drawn from 0 to maxLength inclusive, because bounded() excludes its limit, so
// empty input is among the cases.
QByteArray randomBytes(QRandomGenerator &rng, int maxLength)
{
    QByteArray out(int(rng.bounded(maxLength + 1)), '\0');
    for (char &c : out)
        c = char(rng.bounded(256));
    return out;
}

// An absent reading or field passes; limits apply to values that are present. isfinite rejects an
// infinite speed, which has no upper bound here.
bool readingInRange(const std::optional<BikeReading> &r)
{
    if (!r)
        return true;
    return (!r->watts || (*r->watts >= 0 && *r->watts <= 4999)) && (!r->cadence || (*r->cadence >= 0 && *r->cadence <= 300))
           && (!r->rpm || (std::isfinite(*r->rpm) && *r->rpm >= 0 && *r->rpm <= 300))
           && (!r->speedKPH || (std::isfinite(*r->speedKPH) && *r->speedKPH >= 0))
           && (!r->heartRate || (*r->heartRate >= 1 && *r->heartRate <= 254));
}
} // namespace

class TstMalformed : public QObject {
    Q_OBJECT
private slots:
    void parsersOnRandomBytes();
    void clickDecoderOnRandomBytes();
    void trainerControlOnRandomReplies();
};

void TstMalformed::parsersOnRandomBytes()
{
    QRandomGenerator rng(0x5eed);
    // Both counters outlive the loop pass, so a random crank sample is compared with whatever
    // earlier samples left behind.
    CrankCounter power, csc;
    for (int i = 0; i < 200000; ++i) {
        // One payload in five may reach 64 bytes; the rest stop at 12, which makes fields cut off
        // by the end frequent.
        const QByteArray bytes = randomBytes(rng, i % 5 == 0 ? 64 : 12);
        const auto hr = parseHeartRate(span(bytes));
        QVERIFY(!hr || (*hr >= 0 && *hr <= 0xFFFF));
        QVERIFY(readingInRange(parseIndoorBikeData(span(bytes))));
        QVERIFY(readingInRange(parseCrankData(span(bytes), true, power)));
        QVERIFY(readingInRange(parseCrankData(span(bytes), false, csc)));
    }
}

void TstMalformed::clickDecoderOnRandomBytes()
{
    QRandomGenerator rng(0xc11c);
    ClickButtons buttons[4];
    for (int m = 0; m < 4; ++m)
        buttons[m].model = ClickModel(m);
    for (int i = 0; i < 100000; ++i) {
        QByteArray bytes = randomBytes(rng, 24);
        // Odd passes get a chosen first byte, 0x23 for i = 1 and 0x37 for i = 3; even passes stay
        // fully random.
        if (!bytes.isEmpty() && (i & 1))
            bytes[0] = char(i & 2 ? 0x37 : 0x23);
        for (auto &b : buttons) {
            const auto step = ClickSession::decode(bytes, b);
            QVERIFY(!step || (*step >= -1 && *step <= 1));
        }
    }
}

void TstMalformed::trainerControlOnRandomReplies()
{
    QRandomGenerator rng(0x7c7c);
    TrainerControl c = TrainerControl::fresh(TrainerControl::State::requesting, "x");
    // Simulated seconds: 50000 steps of 0.05 advance the clock by 2500 s without waiting.
    double now = 0;
    for (int i = 0; i < 50000; ++i) {
        now += 0.05;
        // Start again from these two states, or the remaining passes would exercise little of the
        // control sequence.
        if (c.state == TrainerControl::State::idle || c.state == TrainerControl::State::disconnect)
            c = TrainerControl::fresh(TrainerControl::State::requesting, "x");
        // About one pass in three sets a target from -500 to 1499.
        if (rng.bounded(3) == 0)
            c.setTarget(int(rng.bounded(2000)) - 500, rng.bounded(2), rng.bounded(2), now);
        if (const auto cmd = c.nextCommand(true, now))
            QVERIFY(!TrainerControl::packet(*cmd).isEmpty());
        QByteArray reply = randomBytes(rng, 5);
        // Odd passes shape the reply as an answer to the pending command: response code 0x80, then
        // that command's opcode. The result byte stays random, or is missing when the reply has
        // two bytes.
        if (reply.size() >= 2 && (i & 1)) {
            reply[0] = char(0x80);
            if (c.pending)
                reply[1] = TrainerControl::packet(*c.pending)[0];
        }
        c.handleResponse(reply);
        if (rng.bounded(50) == 0)
            c.handleStatus(quint8(rng.bounded(256)));
        QVERIFY(!c.message.isEmpty());
    }
}

QTEST_APPLESS_MAIN(TstMalformed)
#include "tst_malformed.moc"
