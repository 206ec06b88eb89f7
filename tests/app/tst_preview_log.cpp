// The preview runs of the executable, as a rider or a script starts them: each writes its images
// and ends, and its log holds no QML warning, from the first picture to the process's exit
// (what the run leaves behind is deleted at the very end, after its last picture).

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A preview run of the executable with its cache in `cache`; its log, or a failure's.
QString previewRun(const QString &previewSwitch, const QString &folder, const QString &cache, bool *ok)
{
    QProcess run;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache);
    run.setProcessEnvironment(environment);
    run.start(QStringLiteral(PEDALMOOR_BIN), {previewSwitch, folder});
    // A whole run on a loaded machine: ctest's time-out bounds it.
    *ok = run.waitForStarted(pm::test::waitLimitMs) && run.waitForFinished(-1) && run.exitStatus() == QProcess::NormalExit
       && run.exitCode() == 0;
    return run.errorString() + QLatin1Char('\n') + QString::fromUtf8(run.readAllStandardError());
}

// The shaders the effects keep in a cache folder, by path, with their sizes.
QMap<QString, qint64> keptShaders(const QString &cache)
{
    QMap<QString, qint64> sizes;
    QDirIterator shaders(cache, {QStringLiteral("*.qsb")}, QDir::Files, QDirIterator::Subdirectories);
    while (shaders.hasNext()) {
        const QString path = shaders.next();
        sizes.insert(path, QFileInfo(path).size());
    }
    return sizes;
}

} // namespace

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

    // The effects' kept shaders spoilt as a full disk or a crash while they were written leaves
    // them: an empty one and one cut short. The next run bakes them again, draws its effects and
    // logs nothing about them.
    void spoiltShadersAreBakedAgain()
    {
        QTemporaryDir folder, cache;
        QVERIFY(folder.isValid() && cache.isValid());
        bool ok = false;
        QString log = previewRun(QStringLiteral("--traffic-previews"), folder.path(), cache.path(), &ok);
        QVERIFY2(ok, qPrintable(log));
        const QMap<QString, qint64> whole = keptShaders(cache.path());
        QVERIFY2(whole.size() >= 2, "the traffic previews kept no shaders of their effects");
        QFile empty(whole.firstKey()), cut(whole.lastKey());
        QVERIFY(empty.resize(0) && cut.resize(whole.last() / 2));

        log = previewRun(QStringLiteral("--traffic-previews"), folder.path(), cache.path(), &ok);
        QVERIFY2(ok, qPrintable(log));
        QVERIFY2(!log.contains(QLatin1String("QShader")), qPrintable(log));
        QCOMPARE(keptShaders(cache.path()), whole);
    }
};

QTEST_GUILESS_MAIN(TestPreviewLog)
#include "tst_preview_log.moc"
