/*
 * Feeds made-up frame times and cadence readings to a PedalClock and checks how far the cranks
 * turn. Each advance call takes a reading, whether it is live, the time of the frame and the time
 * the reading arrived. Phase, rpm, last frame and expiry carry over between calls, so a test first
 * makes a starting call that turns nothing.
 */
#include "ride/PedalClock.h"

#include <QTest>

#include <cmath>
#include <numbers>

using namespace pm;

class PedalClockTest : public QObject
{
    Q_OBJECT

private slots:
    void turnsAtTheCadence()
    {
        PedalClock clock;
        QCOMPARE(clock.advance(90, true, 10.0, 10.0), 90.0); // first frame: starts, no turn yet
        QCOMPARE(clock.phase, 0.0);
        const double frame = 1.0 / 60;
        clock.advance(90, true, 10.0 + frame, 10.0);
        // 90 rpm is 3π radians per second, so one sixtieth of a second turns π/20.
        QVERIFY(std::abs(clock.phase - std::numbers::pi / 20) < 1e-12);
        // Many frames keep the phase inside [0, 2π).
        for (int i = 2; i < 200; ++i)
            clock.advance(90, true, 10.0 + i * frame, 10.0 + (i / 30) * 0.5);
        QVERIFY(clock.phase >= 0 && clock.phase < 2 * std::numbers::pi);
    }

    void newReadingSplitsTheFrame()
    {
        PedalClock clock;
        clock.advance(60, true, 1.0, 1.0);
        // A reading of 120 rpm arrives halfway through the next 0.2 s frame.
        clock.advance(120, true, 1.2, 1.1);
        // The old 60 rpm holds until the reading arrives at 1.1 and 120 rpm after it: (12 + 6) ·
        // π/30 = 0.6π.
        const double expected = (0.1 * 120 + 0.1 * 60) * std::numbers::pi / 30;
        QVERIFY(std::abs(clock.phase - expected) < 1e-12);
        QCOMPARE(clock.rpm, 120.0);
    }

    void staleReadingStops()
    {
        PedalClock clock;
        clock.advance(90, true, 5.0, 4.0);
        QCOMPARE(clock.advance(90, true, 6.5, 4.0), 0.0); // arrived 2.5 s ago
        QVERIFY(!clock.lastFrame);
        const double phase = clock.phase;
        // The next frame starts again from rest: no turn.
        clock.advance(90, true, 6.51, 6.5);
        QCOMPARE(clock.phase, phase);
        // Only the part of the frame before the expiry turns the cranks.
        PedalClock partial;
        partial.advance(60, true, 2.1, 0.0);
        partial.advance(60, true, 2.3, 0.0); // reading expires at 2.2
        // Readings last 2.2 s, so only 0.1 s of this 0.2 s frame turns the cranks, by 0.2π.
        QVERIFY(std::abs(partial.phase - 0.1 * 60 * std::numbers::pi / 30) < 1e-12);
    }

    void frameGaps_data()
    {
        QTest::addColumn<double>("gap");
        QTest::addColumn<bool>("turns");
        QTest::newRow("0.25 s still advances") << 0.25 << true;
        QTest::newRow("0.3 s advances nothing") << 0.3 << false;
    }
    void frameGaps()
    {
        QFETCH(double, gap);
        QFETCH(bool, turns);
        PedalClock clock;
        clock.advance(60, true, 1.0, 1.0);
        clock.advance(60, true, 1.0 + gap, 1.0);
        QCOMPARE(clock.phase > 0, turns);
        // A gap that is too long skips the turn but is no reset: the reading is still fresh and
        // the cadence stays.
        QCOMPARE(clock.rpm, 60.0);
    }

    void resets_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<double>("rpm");
        QTest::addColumn<bool>("active");
        QTest::addColumn<double>("sampleTime");
        QTest::newRow("301 rpm") << true << 301.0 << true << 1.0;
        QTest::newRow("negative") << true << -1.0 << true << 1.0;
        QTest::newRow("absent") << false << 0.0 << true << 1.0;
        QTest::newRow("NaN") << true << std::nan("") << true << 1.0;
        QTest::newRow("not live") << true << 90.0 << false << 1.0;
        // The reading claims to arrive at 3.0, after the frame at 1.2 that uses it.
        QTest::newRow("future sample") << true << 90.0 << true << 3.0;
        QTest::newRow("infinite sample") << true << 90.0 << true << std::numeric_limits<double>::infinity();
    }
    void resets()
    {
        QFETCH(bool, present);
        QFETCH(double, rpm);
        QFETCH(bool, active);
        QFETCH(double, sampleTime);
        PedalClock clock;
        clock.advance(90, true, 1.0, 1.0);
        // A second frame turns the cranks by 0.3π, so a phase wrongly set to zero would show
        // below.
        clock.advance(90, true, 1.1, 1.0);
        const double phase = clock.phase;
        const double expires = clock.expiresAt;
        QCOMPARE(clock.advance(present ? std::optional<double>(rpm) : std::nullopt, active, 1.2, sampleTime), 0.0);
        QCOMPARE(clock.rpm, 0.0);
        QVERIFY(!clock.lastFrame);
        QCOMPARE(clock.phase, phase);
        // A rejected reading must leave the earlier expiry alone, as it does the phase.
        QCOMPARE(clock.expiresAt, expires);
    }
};

QTEST_GUILESS_MAIN(PedalClockTest)
#include "tst_pedalclock.moc"
