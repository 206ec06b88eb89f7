// Whole files read through readFile: a regular file up to its cap is read byte for byte; a
// folder, a pipe (also one that nobody writes), a device or a file past the cap is refused at once
// and says why, also when the file reports no size (as devices and the files of /proc do).
#include "base/FileRead.h"

#include "support/FifoFeed.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using pm::FileRead;
using Failure = FileRead::Failure;
using pm::Links;

namespace {

QByteArray payload(int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 13) % 26);
    return bytes;
}

// What stands at the path.
enum class Thing { file, linkToFile, linkToZero, fifo, silentFifo, folder, nothing, procfs };

// Whether thread `tid` of this process sleeps in the open of a pipe, waiting for a writer: in an
// open or openat called without O_NONBLOCK (the system call and its arguments, as /proc gives
// them while the thread sleeps in it; a running thread shows "running"), or where the kernel names
// the wait for the pipe's other end.
bool waitsForAWriter(pid_t tid)
{
    const QString task = QStringLiteral("/proc/self/task/%1/").arg(tid);
    QFile wchan(task + "wchan");
    if (wchan.open(QIODevice::ReadOnly) && wchan.readAll().trimmed() == "wait_for_partner")
        return true;
    QFile syscall(task + "syscall");
    if (!syscall.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> fields = syscall.readAll().trimmed().split(' ');
    bool number = false;
    const long call = fields.value(0).toLong(&number);
    const int flagsAt = call == SYS_openat ? 3 : call == SYS_open ? 2 : 0;
    if (!number || flagsAt == 0 || fields.size() <= flagsAt)
        return false;
    bool parsed = false;
    const qulonglong flags = fields.at(flagsAt).toULongLong(&parsed, 16);
    return parsed && (flags & O_NONBLOCK) == 0;
}

// readFile on a thread of its own, watched from this one. A read that waits in the open of a pipe
// that nobody writes would wait forever, and a test that hangs fails only by ctest's time-out,
// with no message. No wait of a fixed length can tell "waits forever" from "slow", but the kernel
// says where the thread sleeps: this waits until the read returns or the thread is seen waiting
// for a writer, the one thing it does there. A thread seen waiting is let go by an end that
// writes nothing (opened without waiting, it finds the reader there, and is closed at once), and
// `waited` says where it waited.
struct WatchedRead
{
    std::optional<FileRead> read;
    QString waited;
};
WatchedRead readWatched(const QString &path, qint64 cap, Links links)
{
    WatchedRead out;
    std::atomic<pid_t> tid = 0;
    std::atomic<bool> done = false;
    FileRead read;
    std::thread reader([&] {
        tid = ::gettid();
        read = pm::readFile(path, cap, links);
        done = true;
    });
    const auto blocked = [&] { return tid != 0 && !done && waitsForAWriter(tid); };
    (void)pm::test::waitFor([&] { return done || blocked(); });
    if (!done) {
        out.waited = blocked() ? QStringLiteral("the read waited in the open of %1 for a writer").arg(path)
                               : QStringLiteral("the read of %1 did not return").arg(path);
        const int writer = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (writer >= 0)
            ::close(writer);
    }
    reader.join();
    if (out.waited.isEmpty())
        out.read = std::move(read);
    return out;
}

} // namespace

class TestFileRead : public QObject
{
    Q_OBJECT

private slots:
    void reads_data()
    {
        QTest::addColumn<Thing>("thing");
        QTest::addColumn<int>("size");     // of the file
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<Links>("links");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QString>("reason");

        QTest::newRow("empty file") << Thing::file << 0 << qint64(10) << Links::follow << Failure::none << QString();
        QTest::newRow("a file of its cap") << Thing::file << 10 << qint64(10) << Links::follow << Failure::none << QString();
        QTest::newRow("a byte past its cap") << Thing::file << 11 << qint64(10) << Links::follow << Failure::tooLarge
                                             << QString("Larger than 10 bytes");
        // Many reads long, with the room for the bytes grown on the way.
        QTest::newRow("a large file") << Thing::file << 3000000 << qint64(4000000) << Links::follow
                                      << Failure::none << QString();
        QTest::newRow("past a cap in MiB") << Thing::file << (2 << 20) + 1 << (qint64(2) << 20) << Links::follow
                                           << Failure::tooLarge << QString("Larger than 2 MiB");
        QTest::newRow("a link to a file") << Thing::linkToFile << 100 << qint64(100) << Links::follow << Failure::none
                                          << QString();
        QTest::newRow("a link where none is read") << Thing::linkToFile << 100 << qint64(100) << Links::refuse
                                                   << Failure::notAFile << QString("Not a regular file");
        QTest::newRow("a link to /dev/zero") << Thing::linkToZero << 0 << (qint64(1) << 30) << Links::follow
                                             << Failure::notAFile << QString("Not a regular file");
        QTest::newRow("a pipe") << Thing::fifo << 100 << qint64(1000) << Links::follow << Failure::notAFile
                                << QString("Not a regular file");
        // Refused at once: a plain open would wait for a writer that never comes.
        QTest::newRow("a pipe nobody writes") << Thing::silentFifo << 0 << qint64(1000) << Links::follow
                                              << Failure::notAFile << QString("Not a regular file");
        QTest::newRow("a folder") << Thing::folder << 0 << qint64(1000) << Links::follow << Failure::notAFile
                                  << QString("Is a directory");
        QTest::newRow("nothing") << Thing::nothing << 0 << qint64(1000) << Links::follow << Failure::missing
                                 << QString("No such file or directory");
        // /proc/self/maps reports a size of 0 and holds a line for each mapping of this process:
        // the read, not the reported size, finds it too large.
        QTest::newRow("a file that reports no size") << Thing::procfs << 0 << qint64(64) << Links::follow
                                                     << Failure::tooLarge << QString("Larger than 64 bytes");
        QTest::newRow("the same within its cap") << Thing::procfs << 0 << (qint64(64) << 20) << Links::follow
                                                 << Failure::none << QString();
    }
    void reads()
    {
        QFETCH(Thing, thing);
        QFETCH(int, size);
        QFETCH(qint64, cap);
        QFETCH(Links, links);
        QFETCH(Failure, failure);
        QFETCH(QString, reason);

        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray bytes = payload(size);
        const QString file = dir.filePath("data");
        QString path = dir.filePath("read");
        std::optional<pm::test::FifoFeed> fifo;
        switch (thing) {
        case Thing::file:
            path = file;
            [[fallthrough]];
        case Thing::linkToFile: {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(bytes), bytes.size());
            out.close();
            if (thing == Thing::linkToFile)
                QVERIFY(QFile::link(file, path));
            break;
        }
        case Thing::linkToZero:
            QVERIFY(QFile::link("/dev/zero", path));
            break;
        case Thing::fifo:
            // Fed the bytes when something opens it to read: a read that waited would get them.
            fifo.emplace(path, bytes);
            QVERIFY(fifo->made());
            break;
        case Thing::silentFifo:
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            break;
        case Thing::folder:
            QVERIFY(QDir().mkdir(path));
            break;
        case Thing::nothing:
            break;
        case Thing::procfs:
            path = "/proc/self/maps";
            break;
        }

        const WatchedRead watched = readWatched(path, cap, links);
        QVERIFY2(watched.read, qPrintable(watched.waited));
        const FileRead &read = *watched.read;
        QCOMPARE(read.failure, failure);
        QCOMPARE(read.reason, reason);
        QCOMPARE(read.ok(), failure == Failure::none);
        if (thing == Thing::procfs && read.ok())
            QVERIFY(read.bytes.contains("[stack]"));
        else
            QCOMPARE(read.bytes, read.ok() ? bytes : QByteArray());
    }

    // The program's own resources are read through Qt, within the same cap.
    void resources()
    {
        const FileRead whole = pm::readFile(":/fileread/sample.txt", 1000);
        QVERIFY2(whole.ok(), qPrintable(whole.reason));
        QCOMPARE(whole.bytes, QByteArray("a resource of 32 bytes, no more\n"));
        QCOMPARE(pm::readFile(":/fileread/sample.txt", 31).failure, Failure::tooLarge);
        QCOMPARE(pm::readFile(":/fileread/none.txt", 1000).failure, Failure::missing);
    }
};

QTEST_GUILESS_MAIN(TestFileRead)
#include "tst_fileread.moc"
