/*
 * Checks the files through which a ride and the tool server talk: the ride writes a snapshot,
 * now.json, that freshFrame() reads back, and the tool server writes cue.json, which take() moves
 * aside, judges and removes. Both lie in one folder that must be private to its owner, or reading
 * and writing are refused. The tests plant files directly to get past the bridge's writers, then
 * look at modes, leftovers and age limits. Clocks are passed in, so ages are exact, and a hook
 * inside take() lets a test act in the middle of it.
 */
#include "coach/CoachFiles.h"
#include "coach/TrainerBridge.h"

#include "support/FifoFeed.h"
#include "support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <functional>
#include <optional>
#include <sys/stat.h>

using namespace pm::coach;

namespace {

// The ride that the sample frames and cues belong to; take() refuses a cue that names another.
const QUuid rideID = QUuid::fromString(QStringLiteral("{6ba7b810-9dad-11d1-80b4-00c04fd430c8}"));

// Gives the permission bits of the entry itself without following a symlink, or -1 if nothing is
// there, which equals no expected mode.
int modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 07777);
}

// A missing file and an empty one both give empty bytes, so tests that care about the difference
// ask QFile::exists().
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A wall clock standing at `seconds`.
std::function<double()> at(double seconds)
{
    return [seconds] { return seconds; };
}

// Writes in place with default permissions, past the bridge's own checks. With the umask at 0 the
// file is open to others, so a test that needs a private one has to chmod it afterwards.
bool writeRaw(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The ride is the same in each frame and only the time differs, so the decoded time tells which
// snapshot is on disk.
CoachFrame sampleFrame(double time)
{
    CoachRideState ride;
    ride.input = "Demo";
    ride.mode = "Free ride";
    ride.ftp = 220;
    ride.watts = 180;
    ride.points = {{180, 88, 140}};
    return CoachFrame::make(ride, rideID, time);
}

} // namespace

class TestExchangeFiles : public QObject
{
    Q_OBJECT

    QTemporaryDir root;
    // Only a path: init() does not create it, so a test can find out which folders the code makes
    // by itself.
    QString base;   // a fresh folder per test function
    int counter = 0;

    // The designer's folder is kept under the same base, as the default one would be the user's
    // real cache folder.
    TrainerBridge bridgeIn(const QString &folder) const
    {
        return TrainerBridge(folder, DesignerBridge(base + "/Designer"));
    }

private slots:
    void initTestCase()
    {
        ::umask(0);   // the files' modes must not depend on the caller's umask
        QVERIFY(root.isValid());
    }
    void init()
    {
        base = root.filePath(QString::number(++counter));
    }

    void standardFolders()
    {
        const TrainerBridge bridge;
        // An empty variable counts as unset, and the cache then falls back to the folder under the
        // home directory. The default bridge is only asked for its paths here, so nothing is
        // written to the real cache.
        QString caches = qEnvironmentVariable("XDG_CACHE_HOME");
        if (caches.isEmpty())
            caches = QDir::homePath() + "/.cache";
        QCOMPARE(bridge.directory, caches + "/Rolvanter/Trainer");
        QCOMPARE(bridge.designer.directory, caches + "/Rolvanter/Designer");
    }

    void writeCreatesPrivateFolderAndFile()
    {
        const TrainerBridge bridge = bridgeIn(base + "/Rolvanter/Trainer");
        const CoachFrame frame = sampleFrame(100);
        QCOMPARE(bridge.write(frame), TrainerBridge::WriteError::none);
        // None of these folders existed, so the mode must hold for each parent that was made on
        // the way, not just for the last one.
        QCOMPARE(modeOf(base), 0700);
        QCOMPARE(modeOf(base + "/Rolvanter"), 0700);
        QCOMPARE(modeOf(bridge.directory), 0700);
        QCOMPARE(modeOf(bridge.framePath()), 0600);
        QCOMPARE(CoachFrame::decode(readAll(bridge.framePath())), std::optional<CoachFrame>(frame));

        // Replacing keeps the mode and leaves no temporary files behind.
        QCOMPARE(bridge.write(sampleFrame(101)), TrainerBridge::WriteError::none);
        QCOMPARE(modeOf(bridge.framePath()), 0600);
        QCOMPARE(CoachFrame::decode(readAll(bridge.framePath()))->time, 101.0);
        // Hidden files are listed too, since a temporary file with a leading dot would otherwise
        // go unnoticed.
        QCOMPARE(QDir(bridge.directory).entryList(QDir::Files | QDir::Hidden), QStringList{"now.json"});
    }

    void writeRefusesForeignFolders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("mode 0755") << "0755";
        QTest::newRow("symlink to a private folder") << "symlink";
        QTest::newRow("a file in the way") << "file";
    }
    void writeRefusesForeignFolders()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(base));
        const QString folder = base + "/Trainer";
        if (kind == "0755") {
            // The umask is 0, so the folder gets exactly this mode.
            QVERIFY(::mkdir(QFile::encodeName(folder).constData(), 0755) == 0);
        } else if (kind == "symlink") {
            const QString target = base + "/elsewhere";
            // The target would pass by itself: it is private and owned by the same user. The
            // refusal must therefore come from the link.
            QVERIFY(::mkdir(QFile::encodeName(target).constData(), 0700) == 0);
            QVERIFY(QFile::link(target, folder));
        } else {
            QVERIFY(writeRaw(folder, "x"));
        }
        TrainerBridge bridge = bridgeIn(folder);
        QCOMPARE(bridge.write(sampleFrame(1)), TrainerBridge::WriteError::folder);
        QVERIFY(!QFile::exists(base + "/Trainer/now.json"));
        // Matters for the symlink row, where a write that followed the link would land here.
        QVERIFY(!QFile::exists(base + "/elsewhere/now.json"));

        // The tool server's reader and the cue taker refuse the same folder.
        if (kind != "file") {
            // Both files are good ones: at time 2 the frame and the cue are one second old and
            // would be accepted in a private folder. That leaves the folder as the reason for the
            // refusals below.
            QVERIFY(writeRaw(folder + "/now.json", sampleFrame(1).encode()));
            QVERIFY(writeRaw(folder + "/cue.json", CoachCue{rideID, 1, "hi"}.encode()));
            bridge.now = [] { return 2.0; };
            QVERIFY(!bridge.freshFrame());
            QVERIFY(!bridge.take(rideID, at(2)));
            QVERIFY(!bridge.writeCue(CoachCue{rideID, 2, "again"}));
            // The old cue is still there, so it was neither taken away by take() nor replaced by
            // writeCue().
            QCOMPARE(CoachCue::decode(readAll(folder + "/cue.json"))->message, QStringLiteral("hi"));
        }
    }

    void failedWriteKeepsPreviousSnapshot()
    {
        const TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QCOMPARE(bridge.write(sampleFrame(5)), TrainerBridge::WriteError::none);
        // JSON has no way to write NaN, so encoding fails. That has to happen before the old
        // snapshot is touched, which the next line confirms.
        QCOMPARE(bridge.write(sampleFrame(qQNaN())), TrainerBridge::WriteError::encoding);
        QCOMPARE(CoachFrame::decode(readAll(bridge.framePath()))->time, 5.0);
    }

    // A file that cannot be written whole (a full disk; here a file size limit below the payload)
    // is reported and the old one stays byte for byte: the snapshot, the cue, the designer's
    // marker, and a large private file.
    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("snapshot") << "now.json";
        QTest::newRow("cue") << "cue.json";
        QTest::newRow("designer marker") << "active";
        QTest::newRow("large private file") << "large";
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QString, file);
        const TrainerBridge bridge = bridgeIn(base + "/Trainer");
        // The folders are made up front because writeRaw() and the cue writer create none.
        QVERIFY(makePrivatePath(bridge.directory) && makePrivatePath(bridge.designer.directory));
        const CoachFrame frame = sampleFrame(7);
        const CoachCue cue{rideID, 7, "Hold 200 W for the next minute."};
        const QUuid nonce = QUuid::createUuid();
        const QByteArray large(100000, 'x');
        const QString path = file == "now.json" ? bridge.framePath()
                             : file == "cue.json" ? bridge.cuePath()
                             : file == "active" ? bridge.designer.markerPath()
                                                : bridge.directory + "/large";
        // The size of the finished file, needed for the limit and for the check at the end. The
        // marker's 36 is the length of a UUID's text.
        const qsizetype size = file == "now.json" ? frame.encode().size()
                               : file == "cue.json" ? cue.encode().size()
                               : file == "active" ? 36 : large.size();
        // One call for all rows that reduces each writer's own error type to true or false, so the
        // same steps serve the four files.
        const auto write = [&]() -> bool {
            if (file == "now.json")
                return bridge.write(frame) == TrainerBridge::WriteError::none;
            if (file == "cue.json")
                return bridge.writeCue(cue);
            if (file == "active")
                return bridge.designer.publish(nonce) == DesignerBridge::PublishError::none;
            return writePrivateFile(path, large);
        };
        const QByteArray old = "old";
        QVERIFY(writeRaw(path, old));
        // The raw file was made with open permissions; this gives it the mode that the bridge's
        // own files have.
        QCOMPARE(::chmod(QFile::encodeName(path).constData(), 0600), 0);

        // Half the size lets a write begin but not finish: 18 of the marker's 36 bytes, or 50000
        // of the large file's 100000.
        const QByteArray said = pm::test::underFileSizeLimit(size / 2, [&]() -> QByteArray {
            return write() ? "written" : "failed";
        });
        QCOMPARE(said, QByteArray("failed"));
        QCOMPARE(readAll(path), old);
        // Just the old file is left, so the unfinished copy has been cleaned up.
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

        // The same write goes through once the limit is gone, which shows that the limit caused
        // the failure and not the setup.
        QVERIFY(write()); // without the limit
        QCOMPARE(readAll(path).size(), size);
        QCOMPARE(modeOf(path), 0600);
    }

    void take_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("taken");
        const auto cue = [](double created, const QString &message, const QUuid &ride = rideID) {
            return CoachCue{ride, created, message}.encode();
        };
        // `now` is 1000 in every row.
        QTest::newRow("fresh") << cue(1000, "Hold 90 rpm") << true;
        // The limit of 10 s is inclusive, and the next row steps just past it.
        QTest::newRow("exactly 10 s old") << cue(990, "Hold 90 rpm") << true;
        QTest::newRow("10.5 s old") << cue(989.5, "Hold 90 rpm") << false;
        QTest::newRow("from the future") << cue(1000.5, "Hold 90 rpm") << false;
        // An empty message is a valid cue, while the last row shows that a cue with no message
        // field is refused.
        QTest::newRow("empty message dismisses") << cue(999, "") << true;
        QTest::newRow("160 graphemes") << cue(999, QString(160, u'a')) << true;
        // This emoji takes two UTF-16 units, so the string's size() is 320. It passes because the
        // limit counts graphemes and not units.
        QTest::newRow("160 graphemes of emoji") << cue(999, QString::fromUtf8("\xF0\x9F\x9A\xB4").repeated(160)) << true;
        QTest::newRow("161 graphemes") << cue(999, QString(161, u'a')) << false;
        QTest::newRow("other ride") << cue(999, "Hold", QUuid::createUuid()) << false;
        // Written by hand because the ride's id has to be in lower case here; the comparison must
        // go by the UUID's value, not its spelling.
        QTest::newRow("lower-case ride id")
            << QByteArray(R"({"created":999,"message":"ok","ride":"6ba7b810-9dad-11d1-80b4-00c04fd430c8"})") << true;
        QTest::newRow("not JSON") << QByteArray("{\"ride\":") << false;
        QTest::newRow("missing message") << QByteArray(R"({"created":999,"ride":"6BA7B810-9DAD-11D1-80B4-00C04FD430C8"})") << false;
    }
    void take()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, taken);
        const TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QVERIFY(makePrivatePath(bridge.directory));
        QVERIFY(writeRaw(bridge.cuePath(), content));
        const auto cue = bridge.take(rideID, at(1000));
        QCOMPARE(cue.has_value(), taken);
        // Holds for refused cues as well: a bad or outdated one is used up by the first attempt
        // and can't be met again at the next step.
        QVERIFY(!QFile::exists(bridge.cuePath()));
        // The name under which the cue was moved aside must be gone too.
        QCOMPARE(QDir(bridge.directory).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A pipe in the place of the cue or of the ride's frame is passed over at once: fed a whole
    // fresh cue or frame, a reader that waited for it would use it. A taken pipe is removed like
    // a taken cue.
    void pipesAreNotWaitedOn_data()
    {
        QTest::addColumn<bool>("cue"); // else the frame
        QTest::newRow("cue") << true;
        QTest::newRow("frame") << false;
    }
    void pipesAreNotWaitedOn()
    {
        QFETCH(bool, cue);
        TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QVERIFY(makePrivatePath(bridge.directory));
        // The clock equals the time of the cue and the frame, so neither could be turned down for
        // its age.
        bridge.now = [] { return 700.0; };
        std::optional<pm::test::FifoFeed> pipe;
        if (cue) {
            pipe.emplace(bridge.cuePath(), CoachCue{rideID, 700, "Hold 90 rpm"}.encode());
            QVERIFY(pipe->made());
            QVERIFY(!bridge.take(rideID, at(700)));
            // QDir lists pipes only when System is given; with Files alone the folder would look
            // empty even if the pipe were still there.
            QCOMPARE(QDir(bridge.directory).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System),
                     QStringList{});
        } else {
            pipe.emplace(bridge.framePath(), sampleFrame(700).encode());
            QVERIFY(pipe->made());
            QVERIFY(!bridge.freshFrame());
        }
    }

    void takeWithoutCueTouchesNothing()
    {
        const TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QCOMPARE(bridge.write(sampleFrame(1)), TrainerBridge::WriteError::none);
        // No cue is the normal case at most steps: the result is empty and the snapshot beside it
        // stays.
        QVERIFY(!bridge.take(rideID, at(1)));
        QCOMPARE(QDir(bridge.directory).entryList(QDir::Files | QDir::Hidden), QStringList{"now.json"});
    }

    // The tool server may replace cue.json at any moment; a cue written while the previous one
    // is being taken must survive for the next step.
    void cueWrittenWhileTakingSurvives()
    {
        TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QVERIFY(makePrivatePath(bridge.directory));
        QVERIFY(bridge.writeCue(CoachCue{rideID, 500, "first"}));
        bool wrote = false;
        // The hook runs after the first cue has left cue.json and before take() returns, so the
        // second is written to a free name.
        bridge.cueMovedAside = [&] { wrote = bridge.writeCue(CoachCue{rideID, 500, "second"}); };
        QCOMPARE(bridge.take(rideID, at(500)).value_or(CoachCue{}).message, QStringLiteral("first"));
        QVERIFY(wrote);
        // Without this reset the next take() would write the second cue again, and the last check
        // would find one where there should be none.
        bridge.cueMovedAside = nullptr;
        QCOMPARE(bridge.take(rideID, at(500)).value_or(CoachCue{}).message, QStringLiteral("second"));
        QVERIFY(!bridge.take(rideID, at(500)));
    }

    // A cue written as the step begins, while its clock still reads earlier, is aged once it has
    // been moved aside: it is taken, not refused as one from the future.
    void cueAgedOnceMovedAside()
    {
        TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QVERIFY(makePrivatePath(bridge.directory));
        QVERIFY(bridge.writeCue(CoachCue{rideID, 500.25, "just queued"}));
        double clock = 500;
        // Had take() read the clock before the move, it would have seen 500 and an age of -0.25 s,
        // which counts as the future. Read after the move, the age is 0.
        bridge.cueMovedAside = [&] { clock = 500.25; };
        QCOMPARE(bridge.take(rideID, [&] { return clock; }).value_or(CoachCue{}).message, QStringLiteral("just queued"));
    }

    void clearRemovesBoth()
    {
        const TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QCOMPARE(bridge.write(sampleFrame(1)), TrainerBridge::WriteError::none);
        QVERIFY(bridge.writeCue(CoachCue{rideID, 1, "x"}));
        QCOMPARE(modeOf(bridge.cuePath()), 0600);
        // Both files go, so nothing from an ended ride is left for the tool server to read or for
        // the next ride to take.
        bridge.clear();
        QVERIFY(!QFile::exists(bridge.framePath()));
        QVERIFY(!QFile::exists(bridge.cuePath()));
        bridge.clear();   // missing files are fine
    }

    void cueWriterCreatesNoFolder()
    {
        const TrainerBridge bridge = bridgeIn(base + "/Trainer");
        // Unlike write(), which creates the folder, writeCue() fails without one, so a cue can't
        // be left where no ride has set up its folder.
        QVERIFY(!bridge.writeCue(CoachCue{rideID, 1, "x"}));
        QVERIFY(!QFile::exists(bridge.directory));
    }

    void freshness_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<bool>("fresh");
        QTest::newRow("now") << 0.0 << true;
        // The limit of 8 s is inclusive. Both 8.0 and 8.5 are exact in binary, so rounding can't
        // shift a row across it.
        QTest::newRow("8.0 s") << 8.0 << true;
        QTest::newRow("8.5 s") << 8.5 << false;
        QTest::newRow("future") << -0.5 << false;
    }
    void freshness()
    {
        QFETCH(double, age);
        QFETCH(bool, fresh);
        TrainerBridge bridge = bridgeIn(base + "/Trainer");
        QCOMPARE(bridge.write(sampleFrame(700)), TrainerBridge::WriteError::none);
        // The frame's time stays at 700 and the clock moves instead: an age of 8.5 reads 708.5,
        // and -0.5 reads 699.5, before the frame was written.
        bridge.now = [age] { return 700 + age; };
        QCOMPARE(bridge.freshFrame().has_value(), fresh);
    }
};

QTEST_GUILESS_MAIN(TestExchangeFiles)
#include "tst_exchangefiles.moc"
