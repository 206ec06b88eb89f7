// pm_sceneshot's --kit @file: what is not a file of a kit's size is refused with the reason, at
// once and before any frame is drawn.
#include "support/FifoFeed.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

class TestSceneShot : public QObject
{
    Q_OBJECT

private slots:
    void kitFilesThatAreNotRead_data()
    {
        QTest::addColumn<QString>("thing");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a pipe") << "a pipe" << "Not a regular file";
        QTest::newRow("a file past 1 MiB") << "a file past 1 MiB" << "Larger than 1 MiB";
    }
    void kitFilesThatAreNotRead()
    {
        QFETCH(QString, thing);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath("kit.json");
        // Not a kit either: a tool that read it would say so instead.
        std::optional<pm::test::FifoFeed> pipe;
        if (thing == "a pipe") {
            pipe.emplace(path, "{");
            QVERIFY(pipe->made());
        } else {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write("{" + QByteArray(1024 * 1024, ' ')) > 0);
        }
        QProcess shot;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        shot.setProcessEnvironment(environment);
        shot.start(PM_SCENESHOT, {"-o", dir.filePath("shot.png"), "--kit", "@" + path});
        QVERIFY(shot.waitForFinished(-1)); // ctest's TIMEOUT is the limit
        QCOMPARE(shot.exitStatus(), QProcess::NormalExit);
        QCOMPARE(shot.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(shot.readAllStandardError()).trimmed(),
                 QString("pm_sceneshot: cannot read %1: %2").arg(path, reason));
        QVERIFY(!QFile::exists(dir.filePath("shot.png")));
    }
};

QTEST_GUILESS_MAIN(TestSceneShot)
#include "tst_sceneshot.moc"
