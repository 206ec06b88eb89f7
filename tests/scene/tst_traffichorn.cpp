/*
 * Checks the horn sound that TrafficHorn generates, from its bytes to its pitch. The header and
 * samples are compared with fixed values first, then the opening milliseconds with the tone's
 * formula, and last the WAV goes to a temporary file that sox measures independently. soxStat runs
 * the program and statValue picks single figures out of its report. The sox test is skipped where
 * the program is not installed; the other two need nothing outside the process.
 */
#include "scene/TrafficHorn.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <map>

using namespace pm;

namespace {

// Runs sox on the WAV with the given effect arguments; its statistics come on stderr.
QByteArray soxStat(const QString &wav, const QStringList &effect)
{
    // The null output "-n" makes sox process the sound without writing audio. A failed start, a
    // timeout and a non-zero exit all give an empty result, which callers must check.
    QProcess sox;
    sox.start(QStringLiteral("sox"), QStringList{wav, QStringLiteral("-n")} + effect);
    if (!sox.waitForFinished(pm::test::waitLimitMs) || sox.exitCode() != 0)
        return {};
    return sox.readAllStandardError();
}

// The label must match the start of the line exactly, runs of spaces included. A missing label
// gives NAN, which fails the range checks made on it.
double statValue(const QByteArray &stat, const QByteArray &label)
{
    for (const QByteArray &line : stat.split('\n')) {
        if (line.startsWith(label))
            return line.mid(line.indexOf(':') + 1).trimmed().toDouble();
    }
    return NAN;
}

} // namespace

class TestTrafficHorn : public QObject
{
    Q_OBJECT

private slots:
    void wavLayout()
    {
        const QByteArray &wav = TrafficHorn::wavData();
        QCOMPARE(wav.size(), 12044);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        // The RIFF size leaves out its own 8-byte opening: 12044 - 8 = 12036.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), 12036u);
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 16), 16u);
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 20), quint16(1));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), 24000u);
        // Bytes per second: 24000 samples of 2 bytes, one channel.
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 28), 48000u);
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 32), quint16(2));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 40), 12000u);
        // The data are the exposed samples, little-endian.
        const auto &s = TrafficHorn::samples();
        QCOMPARE(int(s.size()), 6000);
        // The data start after 44 header bytes, so sample 5999 is read at 12042, the last two
        // bytes of the file.
        for (int i : {0, 1, 500, 3000, 5999})
            QCOMPARE(qFromLittleEndian<qint16>(wav.constData() + 44 + 2 * i), s[std::size_t(i)]);
        // Silent at both ends; peaks near +-5,000.
        QCOMPARE(s.front(), std::int16_t(0));
        QCOMPARE(s.back(), std::int16_t(0));
        const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
        QVERIFY(*hi > 4000 && *hi < 6000);
        QVERIFY(*lo < -4000 && *lo > -6000);
    }

    void firstMillisecondsOneTone()
    {
        // Before 6 ms only the 411 Hz tone sounds.
        const auto &s = TrafficHorn::samples();
        const double pi = 3.141592653589793;
        // 144 samples at 24000 Hz are 6 ms. Sample 0 is left to the silence check in wavLayout.
        for (int i = 1; i < 144; ++i) {
            const double t = i / 24000.0;
            // The pitch is the derivative of the bracket, 411 - 18 * exp(-100 t) - 20 t: it starts
            // at 393 Hz, climbs towards 411 and then sags slowly.
            const double phase = 2 * pi * (411 * t - 0.18 * (1 - std::exp(-100 * t)) - 10 * t * t);
            // A raised cosine lifts the level from 0 to 1 over 14 ms; at 3 ms it has reached about
            // 0.11.
            const double attack = 0.5 - 0.5 * std::cos(pi * std::min(t / 0.014, 1.0));
            const double v = attack * (std::sin(phase) + 0.58 * std::sin(2 * phase + 0.15) +
                                       0.3 * std::sin(3 * phase + 0.25) + 0.14 * std::sin(5 * phase));
            QCOMPARE(int(s[std::size_t(i)]), int(std::round(0.059 * v * 32767)));
        }
    }

    // The WAV as a file, measured by sox: length, level and the two pitches.
    void soxMeasures()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty())
            QSKIP("sox is not installed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("horn.wav"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(TrafficHorn::wavData()), qint64(12044));
        // Closing flushes the buffered bytes, so that sox finds the whole file.
        file.close();

        const QByteArray stat = soxStat(path, {QStringLiteral("stat")});
        QVERIFY2(!stat.isEmpty(), "sox could not read the horn");
        QCOMPARE(statValue(stat, "Samples read"), 6000.0);
        QCOMPARE(statValue(stat, "Length (seconds)"), 0.25);
        const double peak = statValue(stat, "Maximum amplitude");
        QVERIFY2(peak > 0.12 && peak < 0.19, stat.constData());
        const double rms = statValue(stat, "RMS     amplitude");
        QVERIFY2(rms > 0.04 && rms < 0.07, stat.constData());

        // Spectrum of the steady part: the two strongest bins are the 411 and 516 Hz tones.
        const QByteArray spectrum =
            soxStat(path, {QStringLiteral("trim"), QStringLiteral("0.03"), QStringLiteral("0.17"),
                           QStringLiteral("stat"), QStringLiteral("-freq")});
        // Keyed by power, so the strongest bins come last; a multimap keeps bins of equal power.
        // The trim took 0.17 s from 0.03 s on, past the attack.
        std::multimap<double, double> byPower;
        for (const QByteArray &line : spectrum.split('\n')) {
            const QList<QByteArray> cols = line.simplified().split(' ');
            bool okF = false, okP = false;
            // The report mixes other lines with the spectrum; rows other than two plain numbers
            // are dropped.
            if (cols.size() != 2)
                continue;
            const double f = cols[0].toDouble(&okF), p = cols[1].toDouble(&okP);
            if (okF && okP)
                byPower.emplace(p, f);
        }
        // Also protects the two steps from rbegin below, which need at least two entries, when sox
        // failed and the map is empty.
        QVERIFY(byPower.size() > 100);
        auto top = byPower.rbegin();
        const double first = top->second;
        const double second = (++top)->second;
        // The 8 Hz margin covers the sag: by the formula above, the lower tone is near 407 Hz at
        // 0.2 s.
        QVERIFY2(std::fabs(first - 411) < 8, QByteArray::number(first).constData());
        QVERIFY2(std::fabs(second - 516) < 8, QByteArray::number(second).constData());
    }
};

QTEST_APPLESS_MAIN(TestTrafficHorn)
#include "tst_traffichorn.moc"
