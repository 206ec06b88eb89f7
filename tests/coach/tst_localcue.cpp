/*
 * Checks the sentence that localCue builds from a CoachFrame, comparing the whole text word for
 * word. A data row holds the parts of one frame and the sentence they must give; sentences() puts
 * the frame together from them and makes a single comparison. The rows also fix which cue wins: an
 * interval about to start and a low cadence both take the place of the recent average.
 */
#include "coach/LocalCue.h"

#include <QTest>

using namespace pm::coach;

using OptInt = std::optional<int>;

class TestLocalCue : public QObject
{
    Q_OBJECT

private slots:
    void sentences_data()
    {
        QTest::addColumn<OptInt>("remaining");
        QTest::addColumn<QList<int>>("planTargets");   // 0 = self-paced block
        QTest::addColumn<OptInt>("cadence");
        QTest::addColumn<OptInt>("gear");
        QTest::addColumn<QList<int>>("windowWatts");
        QTest::addColumn<OptInt>("targetW");
        QTest::addColumn<int>("power");
        QTest::addColumn<QString>("sentence");

        // 250 is announced because the first plan entry is the running block and the second is the
        // next one. The 190 W window is present but loses to the announcement.
        QTest::newRow("next interval at 30 s")
            << OptInt(30) << QList<int>{200, 250} << OptInt(90) << OptInt() << QList<int>{190} << OptInt(200) << 195
            << "Next interval in 30s at 250 W. Settle into a smooth rhythm.";
        // The limit includes 30, so one second more falls back to the average.
        QTest::newRow("31 s left is not soon")
            << OptInt(31) << QList<int>{200, 250} << OptInt(90) << OptInt() << QList<int>{190} << OptInt(200) << 195
            << "Recent average 190 W against a 200 W target. Keep your pedal stroke smooth.";
        // Zero is a value, unlike an unset remaining time, and must not be taken for "no time
        // known".
        QTest::newRow("0 s left still announces")
            << OptInt(0) << QList<int>{200, 250} << OptInt() << OptInt() << QList<int>{} << OptInt(200) << 195
            << "Next interval in 0s at 250 W. Settle into a smooth rhythm.";
        QTest::newRow("self-paced next")
            << OptInt(12) << QList<int>{200, 0} << OptInt() << OptInt() << QList<int>{} << OptInt(200) << 195
            << "Your self-paced effort starts in 12s. Ease into a rhythm you can sustain.";
        QTest::newRow("last block never announces")
            << OptInt(5) << QList<int>{200} << OptInt() << OptInt() << QList<int>{180} << OptInt(200) << 195
            << "Recent average 180 W against a 200 W target. Keep your pedal stroke smooth.";
        // 57 rpm is still low and 58, two rows down, is not. With a target and no gear the advice
        // is to ease off, not to shift.
        QTest::newRow("low cadence in erg")
            << OptInt(100) << QList<int>{200, 250} << OptInt(57) << OptInt() << QList<int>{180} << OptInt(200) << 195
            << "Ease off if the load feels heavy. You can pause with Space.";
        QTest::newRow("low cadence free")
            << OptInt() << QList<int>{} << OptInt(1) << OptInt(3) << QList<int>{180} << OptInt() << 195
            << "Cadence is low. Try an easier gear or take a break.";
        // The last window counts, 170, not the mean of both, 175.
        QTest::newRow("58 rpm is fine")
            << OptInt() << QList<int>{} << OptInt(58) << OptInt(3) << QList<int>{180, 170} << OptInt() << 195
            << "Recent average 170 W. Relax your shoulders and keep a light grip.";
        // A cadence of 0 falls outside the low range, which the row with 1 rpm shows to start
        // right above it.
        QTest::newRow("0 rpm does not count")
            << OptInt() << QList<int>{} << OptInt(0) << OptInt(3) << QList<int>{180} << OptInt() << 195
            << "Recent average 180 W. Relax your shoulders and keep a light grip.";
        // Without windows the current power stands in, written without a thousands separator.
        QTest::newRow("no windows, no target")
            << OptInt() << QList<int>{} << OptInt() << OptInt(3) << QList<int>{} << OptInt() << 1234
            << "Recent average 1234 W. Relax your shoulders and keep a light grip.";
        // The target is named only beside a real window average; here the sentence drops it
        // although it is set.
        QTest::newRow("target without windows uses power")
            << OptInt(200) << QList<int>{200} << OptInt() << OptInt() << QList<int>{} << OptInt(200) << 187
            << "Recent average 187 W. Relax your shoulders and keep a light grip.";
    }
    void sentences()
    {
        QFETCH(OptInt, remaining);
        QFETCH(QList<int>, planTargets);
        QFETCH(OptInt, cadence);
        QFETCH(OptInt, gear);
        QFETCH(QList<int>, windowWatts);
        QFETCH(OptInt, targetW);
        QFETCH(int, power);
        QFETCH(QString, sentence);

        CoachFrame frame;
        frame.remaining = remaining;
        // A target of 0 becomes an unset optional, which is how the frame marks a self-paced
        // block.
        for (int target : planTargets)
            frame.plan.append({60, target > 0 ? OptInt(target) : OptInt()});
        frame.cadence = cadence;
        frame.gear = gear;
        // Windows lie end to end: two values start at 0 and 30.
        int start = 0;
        for (int watts : windowWatts) {
            frame.recent.append({start, 30, watts, std::nullopt, std::nullopt});
            start += 30;
        }
        frame.targetW = targetW;
        frame.power = power;
        QCOMPARE(localCue(frame), sentence);
    }
};

QTEST_GUILESS_MAIN(TestLocalCue)
#include "tst_localcue.moc"
