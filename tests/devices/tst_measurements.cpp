/*
 * Checks the parsers of heart rate, Indoor Bike Data, Cycling Power and CSC payloads against
 * hand-built byte strings, and the crank counter against pairs of samples. Data functions supply
 * rows of payload and expected values, and the test of the same name runs once per row. Absent
 * values travel through the tables as sentinels and are turned into empty optionals just before
 * the comparison. Cadence from crank data needs two samples, so those tests pass one CrankCounter
 * through successive calls or preset its last sample; the order of the calls matters there.
 */
#include "DeviceTestUtil.h"
#include "devices/Measurements.h"

#include <QTest>

#include <cmath>

using namespace pm::devices;
using pm::devices::test::hex;
using pm::devices::test::span;

namespace {
// -1 marks an absent integer, NaN an absent double.
constexpr int kNone = -1;
const double kNaN = std::nan("");

// -1 can serve as the sentinel because no row expects a negative integer: slightly negative power
// is expected as 0.
std::optional<int> opt(int v) { return v == kNone ? std::nullopt : std::optional<int>(v); }
// NaN compares unequal even to itself, so the sentinel has to be detected with isnan.
std::optional<double> optd(double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); }
} // namespace

class TstMeasurements : public QObject {
    Q_OBJECT
private slots:
    void heartRate_data();
    void heartRate();
    void indoorBikeData_data();
    void indoorBikeData();
    void indoorBikeDataTruncated_data();
    void indoorBikeDataTruncated();
    void cyclingPower_data();
    void cyclingPower();
    void crankDataTruncated_data();
    void crankDataTruncated();
    void crankCounter_data();
    void crankCounter();
    void cscWithWheelData();
};

void TstMeasurements::heartRate_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("expected");
    QTest::newRow("8-bit") << hex("00 48") << 72;
    QTest::newRow("16-bit") << hex("01 48 00") << 72;
    // Values are little-endian: 2c 01 is 0x012c, which is 300.
    QTest::newRow("16-bit high byte") << hex("01 2c 01") << 300;
    // Bit 2 says the sensor can detect skin contact and bit 1 that it does. Flags 0x04 therefore
    // discard the value, while 0x02 below, without bit 2, leaves it valid.
    QTest::newRow("contact not detected") << hex("04 48") << kNone;
    QTest::newRow("contact detected") << hex("06 48") << 72;
    QTest::newRow("contact bits only bit 1") << hex("02 48") << 72;
    QTest::newRow("flags alone") << hex("00") << kNone;
    // Bit 0 announces two value bytes; with one present the result is empty, not a fallback to the
    // 8-bit form.
    QTest::newRow("16-bit one byte short") << hex("01 48") << kNone;
    QTest::newRow("empty") << QByteArray() << kNone;
    QTest::newRow("rr intervals ignored") << hex("16 77 09 02 09 02") << 0x77;
    QTest::newRow("zero passed through") << hex("00 00") << 0;
}

void TstMeasurements::heartRate()
{
    QFETCH(QByteArray, payload);
    QFETCH(int, expected);
    QCOMPARE(parseHeartRate(span(payload)), opt(expected));
}

void TstMeasurements::indoorBikeData_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("record");
    QTest::addColumn<double>("speed");
    QTest::addColumn<int>("cadence");
    QTest::addColumn<double>("rpm");
    QTest::addColumn<int>("watts");
    QTest::addColumn<int>("heart");
    // Flags 0x0044 announce cadence (bit 2) and power (bit 6). Speed 0x0e10 is 3600 hundredths, so
    // 36 km/h; cadence 0x00b4 is 180 half-turns, so 90 rpm; power 0x00c8 is 200 W.
    QTest::newRow("speed cadence power") << hex("44 00 10 0e b4 00 c8 00") << true << 36.0 << 90 << 90.0 << 200 << kNone;
    // Bit 0 works in reverse: set, it means the speed field is absent, so cadence starts right
    // after the flags.
    QTest::newRow("no speed (more data)") << hex("45 00 b4 00 c8 00") << true << kNaN << 90 << 90.0 << 200 << kNone;
    // 0xffff gives no speed, but its two bytes must still be skipped or cadence would be read from
    // the wrong offset.
    QTest::newRow("speed 0xffff still reads on") << hex("44 00 ff ff b4 00 c8 00") << true << kNaN << 90 << 90.0 << 200 << kNone;
    // Raw 599 is 299.5 rpm, kept exact in rpm and rounded to 300 in cadence. Raw 600, exactly 300
    // rpm, is dropped here, although CrankCounter accepts 300.
    QTest::newRow("cadence 599") << hex("04 00 00 00 57 02") << true << 0.0 << 300 << 299.5 << kNone << kNone;
    QTest::newRow("cadence 600") << hex("04 00 00 00 58 02") << true << 0.0 << kNone << kNaN << kNone << kNone;
    QTest::newRow("cadence 3") << hex("04 00 00 00 03 00") << true << 0.0 << 2 << 1.5 << kNone << kNone;
    // Power is signed: fb ff is -5 and is clamped to 0, whereas -5000 further down counts as
    // absent.
    QTest::newRow("power -5") << hex("41 00 fb ff") << true << kNaN << kNone << kNaN << 0 << kNone;
    QTest::newRow("power 4999") << hex("41 00 87 13") << true << kNaN << kNone << kNaN << 4999 << kNone;
    // An out-of-range power loses just that field; speed and cadence in the same frame survive.
    QTest::newRow("power 5000") << hex("44 00 10 0e b4 00 88 13") << true << 36.0 << 90 << 90.0 << kNone << kNone;
    QTest::newRow("power -5000") << hex("44 00 10 0e b4 00 78 ec") << true << 36.0 << 90 << 90.0 << kNone << kNone;
    QTest::newRow("heart") << hex("01 02 78") << true << kNaN << kNone << kNaN << kNone << 120;
    QTest::newRow("heart 0") << hex("01 02 00") << true << kNaN << kNone << kNaN << kNone << kNone;
    QTest::newRow("heart 255") << hex("01 02 ff") << true << kNaN << kNone << kNaN << kNone << kNone;
    // A missing heart rate byte still leaves a record, with no field set.
    QTest::newRow("heart beyond end") << hex("01 02") << true << kNaN << kNone << kNaN << kNone << kNone;
    // Speed or cadence that is announced but cut off voids the whole record; a missing power, two
    // rows below the next, does not.
    QTest::newRow("flags only, speed missing") << hex("00 00") << false << kNaN << kNone << kNaN << kNone << kNone;
    QTest::newRow("one byte") << hex("44") << false << kNaN << kNone << kNaN << kNone << kNone;
    QTest::newRow("cadence announced, ends") << hex("44 00 10 0e") << false << kNaN << kNone << kNaN << kNone << kNone;
    QTest::newRow("ends before power") << hex("44 00 10 0e b4 00") << true << 36.0 << 90 << 90.0 << kNone << kNone;
    // Flags 0x1c41 add bits 10 to 12, whose fields follow power, so the 100 W is found without
    // reading them.
    QTest::newRow("metabolic bits not read") << hex("41 1c 64 00 01 02 03 04 05 06") << true << kNaN << kNone << kNaN << 100 << kNone;
    QTest::newRow("oversized tail ignored") << hex("44 00 10 0e b4 00 c8 00 ff ff ff ff ff ff ff ff ff ff") << true << 36.0 << 90 << 90.0 << 200 << kNone;
}

void TstMeasurements::indoorBikeData()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, record);
    QFETCH(double, speed);
    QFETCH(int, cadence);
    QFETCH(double, rpm);
    QFETCH(int, watts);
    QFETCH(int, heart);
    const auto reading = parseIndoorBikeData(span(payload));
    QCOMPARE(reading.has_value(), record);
    if (!record)
        return;
    QCOMPARE(reading->speedKPH, optd(speed));
    QCOMPARE(reading->cadence, opt(cadence));
    QCOMPARE(reading->rpm, optd(rpm));
    QCOMPARE(reading->watts, opt(watts));
    QCOMPARE(reading->heartRate, opt(heart));
}

// Every field of Indoor Bike Data present, then cut at every length.
void TstMeasurements::indoorBikeDataTruncated_data()
{
    // flags 0x03fe: speed, avg speed, cadence, avg cadence, distance, resistance, power, avg power,
    // energy, heart rate. Offsets: speed 2, cadence 6, power 15, heart 24; 25 bytes in all.
    const QByteArray full = hex("fe 03  10 0e  11 11  b4 00  22 22  33 33 33  44 44  c8 00  55 55  66 66 66 66 66  78");
    // The lengths expected below depend on these offsets, so a mistyped payload fails here first.
    QCOMPARE(full.size(), 25);
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("record");
    QTest::addColumn<bool>("hasWatts");
    QTest::addColumn<bool>("hasHeart");
    for (int n = 0; n <= full.size(); ++n) {
        // Cadence occupies bytes 6 and 7, so a record needs 8 bytes; power ends at byte 16 and
        // needs 17. A length of 16 cuts power in half and must give a record without watts.
        const bool record = n >= 8;
        QTest::addRow("length %d", n) << full.left(n) << record << (n >= 17) << (n >= 25);
    }
}

void TstMeasurements::indoorBikeDataTruncated()
{
    QFETCH(QByteArray, payload);
    QFETCH(bool, record);
    QFETCH(bool, hasWatts);
    QFETCH(bool, hasHeart);
    const auto reading = parseIndoorBikeData(span(payload));
    QCOMPARE(reading.has_value(), record);
    if (!record)
        return;
    // Speed and cadence are expected unconditionally, since a record exists only once both are
    // complete.
    QCOMPARE(reading->speedKPH, std::optional<double>(36.0));
    QCOMPARE(reading->cadence, std::optional<int>(90));
    QCOMPARE(reading->watts, hasWatts ? std::optional<int>(200) : std::nullopt);
    QCOMPARE(reading->heartRate, hasHeart ? std::optional<int>(120) : std::nullopt);
}

void TstMeasurements::cyclingPower_data()
{
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("watts");
    QTest::addColumn<int>("cadence");
    QTest::addColumn<double>("rpm");
    // Crank samples (10, 1024) then (11, 2048): 60 rpm.
    QTest::newRow("crank data") << hex("20 00 96 00 0a 00 00 04") << hex("20 00 96 00 0b 00 00 08") << true << 150 << 60 << 60.0;
    // Flags 0x0035 put balance (1 byte), torque (2) and wheel data (6) between power and crank
    // data, which moves the crank fields from offset 4 to 13.
    QTest::newRow("with balance, torque, wheel")
        << hex("35 00 96 00 32 10 00 01 00 00 00 00 00 0a 00 00 04")
        << hex("35 00 96 00 32 10 00 01 00 00 00 00 00 0b 00 00 08") << true << 150 << 60 << 60.0;
    QTest::newRow("no crank flag") << hex("00 00 96 00") << hex("00 00 c8 00") << true << 200 << kNone << kNaN;
    // Unlike in Indoor Bike Data, an out-of-range power here rejects the whole record, crank data
    // included.
    QTest::newRow("power 5000") << hex("20 00 96 00 0a 00 00 04") << hex("20 00 88 13 0b 00 00 08") << false << kNone << kNone << kNaN;
    QTest::newRow("negative power") << hex("20 00 96 00 0a 00 00 04") << hex("20 00 ff ff 0b 00 00 08") << true << 0 << 60 << 60.0;
    QTest::newRow("power missing") << hex("20 00 96 00 0a 00 00 04") << hex("20 00 96") << false << kNone << kNone << kNaN;
    // One revolution in 683/1024 s is 89.956… rpm, rounded to 90.
    QTest::newRow("rounded cadence") << hex("20 00 96 00 0a 00 00 04") << hex("20 00 96 00 0b 00 ab 06") << true << 150 << 90 << 60.0 * 1024.0 / 683.0;
    // Six revolutions in 256 ticks, a quarter of a second, would be 1440 rpm: the cadence is
    // dropped and the power kept.
    QTest::newRow("above 300 rpm") << hex("20 00 96 00 0a 00 00 04") << hex("20 00 96 00 10 00 00 05") << true << 150 << kNone << kNaN;
}

void TstMeasurements::cyclingPower()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(bool, record);
    QFETCH(int, watts);
    QFETCH(int, cadence);
    QFETCH(double, rpm);
    // Both payloads share this counter: the first primes it, the second is measured against it.
    CrankCounter counter;
    const auto primed = parseCrankData(span(first), true, counter);
    QVERIFY(primed);
    QCOMPARE(primed->cadence, std::nullopt);   // the first sample never gives a cadence
    const auto reading = parseCrankData(span(second), true, counter);
    QCOMPARE(reading.has_value(), record);
    if (!record)
        return;
    QCOMPARE(reading->watts, opt(watts));
    QCOMPARE(reading->cadence, opt(cadence));
    QCOMPARE(reading->rpm, optd(rpm));
    QCOMPARE(reading->speedKPH, std::nullopt);
    QCOMPARE(reading->heartRate, std::nullopt);
}

// Cycling Power and CSC with all optional fields, cut at every length: the counter is touched
// only when the crank data are complete.
void TstMeasurements::crankDataTruncated_data()
{
    QTest::addColumn<bool>("cyclingPower");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<bool>("record");
    QTest::addColumn<bool>("hasWatts");
    QTest::addColumn<bool>("complete");
    const QByteArray cps = hex("35 00 96 00 32 10 00 01 00 00 00 00 00 0b 00 00 08");
    for (int n = 0; n <= cps.size(); ++n)
        QTest::addRow("power length %d", n) << true << cps.left(n) << (n >= 4) << (n >= 4) << (n == cps.size());
    // With the crank bit set, the flags byte alone makes a CSC record. Lengths 1 to 10 thus give a
    // record without cadence, and all 11 bytes are needed to complete the crank data.
    const QByteArray csc = hex("03 01 00 00 00 00 04 0b 00 00 08");
    for (int n = 0; n <= csc.size(); ++n)
        QTest::addRow("csc length %d", n) << false << csc.left(n) << (n >= 1) << false << (n == csc.size());
}

void TstMeasurements::crankDataTruncated()
{
    QFETCH(bool, cyclingPower);
    QFETCH(QByteArray, payload);
    QFETCH(bool, record);
    QFETCH(bool, hasWatts);
    QFETCH(bool, complete);
    CrankCounter counter;
    // Presetting the previous sample lets a single payload yield a cadence: from (10, 1024) to
    // (11, 2048) is one turn in 1024 ticks, 60 rpm.
    counter.last = CrankCounter::Sample{10, 1024};
    const auto reading = parseCrankData(span(payload), cyclingPower, counter);
    QCOMPARE(reading.has_value(), record);
    if (reading) {
        QCOMPARE(reading->watts.has_value(), hasWatts);
        QCOMPARE(reading->cadence, complete ? std::optional<int>(60) : std::nullopt);
        QCOMPARE(reading->speedKPH, std::nullopt);
    }
    // A partial payload must leave the old sample in place, or the next complete one would be
    // measured from a wrong start.
    const CrankCounter::Sample expected = complete ? CrankCounter::Sample{11, 2048} : CrankCounter::Sample{10, 1024};
    QCOMPARE(counter.last.has_value(), true);
    QVERIFY(*counter.last == expected);
}

void TstMeasurements::crankCounter_data()
{
    QTest::addColumn<int>("revs0");
    QTest::addColumn<int>("ticks0");
    QTest::addColumn<int>("revs1");
    QTest::addColumn<int>("ticks1");
    QTest::addColumn<double>("rpm");
    QTest::newRow("one per second") << 10 << 1024 << 11 << 2048 << 60.0;
    // Differences are taken modulo 65536: 65535 to 0 is one revolution, and 65000 to 488 is 536 +
    // 488 = 1024 ticks, one second.
    QTest::newRow("both counters wrap") << 65535 << 65000 << 0 << 488 << 60.0;
    QTest::newRow("revolutions wrap") << 65535 << 1000 << 1 << 3048 << 60.0;
    // No elapsed ticks would mean dividing by zero, and no new revolution gives no cadence rather
    // than 0; both expect an empty result.
    QTest::newRow("same event time") << 10 << 1024 << 11 << 1024 << kNaN;
    QTest::newRow("same revolutions") << 10 << 1024 << 10 << 2048 << kNaN;
    // The limit is inclusive: five turns in one second are 300 rpm and pass, six are 360 and do
    // not.
    QTest::newRow("exactly 300") << 0 << 0 << 5 << 1024 << 300.0;
    QTest::newRow("above 300") << 0 << 0 << 6 << 1024 << kNaN;
}

void TstMeasurements::crankCounter()
{
    QFETCH(int, revs0);
    QFETCH(int, ticks0);
    QFETCH(int, revs1);
    QFETCH(int, ticks1);
    QFETCH(double, rpm);
    CrankCounter counter;
    // The first update has nothing to compare with, so it stores its sample and returns nothing.
    QCOMPARE(counter.update(quint16(revs0), quint16(ticks0)), std::nullopt);
    QCOMPARE(counter.update(quint16(revs1), quint16(ticks1)), optd(rpm));
    // Whatever the result, the new sample is kept.
    QVERIFY(counter.last && counter.last->revolutions == revs1 && counter.last->ticks == ticks1);
}

void TstMeasurements::cscWithWheelData()
{
    CrankCounter counter;
    // Wheel data without crank data give no record and must leave the counter unprimed.
    QCOMPARE(parseCrankData(span(hex("01 01 00 00 00 00 04")), false, counter), std::nullopt);
    QVERIFY(!counter.last);
    // Flags 0x02 put the crank fields right after the flags byte; this first frame yields a record
    // and primes the counter for the next.
    QVERIFY(parseCrankData(span(hex("02 0a 00 00 04")), false, counter));
    const auto reading = parseCrankData(span(hex("02 0b 00 00 08")), false, counter);
    QVERIFY(reading);
    QCOMPARE(reading->cadence, std::optional<int>(60));
    QCOMPARE(reading->watts, std::nullopt);
}

QTEST_APPLESS_MAIN(TstMeasurements)
#include "tst_measurements.moc"
