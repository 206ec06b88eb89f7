// The preview runs of the executable, as a rider or a script starts them: each writes its images
// and ends, and its log holds no QML warning, from the first picture to the process's exit
// (what the run leaves behind is deleted at the very end, after its last picture).

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestPreviewLog : public QObject
{
    Q_OBJECT

private slots:
    void runLogsNoQmlWarning_data()
    {
        QTest::addColumn<QString>("previewSwitch");
        QTest::addColumn<int>("images");
        QTest::newRow("snapshots") << "--snapshots" << 30;
        QTest::newRow("traffic previews") << "--traffic-previews" << 6;
        QTest::newRow("desktop previews") << "--desktop-previews" << 5;
        QTest::newRow("design previews") << "--design-previews" << 19;
    }
    void runLogsNoQmlWarning()
    {
        QFETCH(QString, previewSwitch);
        QFETCH(int, images);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QProcess run;
        run.start(QStringLiteral(PEDALMOOR_BIN), {previewSwitch, folder.path()});
        QVERIFY2(run.waitForStarted(pm::test::waitLimitMs), qPrintable(run.errorString()));
        // A whole run on a loaded machine: ctest's time-out bounds it.
        QVERIFY(run.waitForFinished(-1));
        const QString log = QString::fromUtf8(run.readAllStandardError());
        QVERIFY2(run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0, qPrintable(log));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files).size(), images);
        // A QML message names its file and line ("qrc:/….qml:282:5: …"), or comes from console.
        static const QRegularExpression qml(QStringLiteral(R"(\.qml:\d+|^qml: |QML )"),
                                            QRegularExpression::MultilineOption);
        QVERIFY2(!qml.match(log).hasMatch(), qPrintable(log));
    }
};

QTEST_GUILESS_MAIN(TestPreviewLog)
#include "tst_preview_log.moc"
