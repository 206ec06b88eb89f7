// The render tool writes the scripted riding minute to a WAV file; sox measures it.
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

// Runs the render tool as a separate process and judges it from outside, by its exit code and the
// sound it leaves on disk. Each data row pairs the tool's extra arguments with the length expected
// in seconds, and a second process reads level and length back from the file. Bad arguments must
// end in a non-zero exit code.
class TestSoundWav : public QObject
{
    Q_OBJECT

private slots:
    void ridingMinuteMeasuredBySox_data();
    void ridingMinuteMeasuredBySox();
    void refusesBadArguments();
};

namespace {

// A figure of `sox … -n stat`, e.g. "Maximum amplitude"; NaN when absent.
double statFigure(const QString &stat, const QString &name)
{
    // Escaping keeps the parentheses of "Length (seconds)" literal instead of opening a group; a
    // line "Length (seconds): 60.000000" then gives 60.
    const QRegularExpression re(QRegularExpression::escape(name) + QStringLiteral(R"(\s*:\s*(-?[0-9.]+))"));
    const QRegularExpressionMatch m = re.match(stat);
    return m.hasMatch() ? m.captured(1).toDouble() : std::nan("");
}

} // namespace

void TestSoundWav::ridingMinuteMeasuredBySox_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<double>("seconds");
    // With no extra arguments the tool gets only the output path, so this row checks its defaults.
    QTest::newRow("one minute, stock hub") << QStringList{} << 60.0;
    QTest::newRow("half a minute, Hope Pro 5") << QStringList{QStringLiteral("30"), QStringLiteral("Hope Pro 5")} << 30.0;
}

void TestSoundWav::ridingMinuteMeasuredBySox()
{
    QFETCH(QStringList, arguments);
    QFETCH(double, seconds);
    const QString sox = QStandardPaths::findExecutable(QStringLiteral("sox"));
    if (sox.isEmpty())
        QSKIP("sox is not installed (Debian package sox)");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString wav = dir.filePath(QStringLiteral("ride.wav"));
    QProcess tool;
    tool.start(QStringLiteral(PM_BIKESOUND_RENDER), QStringList{wav} + arguments);
    // -1 waits without a limit, so a slow render is not cut short.
    QVERIFY(tool.waitForFinished(-1));
    QCOMPARE(tool.exitCode(), 0);

    QProcess measure;
    measure.start(sox, {wav, QStringLiteral("-n"), QStringLiteral("stat")});
    QVERIFY(measure.waitForFinished(pm::test::waitLimitMs));
    QCOMPARE(measure.exitCode(), 0);
    // sox prints the stat report on standard error; standard output would give no figures.
    const QString stat = QString::fromUtf8(measure.readAllStandardError());
    const double length = statFigure(stat, QStringLiteral("Length (seconds)"));
    const double maximum = statFigure(stat, QStringLiteral("Maximum amplitude"));
    const double minimum = statFigure(stat, QStringLiteral("Minimum amplitude"));
    // The run of spaces must match sox's column padding exactly, or the figure is NaN.
    const double rms = statFigure(stat, QStringLiteral("RMS     amplitude"));
    // A missing figure fails here too, since every comparison with NaN is false.
    QVERIFY2(std::abs(length - seconds) < 1e-3, qPrintable(stat));
    // Below the soft limit of 1/√1.2 ≈ 0.913, with room for the 16-bit rounding.
    QVERIFY2(maximum < 0.9129 && -minimum < 0.9129, qPrintable(stat));
    // Clearly audible but far from a full-scale signal.
    QVERIFY2(rms > 0.003 && rms < 0.5, qPrintable(stat));
    // A steady sine peaks at about 1.41 times its RMS and would fail; an RMS of 0.1 needs a peak
    // above 0.4.
    QVERIFY(maximum > 4 * rms);
}

void TestSoundWav::refusesBadArguments()
{
    QTemporaryDir dir;
    // In turn: no output path, a length that is no number, an unknown hub, a folder that does not
    // exist.
    for (const QStringList &args : {QStringList{}, QStringList{dir.filePath("a.wav"), "x"},
                                    QStringList{dir.filePath("a.wav"), "10", "Campagnolo"},
                                    QStringList{dir.filePath("no/such/folder/a.wav"), "1"}}) {
        QProcess tool;
        tool.start(QStringLiteral(PM_BIKESOUND_RENDER), args);
        QVERIFY(tool.waitForFinished(pm::test::waitLimitMs));
        QVERIFY2(tool.exitCode() != 0, qPrintable(args.join(' ')));
    }
}

QTEST_GUILESS_MAIN(TestSoundWav)
#include "tst_soundwav.moc"
